#include "Classes/App/EngineModules.h"

#include "Classes/App/GraphicsHost.h"
#include "Classes/Input/GameControllers.h"
#include "Classes/Input/MotionSensors.h"
#include "Classes/App/KyvexAppController.h"
#include "Classes/Kyvex/CameraCapture.h"
#include "Classes/Kyvex/DisplayManager.h"
#include "Classes/Kyvex/FullScreenMovie.h"
#include "Classes/Kyvex/MovieAudioPlayer.h"
#include "Classes/Kyvex/UserAuthorization.h"
#include "Classes/Kyvex/VideoHelperEntryPoints.h"
#include "Classes/Kyvex/WWWConnection.h"
#include "Runtime/Animation/Module/AnimationModule.h"
#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Assets/BatchDelete.h"
#include "Runtime/Bundles/AssetBundle.h"
#include "Runtime/Bundles/BundleSceneHooks.h"
#include "Runtime/Assets/Resources/BuiltinResourceManager.h"
#include "Runtime/Assets/Resources/ResourceManager.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/SceneLoadServices.h"
#include "Runtime/Audio/AudioEffectPlugin.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/CloudWebServices/CloudWebServicesModule.h"
#include "Runtime/DownloadCache/CachingManager.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/UmbraModule.h"
#include "Classes/Kyvex/DisplayManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Renderers/LOD/LODGroupManager.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Mono/ScriptingHostEvents.h"
#include "Runtime/Mono/ScriptingStartup.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/PlatformEngine/Handheld/HandheldMedia.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/Navigation/NavigationModule.h"
#include "Runtime/Network/NetworkModule.h"
#include "Runtime/VR/VRModule.h"
#include "Runtime/PlatformEngine/PlatformEngineModule.h"
#include "Runtime/PlatformEngine/Prefs/PlayerPrefs.h"
#include "Runtime/PlatformEngine/Scripting/ScriptHostServices.h"
#include "Runtime/PlatformHost/HostEntryPoints.h"
#include "Runtime/PlatformHost/RenderingPlugins.h"
#include "Runtime/Player/GameObjects/ComponentRequirements.h"
#include "Runtime/Player/GameObjects/DeletionBatch.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/Startup/PlayerAssetServices.h"
#include "Runtime/GameCenter/GameCenterCallbacks.h"
#include "Runtime/GameCenter/GameCenterOperations.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"
#include "Runtime/ServiceSettings/ServiceSettingsModules.h"
#include "Runtime/UI/UIModule.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Shaders/ShaderAssetModule.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/Procedural/ProceduralClasses.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics/TerrainPhysicsModule.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/Particles/Legacy/LegacyParticlesModule.h"
#include "Runtime/Particles/ParticlesModule.h"
#include "Runtime/Terrain/TerrainModule.h"
#include "Runtime/Sprites/SpriteClasses.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Kits/Tracking/TrackingLog.h"

namespace
{
// A script's display handle is the host screen; null is the main screen.
hostos::Screen* ScreenOf(void* display)
{
    return display ? static_cast<hostos::Screen*>(display) : hostos::Screen::mainScreen();
}

// The gyroscope and the displays, as the script bindings reach them.
void InstallScriptHostServices()
{
    ScriptHostServices services;
    services.setGyroEnabled = SetGyroscopeEnabled;
    services.displaySystemSize = [](void* display, int* width, int* height) {
        GetDisplaySystemSize(ScreenOf(display), width, height);
    };
    services.displayRenderingSize = [](void* display, int* width, int* height) {
        GetDisplayRenderingSize(ScreenOf(display), width, height);
    };
    services.displayRenderBuffers = [](void* display, void** color, void** depth) {
        auto* colorSurface = static_cast<RenderSurfaceBase*>(*color);
        auto* depthSurface = static_cast<RenderSurfaceBase*>(*depth);
        GetDisplayRenderSurfaces(ScreenOf(display), &colorSurface, &depthSurface);
        *color = colorSurface;
        *depth = depthSurface;
    };
    services.setDisplayRenderingResolution = [](void* display, int width, int height) {
        SetDisplayRenderingResolution(ScreenOf(display), width, height);
    };
    SetScriptHostServices(services);
}

// The tracking kit's reports (data sets that do not load, camera frames that
// cannot be read) go to the engine's log.
void InstallTrackingKitLog()
{
    tracking::SetLogHandler([](tracking::LogLevel level, const std::string& message) {
        if (level == tracking::LogLevel::kError)
            ErrorString(message);
        else if (level == tracking::LogLevel::kWarning)
            WarningString(message);
        else
            LogString(message);
    });
}
}

void InstallEngineModules()
{
    PlayerAssetServices assets;
    assets.startBatchDelete = InitializeBatchDelete;
    assets.stopBatchDelete = ShutdownBatchDelete;
    // Objects the guarded destroy releases are freed on the deleting thread.
    SetBatchDeleter(DeleteReleasedObjects);
    assets.updatePreloading = [] { GetPreloadManager().IntegrateQueuedOperations(); };
    assets.stopPreloadThread = StopPreloadThread;
    assets.destroyPreloadManager = DestroyPreloadManager;
    SetPlayerAssetServices(assets);
    // Streamed bundle archives advance each frame, right before the preload step.
    GetPlayerLoopServices().updateStreamedBundles = UpdateStreamedArchives;
    // Game Center answers reach the scripts one queued call per frame; its
    // system screens are presented from the root view controller.
    GetPlayerLoopServices().drainGameCenterCallbacks = DrainGameCenterCallbacks;
    SetGameCenterRootViewControllerAccessor(GetAppRootViewController);
    InstallSceneLoadServices();
    RegisterResourceClasses();
    RegisterBundleClasses();
    InstallBundleSceneHooks();
    InstallComponentRules();
    RegisterPlatformEngineModule();
    // Engine preferences (the hardware survey's "StatsDone" among them) live in
    // the player's prefs, so they last from one run to the next.
    InstallPlayerPrefsAsPreferenceStore();
    InstallWWWConnections();
    InstallUserAuthorizationService();
    InstallScriptHostServices();
    InstallTrackingKitLog();
    SetCaptureContentOrientationSource(GetAppContentOrientation);
    // The camera textures reach the cameras through the host's capture.
    InstallCameraCapture();
    MovieHostServices movieHost;
    movieHost.pause = KyvexPause;
    movieHost.isPaused = KyvexIsPaused;
    movieHost.rootView = [] {
        hostos::ViewController* root = GetAppRootViewController();
        return root ? &root->view() : nullptr;
    };
    SetMovieHostServices(movieHost);
    SetFullScreenMoviePlayer(KyvexPlayFullScreenMovie);
    // A movie does not outlive the application's activity.
    GetHostEntryServices().finishFullScreenMovie = KyvexFinishFullScreenMovie;
    // The app's video player: its entry points stay in the program for the
    // scripts, and movie sound plays through the audio manager's system.
    LinkVideoHelperEntryPoints();
    SetMovieSoundSystemSource([]() -> ksound::System* {
        AudioManager* audio = GetAudioManagerPtr();
        return audio ? audio->GetFMODSystem() : nullptr;
    });
    InstallFullScreenMovieSound();
    RegisterIMGUIModuleCallbacks();
    PlayerStartupServices& startup = GetPlayerStartupServices();
    startup.pauseForQuit = StorePlayerPausedForQuit;
    startup.loadBuiltinResources = LoadBuiltinResources;
    startup.unloadBuiltinResources = UnloadBuiltinResources;
    startup.stopDownloadCacheThread = StopDownloadCacheThread;
    RegisterShaderAssetModule();
    RegisterMeshRendererModule();
    RegisterCameraModule();
    RegisterLightingModule();
    RegisterOcclusionCullingModule();
    // The canvases: their classes' initialisation fills the player loop's
    // canvas hooks.
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterUIModuleClasses);
    RegisterUIModuleCallbacks();
    RegisterTextRenderingModule();
    // Cameras aimed at a display the host does not have switch themselves off.
    GetRenderManagerHooks().displayCount = GetDisplayCount;
    RegisterTextureModule();
    RegisterSpriteModule();
    RegisterPhysicsModule();
    RegisterPhysics2DModule();
    RegisterParticleSystemModule();
    RegisterLegacyParticlesModule();
    RegisterTerrainModule();
    RegisterTerrainPhysicsModule();
    RegisterNavigationModule();
    RegisterAnimationModule();
    RegisterAudioModule();
    // Audio effects of the native plug-ins (spatializers among them).
    SetNativeAudioPluginQuery(NativeAudioPluginQuery{GetRenderingPluginCount, QueryPluginAudioEffects});
    RegisterProceduralModule();
    // The cloud services (the analytics client's upload road) and the ads
    // and analytics settings they read.
    RegisterCloudWebServicesModule();
    RegisterServiceSettingsModules();
    // The multiplayer layer's manager; its peer stays closed in the player.
    RegisterNetworkModule();
    // The VR device module: the null device keeps every path single-view.
    RegisterVRModule();
    // A quality level's anisotropy and texture limit go to the textures, its
    // LOD bias and maximum LOD level to the engine's LOD group manager; the
    // level the user chose last time is read from the player preferences.
    QualityServices quality;
    Texture::FillQualityServices(quality);
    quality.setLODBiasAndMaximumLevel = [](float bias, int maximumLevel) {
        GetLODGroupManager().SetLODBias(bias);
        GetLODGroupManager().SetMaximumLODLevel(maximumLevel);
    };
    quality.getIntPreference = [](const char* key, int defaultValue) { return PlayerPrefs::GetInt(key, defaultValue); };
    SetQualityServices(quality);
    SetGameControllerPoll(PollGameControllers);
    // The scripts' Display.displays follows the screens the host connects.
    SetDisplayListPublisher(
        [](const std::vector<void*>& screens) { RecreateScriptDisplayList(screens.data(), screens.size()); });
    RegisterScriptingModule();
    InstallGraphicsHost();
}

void UpdateInputForFrame()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;
    PollMotionSensors();
    UpdateTouchesForFrame();
}
