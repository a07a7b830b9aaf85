#pragma once
// Render plug-in delegates: how a native rendering plug-in follows the main
// display and the application's lifecycle. The application controller sends
// `mainDisplayInited` once graphics are up; the delegate keeps the main
// display's surface and starts observing the lifecycle events it answers.
// Around rebuilds of the main display's surface and after each resolved
// frame, the display code calls the delegate's hooks (RenderDelegate).
//
// RenderPluginArrayDelegate lets several plug-ins share the one delegate
// slot of the controller: it forwards every message to each element that
// answers it, in array order.
//
// Threading: main thread only. Ownership: the surface is the main display's
// (not owned); the array delegate shares ownership of its elements.
#include <memory>
#include <vector>

#include "Classes/App/AppLifecycleObserver.h"
#include "Classes/Kyvex/HostRendering.h"

struct KyvexDisplaySurfaceBase;

class RenderPluginDelegate : public RenderDelegate, public AppLifecycleObserver
{
public:
    // Keeps the surface and registers for the lifecycle events answered.
    virtual void mainDisplayInited(KyvexDisplaySurfaceBase* surface);

    KyvexDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    // Answers every hook and the five lifecycle events after launch.
    RenderPluginArrayDelegate();

    // The base behaviour first, then each element.
    void mainDisplayInited(KyvexDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive(const hostos::Notification& notification) override;
    void willResignActive(const hostos::Notification& notification) override;
    void didEnterBackground(const hostos::Notification& notification) override;
    void willEnterForeground(const hostos::Notification& notification) override;
    void willTerminate(const hostos::Notification& notification) override;

    std::vector<std::shared_ptr<RenderPluginDelegate>> delegateArray;

private:
    void forwardLifecycle(Event event, void (AppLifecycleObserver::*method)(const hostos::Notification&),
                          const hostos::Notification& notification);
};
