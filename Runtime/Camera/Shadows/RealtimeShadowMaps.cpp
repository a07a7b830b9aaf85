/*
 * Implements the shadow-map service as thin forwards to the free functions that do the work,
 * supplying the settings, current camera, device and global shader state those need. A light's map
 * starts as a job header from BeginShadowMap, is drawn and copied into a CachedShadowMap by
 * RenderShadowMap, and the header goes back through ReleaseJob. The mask and cascade-state calls
 * then work from the cached copy alone.
 */
#include "Runtime/Camera/Shadows/RealtimeShadowMaps.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Shaders/GlobalShaderState.h"

ShadowMapJobHeader* RealtimeShadowMaps::BeginShadowMap(CullResults& cullResults, const CulledLight& light,
                                                       const MinMaxAABB& visibleBounds)
{
    // The leading :: picks the free function; unqualified, the name would find this member, which
    // takes no settings.
    return ::BeginShadowMap(cullResults, light, visibleBounds, GetShadowMapSettings(SupportsScreenSpaceShadows()));
}

bool RealtimeShadowMaps::RenderShadowMap(ShadowMapJobHeader& job, CachedShadowMap& out)
{
    out.texture = ::RenderShadowMap(job, GetGlobalShaderState());
    // All four entries are copied whatever the cascade count, and the output is filled even when
    // the texture is null, so callers go by the return value.
    for (int c = 0; c < 4; ++c)
    {
        out.worldToShadow[c] = job.worldToShadow[c];
        out.splitSpheres[c] = job.splitSpheres[c];
    }
    for (int i = 0; i < 5; ++i)
        out.splitDistances[i] = job.splits.splitDistances[i];
    out.cascadeCount = job.cascadeCount;
    return out.texture != nullptr;
}

RenderTexture* RealtimeShadowMaps::CollectScreenSpaceShadows(const CulledLight& light, const CachedShadowMap& map)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr || light.light == nullptr)
        return nullptr;
    return ::CollectScreenSpaceShadows(*camera, *light.light, map.texture, light.light->GetShadowType(),
                                       GetGlobalShaderState());
}

void RealtimeShadowMaps::SetCascadeShaderState(const CachedShadowMap& map)
{
    ::SetCascadeShaderState(GetGfxDevice(), map.worldToShadow, map.cascadeCount, map.splitDistances, map.splitSpheres,
                            GetGlobalShaderState().keywords);
}

void RealtimeShadowMaps::ReleaseJob(ShadowMapJobHeader* job)
{
    if (job == nullptr)
        return;
    // The job writes into the header, so it has to end before the reference is dropped.
    if (job->jobFence.HasGroup())
        SyncJobFence(job->jobFence);
    job->Release();
}

RealtimeShadowMaps& GetRealtimeShadowMaps()
{
    static RealtimeShadowMaps service;
    return service;
}
