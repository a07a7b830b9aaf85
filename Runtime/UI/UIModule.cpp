/*
 * Registers the UI classes and their life-cycle callbacks with the engine, and gives the module
 * empty start-up and clean-up entries. The class callbacks do the real work later, when the
 * registry runs them.
 */
#include "Runtime/UI/UIModule.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"

void RegisterUIModuleClasses()
{
    RegisterClassCallbacks(UI::CanvasRenderer::kClassID, UI::CanvasRenderer::RegisterClass,
                           UI::CanvasRenderer::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(UI::CanvasGroup::kClassID, UI::CanvasGroup::RegisterClass, UI::CanvasGroup::InitializeClass,
                           nullptr, nullptr);
    // Of the three classes, only the canvas also passes a clean-up callback, which pairs with the
    // manager its initialisation creates.
    RegisterClassCallbacks(UI::Canvas::kClassID, UI::Canvas::RegisterClass, UI::Canvas::InitializeClass, nullptr,
                           UI::Canvas::CleanupClass);
}

void RegisterUIModuleCallbacks()
{
    ModuleLifecycleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    callbacks.initialize.Register([] {});
    callbacks.afterInitialize.Register([] {});
    callbacks.cleanup.Register([] {});
}
