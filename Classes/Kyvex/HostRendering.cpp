#include "Classes/Kyvex/HostRendering.h"

#include "Classes/Kyvex/DisplayManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Shaders/Textures/Screen/LowerResBlitTexture.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace {
// What a capture asks that the host can answer: the screen's size as the
// engine's screen manager sees it and a read-back of the frame about to be
// presented (on OpenGL ES from the read framebuffer the present bound; the
// Metal stand-in keeps no pixels to read). Cameras, textures and the
// re-render of super-size tiles keep their defaults until their owners
// answer them.
class HostScreenShotServices : public ScreenShotServices
{
public:
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override
    {
        return KyvexSelectedRenderingAPI() != apiMetal && CaptureScreenshotGLES(x, y, width, height, rgba32);
    }
    int ScreenWidth() override { return GetScreenState().width; }
    int ScreenHeight() override { return GetScreenState().height; }
};
}  // namespace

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
    hooks.blitTextureChanged = [](const DisplayBlitTexture& blit) {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            LowerResBlitTexture& texture = screen->GetLowerResBlitTexture();
            // The record's texel height carries the sign of the API's row order.
            texture.SetSize(blit.width, blit.height, blit.texelSizeY < 0.0f);
            texture.BindNativeTexture(blit.nativeTexture);
        }
    };
    hooks.detachCameras = [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
        if (RenderManager* cameras = GetRenderManagerPtr())
            cameras->DetachCamerasFromSurfaces(color, depth);
    };
    hooks.updateCameraAspects = [] {
        if (RenderManager* cameras = GetRenderManagerPtr())
            cameras->UpdateAllCameraAspects();
    };
    SetHostDisplayHooks(hooks);
    static HostScreenShotServices screenShots;
    SetScreenShotServices(&screenShots);
}
