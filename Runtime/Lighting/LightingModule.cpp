#include "Runtime/Lighting/LightingModule.h"

#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbeGroup.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/RendererScene.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Lighting/SkyboxDrawing.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

void RegisterLightingClasses()
{
    RegisterClassCallbacks(Light::kClassID, Light::RegisterClass, Light::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacks(RenderSettings::kClassID, RenderSettings::RegisterClass, RenderSettings::InitializeClass,
                           nullptr, RenderSettings::CleanupClass);
    RegisterClassCallbacks(Skybox::kClassID, Skybox::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(ReflectionProbe::kClassID, ReflectionProbe::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(LightProbes::kClassID, LightProbes::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(LightmapSettings::kClassID, LightmapSettings::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(LightProbeGroup::kClassID, LightProbeGroup::RegisterClass, nullptr, nullptr, nullptr);
}

void RegisterLightingModule()
{
    GetModuleLifecycleCallbacks().registerClasses.Register(RegisterLightingClasses);
    GetModuleLifecycleCallbacks().cleanup.Register(ReleaseSkyboxResources);
    // Levels merge into the active lightmap settings as they load and
    // leave them as they go.
    RegisterLightmapSettingsCallbacks();
    GetModuleLifecycleCallbacks().cleanup.Register(UnregisterLightmapSettingsCallbacks);
    // Realtime GI: the manager as the engine's IEnlighten and its frame hook.
    RegisterEnlightenRuntimeModule();
    // The renderer scene's visibility turns over early in every rendered
    // frame; the scene-wide one-frame renderers last until the frame's end.
    PlayerLoopServices& loop = GetPlayerLoopServices();
    loop.applyPendingRendererUpdates = [] { GetRendererScene().BeginFrameVisibility(); };
    loop.releaseTemporaryRenderers = [] { GetRendererScene().ClearIntermediateRenderers(); };
}
