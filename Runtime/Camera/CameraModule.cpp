#include "Runtime/Camera/CameraModule.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/IntermediateRenderers.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/Graphics/BuiltinTimeAndColorValues.h"
#include "Runtime/Textures/Graphics/DrawMeshNow.h"

void RegisterCameraClasses()
{
    RegisterClassCallbacks(Camera::kClassID, Camera::RegisterClass, Camera::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(GraphicsSettings::kClassID, GraphicsSettings::RegisterClass, RenderManager::InitializeClass,
                           nullptr, RenderManager::CleanupClass);
}

void RegisterCameraModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterCameraClasses);
    GetPlayerStartupServices().warmUpPreloadedShaders = WarmUpPreloadedShadersAtStartup;
    PlayerLoopServices& loop = GetPlayerLoopServices();
    loop.renderOffscreenCameras = [] {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RenderOffscreenCameras();
    };
    loop.renderCameras = [] {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RenderCameras();
    };
    loop.updateAllRenderers = RenderManager::UpdateAllRenderers;
    GetRenderManagerHooks().renderCamera = [](Camera& camera, CullResults& results, int flags) {
        camera.Render(results, GetGlobalShaderState(), flags);
    };
    GetCameraRenderServices().executeCommandBuffers = ExecuteCameraCommandBuffers;
    GetCameraRenderServices().sceneSkyboxMaterial = [] {
        const RenderSettings* settings = GetRenderSettings();
        return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
    };
    // The scene-wide one-frame renderers last until the frame's end.
    loop.releaseTemporaryRenderers = [] { GetSceneIntermediateRenderers().Clear(0); };
    // The shader time and colour-space vectors exist from graphics start.
    GetGlobalCallbacks().lists[GlobalCallbacks::kInitializedEngineGraphics].Register(
        [] { SetBuiltinTimeAndColorValues(-1.0f); });
    // Immediate mesh draws see through the camera being rendered.
    SetCurrentCameraViewMatrixHook([](Matrix4x4f& view) {
        RenderManager* manager = GetRenderManagerPtr();
        Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return false;
        view = camera->GetWorldToCameraMatrix();
        return true;
    });
}
