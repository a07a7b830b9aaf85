/*
 * Connects native rendering plug-ins to the main display and the application's lifecycle. A plain
 * delegate keeps the surface and registers itself; the array delegate does the same and then
 * passes each message to its elements in array order. Surface hooks are filtered by the element's
 * own flags, and lifecycle events by its event mask. The loops walk delegateArray directly, so a
 * handler must not add or remove elements, and the array must hold no null pointer.
 */
#include "Classes/App/RenderPluginDelegate.h"

void RenderPluginDelegate::mainDisplayInited(KyvexDisplaySurfaceBase* surface)
{
    mainDisplaySurface = surface;
    // Registered after the surface is stored, so a lifecycle handler finds mainDisplaySurface
    // already set.
    RegisterAppLifecycleObserver(*this);
}

RenderPluginArrayDelegate::RenderPluginArrayDelegate()
{
    // The array claims every hook because its elements are added later; the hook loops check each
    // element's own flags.
    answersBeforeRecreate = answersAfterRecreate = answersFrameResolved = true;
    answeredEvents = kDidBecomeActive | kWillResignActive | kDidEnterBackground | kWillEnterForeground | kWillTerminate;
}

void RenderPluginArrayDelegate::mainDisplayInited(KyvexDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::mainDisplayInited(surface);
    for (const auto& element : delegateArray)
        element->mainDisplayInited(surface);
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    for (const auto& element : delegateArray)
        if (element->answersBeforeRecreate)
            element->onBeforeMainDisplaySurfaceRecreate(params);
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    for (const auto& element : delegateArray)
        if (element->answersAfterRecreate)
            element->onAfterMainDisplaySurfaceRecreate();
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    for (const auto& element : delegateArray)
        if (element->answersFrameResolved)
            element->onFrameResolved();
}

void RenderPluginArrayDelegate::forwardLifecycle(Event event,
                                                 void (AppLifecycleObserver::*method)(const hostos::Notification&),
                                                 const hostos::Notification& notification)
{
    // The mask test skips an element without this event's bit: one with only kDidEnterBackground
    // set gets nothing when kWillTerminate is sent.
    for (const auto& element : delegateArray)
        if (element->answeredEvents & event)
            (element.get()->*method)(notification);
}

void RenderPluginArrayDelegate::didBecomeActive(const hostos::Notification& n)
{
    forwardLifecycle(kDidBecomeActive, &AppLifecycleObserver::didBecomeActive, n);
}

void RenderPluginArrayDelegate::willResignActive(const hostos::Notification& n)
{
    forwardLifecycle(kWillResignActive, &AppLifecycleObserver::willResignActive, n);
}

void RenderPluginArrayDelegate::didEnterBackground(const hostos::Notification& n)
{
    forwardLifecycle(kDidEnterBackground, &AppLifecycleObserver::didEnterBackground, n);
}

void RenderPluginArrayDelegate::willEnterForeground(const hostos::Notification& n)
{
    forwardLifecycle(kWillEnterForeground, &AppLifecycleObserver::willEnterForeground, n);
}

void RenderPluginArrayDelegate::willTerminate(const hostos::Notification& n)
{
    forwardLifecycle(kWillTerminate, &AppLifecycleObserver::willTerminate, n);
}
