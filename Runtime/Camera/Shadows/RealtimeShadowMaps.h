#pragma once
// The engine's shadow-map service: the render loops reach BeginShadowMap,
// RenderShadowMap, the screen-space mask of the current camera and the
// cascade state through it. No device of this player reports the
// screen-space-shadow capability, so directional lights draw one cascade.
//
// Threading: main thread. Ownership: one process-wide instance, installed
// by the camera module; a started header is the caller's until ReleaseJob.
#include "Runtime/Lighting/ShadowMaps.h"

class RealtimeShadowMaps : public ShadowMapService
{
public:
    ShadowMapJobHeader* BeginShadowMap(CullResults& cullResults, const CulledLight& light,
                                       const MinMaxAABB& visibleBounds) override;
    // The map and its matrices and cascade data; false without a texture.
    bool RenderShadowMap(ShadowMapJobHeader& job, CachedShadowMap& out) override;
    RenderTexture* CollectScreenSpaceShadows(const CulledLight& light, const CachedShadowMap& map) override;
    void SetCascadeShaderState(const CachedShadowMap& map) override;
    // Waits for the job and drops the caller's reference.
    void ReleaseJob(ShadowMapJobHeader* job) override;
    bool SupportsScreenSpaceShadows() const override { return false; }
};

// The process-wide instance.
RealtimeShadowMaps& GetRealtimeShadowMaps();
