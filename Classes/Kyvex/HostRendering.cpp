#include "Classes/Kyvex/HostRendering.h"

#include "Classes/Kyvex/DisplayManager.h"
#include "Runtime/Platform/Engine/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Textures/Screen/ScreenManager.h"

HostRenderingState& GetHostRenderingState()
{
    static HostRenderingState state;
    return state;
}

int KyvexSelectedRenderingAPI() { return GetHostRenderingState().api; }

bool IsHostPlayerPaused() { return GetPlayerPause() == kPlayerPausedByHost; }

void RepaintOneFrame()
{
    const HostRenderingState& host = GetHostRenderingState();
    if (host.repaint && !IsHostPlayerPaused())
        host.repaint();
}

void InstallHostDisplayHooks()
{
    HostDisplayHooks hooks;
    hooks.selectedRenderingAPI = &KyvexSelectedRenderingAPI;
    hooks.startDisplaysFrameRendering = &StartDisplaysFrameRendering;
    hooks.screenshotPending = &IsScreenshotRequested;
    hooks.captureScreenshot = &CaptureRequestedScreenshot;
    hooks.requestResolution = [](int width, int height, bool fullscreen, int refreshRate) {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestResolution(width, height, fullscreen, refreshRate);
    };
    hooks.setRenderingSize = &SetScreenSize;
    hooks.getRenderingSize = [](int& width, int& height) {
        const ScreenState& state = GetScreenState();
        width = state.requestedWidth > 0 ? state.requestedWidth : state.width;
        height = state.requestedHeight > 0 ? state.requestedHeight : state.height;
    };
    SetHostDisplayHooks(hooks);
}
