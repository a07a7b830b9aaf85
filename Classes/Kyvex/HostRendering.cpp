/*
 * Connects the engine's display, screenshot and repaint code to the host. One shared
 * HostRenderingState holds the facts, and InstallHostDisplayHooks registers the callbacks and the
 * screenshot services through which the engine asks for them. The callbacks look up the screen and
 * render managers when they are called, and the services find cameras and textures by instance ID
 * on every call, so an object that has gone yields false instead of a stale pointer.
 */
#include "Classes/Kyvex/HostRendering.h"

#include "Classes/Kyvex/DisplayManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/ScreenShot.h"
#include "Runtime/Shaders/Textures/Screen/LowerResBlitTexture.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace {
// The loaded object of the instance ID when it is of the class T; null when gone.
template<class T>
T* LoadedAs(int instanceID, int classID)
{
    // static_cast checks nothing at run time, so the class test has to come first. An ID that now
    // belongs to an object of another class gives null, just like an ID with no loaded object.
    Object* object = FindLoadedObject(instanceID);
    return object && object->IsDerivedFromClassID(classID) ? static_cast<T*>(object) : nullptr;
}

Camera* CameraOf(int instanceID) { return LoadedAs<Camera>(instanceID, Camera::kClassID); }
Texture* TextureOf(int instanceID) { return LoadedAs<Texture>(instanceID, kClassID_Texture); }

// What a capture asks of the host: the screen's size as the engine's screen
// manager sees it, a read-back of the frame about to be presented (on OpenGL
// ES from the read framebuffer the present bound; the Metal stand-in keeps no
// pixels to read), and for super-size tiles the on-screen cameras, the
// loaded textures and a render of the frame again.
class HostScreenShotServices : public ScreenShotServices
{
public:
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override
    {
        // The API test comes first, so on Metal the read-back is not attempted and the capture
        // reports failure.
        return KyvexSelectedRenderingAPI() != apiMetal && CaptureScreenshotGLES(x, y, width, height, rgba32);
    }
    int ScreenWidth() override { return GetScreenState().width; }
    int ScreenHeight() override { return GetScreenState().height; }

    std::vector<int> OnScreenCameras() override
    {
        const RenderManager* cameras = GetRenderManagerPtr();
        if (!cameras)
            return {};
        // The IDs are copied out, so the caller's list stays as it was even if the set of
        // on-screen cameras changes while the tiles are rendered.
        return std::vector<int>(cameras->GetOnscreenCameras().begin(), cameras->GetOnscreenCameras().end());
    }
    bool GetCameraViewport(int id, float rect[4]) override
    {
        const Camera* camera = CameraOf(id);
        if (!camera)
            return false;
        const Rectf& viewport = camera->GetNormalizedViewportRect();
        // The order is x, y, width, height in normalized units. SetCameraViewport reads the same
        // order, so a rect saved here can be passed back unchanged to restore the camera.
        rect[0] = viewport.x, rect[1] = viewport.y, rect[2] = viewport.width, rect[3] = viewport.height;
        return true;
    }
    bool SetCameraViewport(int id, const float rect[4]) override
    {
        Camera* camera = CameraOf(id);
        if (camera)
            camera->SetNormalizedViewportRect(Rectf(rect[0], rect[1], rect[2], rect[3]));
        // False tells the caller that the camera has gone and nothing was set; the other camera
        // and texture setters that return a bool do the same.
        return camera != nullptr;
    }
    bool ResetCameraProjection(int id) override
    {
        Camera* camera = CameraOf(id);
        if (camera)
            camera->ResetProjectionMatrix();
        return camera != nullptr;
    }
    bool GetCameraPixelSize(int id, float& width, float& height) override
    {
        const Camera* camera = CameraOf(id);
        if (!camera)
            return false;
        const Rectf pixels = camera->GetPixelRect();
        width = pixels.width, height = pixels.height;
        return true;
    }
    bool GetCameraProjection(int id, Matrix4x4f& projection, bool& orthographic) override
    {
        Camera* camera = CameraOf(id);
        if (!camera)
            return false;
        projection = camera->GetProjectionMatrix();
        orthographic = camera->GetOrthographic();
        return true;
    }
    bool SetCameraProjection(int id, const Matrix4x4f& projection) override
    {
        Camera* camera = CameraOf(id);
        if (camera)
            camera->SetProjectionMatrix(projection);
        return camera != nullptr;
    }

    std::vector<int> LoadedTextures() override
    {
        std::vector<int> textures;
        Object::FindInstanceIDsOfType(kClassID_Texture, textures, false);
        return textures;
    }
    bool GetTextureMipBias(int id, float& bias, bool& mipMapped2D) override
    {
        const Texture* texture = TextureOf(id);
        if (!texture)
            return false;
        bias = texture->GetMipBias();
        // Both conditions must hold. A mip-mapped texture of another dimension still succeeds and
        // reports its bias, but with this flag false.
        mipMapped2D = texture->HasMipMap() && texture->GetDimension() == 2;
        return true;
    }
    bool SetTextureMipBias(int id, float bias) override
    {
        Texture* texture = TextureOf(id);
        if (texture)
            texture->SetMipBias(bias);
        return texture != nullptr;
    }
    void ApplyTextureSettings(int id) override
    {
        if (Texture* texture = TextureOf(id))
            texture->ApplySettings();
    }
    void GetAnisoLimits(int& minimum, int& maximum) override { Texture::GetAnisoLimits(minimum, maximum); }
    void SetAnisoLimits(int minimum, int maximum) override { Texture::SetAnisoLimits(minimum, maximum); }

    // The frame again as the loop draws it: canvases, cameras, the
    // immediate-mode GUI, then the overlay canvases.
    void RenderFrame() override
    {
        // The canvas hooks run before the cameras, so what they place and submit is there when
        // RenderCameras draws. The GUI and overlay hooks come last, so they draw over the camera
        // image. With no render manager just the camera step is left out.
        CallPlayerLoopHook(kHookCanvasScreenUpdate);
        CallPlayerLoopHook(kHookCanvasCameraPlacement);
        CallPlayerLoopHook(kHookCanvasCameraSubmission);
        if (RenderManager* cameras = GetRenderManagerPtr())
            cameras->RenderCameras();
        CallPlayerLoopHook(kHookGUIRepaint);
        CallPlayerLoopHook(kHookCanvasOverlayDrawing);
    }
};
}  // namespace

HostRenderingState& GetHostRenderingState()
{
    // Built on the first call and shared by reference from then on, so a field set by one caller
    // is seen by the next reader without any notification.
    static HostRenderingState state;
    return state;
}

int KyvexSelectedRenderingAPI() { return GetHostRenderingState().api; }

bool IsHostPlayerPaused() { return GetPlayerPause() == kPlayerPausedByHost; }

void RepaintOneFrame()
{
    const HostRenderingState& host = GetHostRenderingState();
    // An empty std::function throws when called, so the repaint is tested before use. A host pause
    // drops the frame altogether; it is not queued for later.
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
        // The manager is fetched inside the callback, not at installation, so the hooks can be
        // installed before a screen manager exists. Until then a request does nothing.
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestResolution(width, height, fullscreen, refreshRate);
    };
    hooks.setRenderingSize = &SetScreenSize;
    hooks.getRenderingSize = [](int& width, int& height) {
        const ScreenState& state = GetScreenState();
        // Each dimension falls back by itself. On a 1170 by 2532 screen a request of 0 by 0 gives
        // 1170 by 2532, while a requested width of 640 with height 0 gives 640 by 2532.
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
        // As with the screen manager, the render manager is looked up per call, and with none
        // there are no cameras to detach.
        if (RenderManager* cameras = GetRenderManagerPtr())
            cameras->DetachCamerasFromSurfaces(color, depth);
    };
    hooks.updateCameraAspects = [] {
        if (RenderManager* cameras = GetRenderManagerPtr())
            cameras->UpdateAllCameraAspects();
    };
    SetHostDisplayHooks(hooks);
    // Static because its address is handed over and has to stay valid after this function returns.
    // A second installation registers the same object again.
    static HostScreenShotServices screenShots;
    SetScreenShotServices(&screenShots);
}
