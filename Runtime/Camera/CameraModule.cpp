/*
 * Connects cameras to the rest of the player by filling tables of callbacks. RegisterCameraModule
 * is the entry point: it installs the hooks for light effects, light command buffers and
 * reflection probes, queues the class registration for start-up, and sets the player loop's and
 * the camera renderer's services. The lambdas capture nothing and fetch the managers they use when
 * they are called, so the tables can be filled before those managers exist. Control later comes
 * back through them, from the player loop to the RenderManager, and from there to Camera::Render.
 */
#include "Runtime/Camera/CameraModule.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBufferEventLists.h"
#include "Runtime/Camera/Effects/CubemapFilters.h"
#include "Runtime/Camera/Effects/Flares.h"
#include "Runtime/Camera/Effects/Projector.h"
#include "Runtime/Camera/Effects/Halos.h"
#include "Runtime/Camera/GUILayer/GUILayer.h"
#include "Runtime/Camera/GUILayer/GUITexture.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows/RealtimeShadowMaps.h"
#include "Runtime/Lighting/LightEffects.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxDrawing.h"
#include "Runtime/Renderers/BillboardBatchManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Graphics/BuiltinTimeAndColorValues.h"
#include "Runtime/Graphics/DrawMeshNow.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"

// Gives each class its registration callback and, where it has them, its initialise and clean-up
// steps; a null stands for a step the class does without.
void RegisterCameraClasses()
{
    RegisterClassCallbacks(Camera::kClassID, Camera::RegisterClass, Camera::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(GraphicsSettings::kClassID, GraphicsSettings::RegisterClass, RenderManager::InitializeClass,
                           nullptr, RenderManager::CleanupClass);
    // Billboards ask for the matrix through this hook; the camera comes as a reference, so there
    // is no failing case and the answer is always true.
    GetBillboardCameraHooks().cameraToWorld = [](Camera& camera, Matrix4x4f& matrix) {
        matrix = camera.GetCameraToWorldMatrix();
        return true;
    };
    RegisterClassCallbacks(Halo::kClassID, Halo::RegisterClass, Halo::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(Projector::kClassID, Projector::RegisterClass, Projector::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(HaloLayer::kClassID, HaloLayer::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(Flare::kClassID, Flare::RegisterClass, nullptr, nullptr, nullptr);
    // The flare manager's destruction hangs on the clean-up of this class, so the flare hooks
    // below can be called when it is already gone.
    RegisterClassCallbacks(LensFlare::kClassID, LensFlare::RegisterClass, LensFlare::InitializeClass, nullptr,
                           DestroyFlareManager);
    RegisterClassCallbacks(FlareLayer::kClassID, FlareLayer::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(GUIElement::kClassID, GUIElement::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(GUILayer::kClassID, GUILayer::RegisterClass, GUILayer::InitializeClass, nullptr,
                           GUILayer::CleanupClass);
    RegisterClassCallbacks(GUITexture::kClassID, GUITexture::RegisterClass, nullptr, nullptr, GUITexture::CleanupClass);
}

namespace
{
// Lights reach the halo and flare managers through these.
void InstallLightEffectsHooks()
{
    LightEffectsHooks& hooks = GetLightEffectsHooks();
    hooks.addHalo = [] {
        // A handle of 0 means that no halo was added, either for want of a manager or because
        // kMaxHalos halos exist already.
        HaloManager* manager = GetHaloManagerPtr();
        return manager != nullptr && manager->GetHalos().size() < HaloManager::kMaxHalos ? manager->AddHalo() : 0;
    };
    hooks.updateHalo = [](int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask) {
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->UpdateHalo(handle, position, color, size, layerMask);
    };
    hooks.removeHalo = [](int handle) {
        if (HaloManager* manager = GetHaloManagerPtr())
            manager->RemoveHalo(handle);
    };
    // Flares travel as instance IDs and are looked up on each call, so no pointer to a flare is
    // kept on the lights' side.
    hooks.isFlare = [](int flare) { return InstanceIDToObjectOfClass<Flare>(flare) != nullptr; };
    hooks.addFlare = [] { return GetFlareManager().AddFlare(); };
    // The unnamed layer argument is dropped; of the two masks only ignoreLayers goes on to the
    // manager.
    hooks.updateFlare = [](int handle, int flare, const Vector3f& position, bool infinite, const ColorRGBAf& color,
                           uint32_t, uint32_t ignoreLayers, float brightness, float fadeSpeed) {
        GetFlareManager().UpdateFlare(handle, InstanceIDToObjectOfClass<Flare>(flare), position, infinite, color,
                                      ignoreLayers, brightness, fadeSpeed);
    };
    // Takes the pointer form, unlike adding and updating, so that removing a flare after
    // DestroyFlareManager does nothing.
    hooks.removeFlare = [](int handle) {
        if (FlareManager* manager = GetFlareManagerPtr())
            manager->RemoveFlare(handle);
    };
}

// The sky of a camera, drawn from what the sky needs of it.
void DrawCameraSkybox(Kyvex::Material& material, Camera& camera)
{
    SkyboxView view;
    Quaternionf rotation;
    camera.GetWorldPose(view.position, rotation);
    view.nearClip = camera.GetNear();
    view.farClip = camera.GetFar();
    view.orthographic = camera.GetOrthographic();
    view.stereo = camera.IsStereoEnabled();
    // Only a mono perspective view gets this matrix. Its near plane is a hundredth of the
    // camera's, for example 0.003 for a near clip of 0.3; the other views leave the field at its
    // default.
    if (!view.orthographic && !view.stereo)
        view.projectionWithNear = camera.GetProjectionMatrixWithNear(0.01f * view.nearClip);
    DrawSkybox(&material, view);
}
// The probe camera set to one capture: pose, planes, clears and culling.
Camera& SetUpProbeCamera(Behaviour* behaviour, const ReflectionProbeCameraSetup& setup)
{
    // The cast is unchecked: the behaviour has to be the one that createCamera returned, and the
    // callers below rule out null first.
    Camera& camera = *static_cast<Camera*>(behaviour);
    if (auto* transform = static_cast<Transform*>(camera.GetGameObject()->QueryTransform()))
    {
        transform->SetPosition(setup.position);
        transform->SetRotation(setup.rotation);
    }
    camera.SetOrthographic(setup.orthographic);
    camera.SetNearClipPlane(setup.nearClip);
    camera.SetFarClipPlane(setup.farClip);
    camera.SetClearFlags(setup.clearFlags);
    camera.SetBackgroundColor(setup.background);
    camera.SetCullingMask(setup.cullingMask);
    // An explicit aspect, so the capture's shape does not follow the size of whichever target is
    // set.
    camera.SetAspect(setup.aspect);
    camera.SetOcclusionCulling(setup.occlusionCulling);
    return camera;
}

} // namespace

// Realtime reflection probes render and filter through the probe camera.
void InstallReflectionProbeRenderHooks()
{
    ReflectionProbeRenderHooks& hooks = GetReflectionProbeRenderHooks();
    // Returns null if the new object has no Camera, a case that both render hooks below test for.
    hooks.createCamera = [](const char* name, unsigned hideFlags) -> Behaviour* {
        Kyvex::GameObject& gameObject = CreateGameObjectWithHideFlags(name, true, hideFlags, "Transform", "Camera", nullptr);
        auto* camera = gameObject.QueryComponent<Camera>();
        if (camera != nullptr)
            camera->SetEnabled(false); // the camera loop never renders it
        return camera;
    };
    hooks.renderCube = [](Behaviour* behaviour, const ReflectionProbeCameraSetup& setup, RenderTexture& target,
                          int faceMask) {
        // RenderToCubemap overrides the field of view, aspect and target for its faces itself, so
        // the set-up only matters here for the pose's position, the clip planes, clears and
        // culling.
        if (behaviour != nullptr)
            SetUpProbeCamera(behaviour, setup).RenderToCubemap(&target, faceMask);
    };
    hooks.renderCard = [](Behaviour* behaviour, const ReflectionProbeCameraSetup& setup, RenderTexture& target) {
        if (behaviour == nullptr)
            return;
        Camera& camera = SetUpProbeCamera(behaviour, setup);
        // The whole target is drawn, whatever viewport rect the camera had before.
        camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
        camera.SetOrthographicSize(setup.orthographicSize);
        camera.SetTargetTexture(&target);
        // Flags of 0 leave out kRenderFlagDontRestoreState, so the render puts back the device
        // state and the camera that was current.
        camera.RenderManual(0, nullptr, "");
        // The camera must not hold on to the probe's texture between captures.
        camera.SetTargetTexture(nullptr);
    };
    hooks.filterMips = [](RenderTexture& result, RenderTexture& scratch, int faceMask, int first, int last,
                          bool final) { FilterCubemap(&result, &scratch, 0, faceMask, first, last, final); };
    // A copy made with the blend: both inputs are the same cube, so mixing them yields that cube.
    hooks.copyCube = [](RenderTexture& source, RenderTexture& destination) {
        BlendCubemap(&source, &source, destination, 1.0f);
    };
}

// Allocation and deletion sit together here, so lights can own their lists through the three
// functions alone. A set made by create has to end in destroy, not in removeAll, which only
// empties it.
void InstallLightCommandBufferHooks()
{
    LightCommandBufferHooks& hooks = GetLightCommandBufferHooks();
    hooks.create = [] { return new CommandBufferEventLists(kLightEventCount); };
    hooks.removeAll = [](CommandBufferEventLists& lists) { lists.RemoveAll(); };
    hooks.destroy = [](CommandBufferEventLists* lists) { delete lists; };
}

// To be called before engine start-up: the class registration is merely queued here and runs when
// the lifecycle callbacks fire.
void RegisterCameraModule()
{
    InstallLightEffectsHooks();
    InstallLightCommandBufferHooks();
    InstallReflectionProbeRenderHooks();
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterCameraClasses);
    GetPlayerStartupServices().warmUpPreloadedShaders = WarmUpPreloadedShadersAtStartup;
    PlayerLoopServices& loop = GetPlayerLoopServices();
    // The order matters: off-screen cameras first, then the probes that may show their targets,
    // and last the return to the screen.
    loop.renderOffscreenCameras = [] {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RenderOffscreenCameras();
        // Realtime reflection probes see this frame's off-screen targets.
        if (ReflectionProbes* probes = GetReflectionProbesPtr())
            probes->Update();
        // What draws next (the screen cameras, then the overlay canvases and
        // the GUI, which set no target of their own) belongs on the screen,
        // even in a frame without a screen camera that renders.
        if (GfxDevice* device = GetGfxDeviceNoCheck(); device != nullptr && device->GetActiveRenderTexture(0) != nullptr)
            RenderTexture::SetActive(nullptr, 0, -1, 0);
    };
    loop.renderCameras = [] {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RenderCameras();
    };
    loop.updateAllRenderers = RenderManager::UpdateAllRenderers;
    // A host that renders itself still drops the frame's one-frame renderers.
    loop.prepareCameras = [] {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->UpdateWithoutRendering();
    };
    // The manager hands over results it has already culled; the global shader state is added here.
    GetRenderManagerHooks().renderCamera = [](Camera& camera, CullResults& results, int flags) {
        camera.Render(results, GetGlobalShaderState(), flags);
    };
    GetCameraRenderServices().executeCommandBuffers = ExecuteCameraCommandBuffers;
    // The service is kept as a pointer, so the object must stay alive while cameras render.
    // Without a service the cameras' shadow queries answer false.
    SetShadowMapService(&GetRealtimeShadowMaps());
    // A camera clear that reaches the Metal device inside an open pass is
    // drawn there as the clear shader's quad.
    SetClearWithQuadHookMetal(ClearWithQuad);
    GetCameraRenderServices().renderFlares = RenderCameraFlares;
    GetCameraRenderServices().renderGUILayer = RenderCameraGUILayer;
    GetCameraRenderServices().drawSkybox = DrawCameraSkybox;
    // Null without render settings, in which case a camera without a sky of its own draws none.
    GetCameraRenderServices().sceneSkyboxMaterial = [] {
        const RenderSettings* settings = GetRenderSettings();
        return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
    };
    // The shader time and colour-space vectors exist from graphics start,
    // once the global managers (the player settings' colour space) are loaded.
    GetPlayerStartupServices().updateShaderTimeValues = [] { SetBuiltinTimeAndColorValues(-1.0f); };
    // Immediate mesh draws see through the camera being rendered.
    SetCurrentCameraViewMatrixHook([](Matrix4x4f& view) {
        // False tells the caller that no camera is current and that the view was left untouched.
        RenderManager* manager = GetRenderManagerPtr();
        Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
        if (camera == nullptr)
            return false;
        view = camera->GetWorldToCameraMatrix();
        return true;
    });
}
