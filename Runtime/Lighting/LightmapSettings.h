#pragma once
// The scene's lightmaps as rendering binds them: the static lightmap pairs
// (colour and indirect/directional texture) with the pair used for indices
// past the list, the realtime lightmaps with theirs, the directional mode,
// the lightmap state value and the decode values of both kinds. Only the
// values the render loops read exist so far; the scene loads none, so every
// renderer is unlightmapped until lightmap data arrives with a scene.
// It also names the scene's light probes, through which renderers in probe
// mode 1 get their probe lighting.
//
// Threading: main thread. Ownership: texture IDs only (the textures are the
// texture system's).
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Color/SphericalHarmonicsL2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/PPtr.h"

class BaseRenderer;
class LightProbes;

struct LightmapTextures
{
    TextureID lightmap = 0;
    TextureID indirect = 0; // directional lightmap; 0 none
};

struct DynamicLightmapTextures
{
    TextureID lightmap = 0;
    TextureID directionality = 0;
    TextureID normal = 0;
};

enum LightmapsMode
{
    kLightmapsModeNonDirectional = 0,
    kLightmapsModeCombinedDirectional = 1,
    kLightmapsModeSeparateDirectional = 2,
};

// Realtime GI's scene settings.
struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0; // 0: realtime GI lights with the environment
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;
};

struct LightmapSettings
{
    GISettings m_GISettings;
    int m_RuntimeCPUUsage = 25; // percent of the processors realtime GI's workers may take
    std::vector<LightmapTextures> lightmaps;
    LightmapTextures fallback;
    std::vector<DynamicLightmapTextures> dynamicLightmaps;
    DynamicLightmapTextures dynamicFallback;
    int lightmapsMode = kLightmapsModeNonDirectional;
    int lightmapState = 0;    // 2: directional keywords are not used
    Vector4f staticDecodeValues{1, 1, 0, 0};
    Vector4f dynamicDecodeValues{1, 1, 0, 0};
    PPtr<LightProbes> lightProbes;
    float indirectOutputScale = 1.0f; // realtime GI's share of probe lighting

    // The probe lighting of a renderer in probe mode 1 at `position` (its
    // bounds centre or its probe anchor), interpolated from the scene's
    // probes starting at the renderer's cached cell, which it updates.
    // False, with `out` untouched, without probes or in another mode.
    bool GetRendererProbeLighting(BaseRenderer& renderer, const Vector3f& position, SphericalHarmonicsL2& out) const;
};

// The settings of the loaded scene.
LightmapSettings& GetLightmapSettings();
