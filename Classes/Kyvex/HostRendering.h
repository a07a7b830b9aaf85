#pragma once
// The host's rendering facts every display and view reads: the rendering
// API chosen at start-up, the engine's own EAGL context (the display contexts
// share its group), the Metal device and the host flags the application
// controller drives (engine ready, rendering initialised, skip present), the
// render delegate an application may install and the repaint the display
// link runs. The application controller sets them; tests set them directly.
//
// Threading: main thread only.
#include <functional>
#include <memory>

#include "Kits/HostOS/Graphics/EaglContext.h"
#include "Kits/Metal/Metal.h"
#include "Runtime/GfxDevice/HostDisplaySurfaces.h"

struct RenderingSurfaceParams;

// The application's optional hooks around surface rebuilds and frames; a
// method answers only when its `answers…` flag is set.
class RenderDelegate
{
public:
    virtual ~RenderDelegate() = default;
    bool answersBeforeRecreate = false;
    bool answersAfterRecreate = false;
    bool answersFrameResolved = false;
    // May change the parameters of the main display's next rebuild.
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}
};

struct HostRenderingState
{
    int api = 0;  // KyvexRenderingApi; 0 until chosen
    std::shared_ptr<hostos::EaglContext> engineContext;
    mtl::DeviceRef metalDevice;
    bool engineReady = false;
    bool renderingInited = false;
    bool skipPresent = false;
    std::shared_ptr<RenderDelegate> renderDelegate;
    // One frame of the display link (repaint); null: no frame is run.
    std::function<void()> repaint;
    // The engine's wishes for the main display: samples (0..4) and sRGB.
    std::function<int()> desiredSampleCount;
    std::function<bool()> srgbWish;
};
HostRenderingState& GetHostRenderingState();

int KyvexSelectedRenderingAPI();
// Whether the player is paused by the host (no frame is repainted then).
bool IsHostPlayerPaused();
// Runs one repaint unless the player is paused.
void RepaintOneFrame();
// Fills the engine's display hooks with the host's answers (API, display
// frame start) and the engine services (screen manager, screenshots), and
// answers the screen shots' questions about the screen and its read-back.
void InstallHostDisplayHooks();
