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
class Texture2D;

// One baked lightmap of a scene: its colour and its indirect (directional)
// texture.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap, m_IndirectLightmap;
};

// The lightmaps one loaded scene brought: [first, first + count).
struct LightmapSceneRange
{
    int scene = 0;
    int first = 0;
    int count = 0;
};

// How indices move after a scene's lightmaps left: indices from `first` on
// (up to 0xFFFD) move by `shift`; shift 0 moves nothing.
struct LightmapIndexRemap
{
    int first = -1;
    int shift = 0;
};

// Most baked lightmaps the scenes may hold together (0xFFFE and 0xFFFF
// mean "no lightmap").
constexpr int kMaxLightmapCount = 0xFFFD;
// Scene load modes that add a level to those loaded.
constexpr int kSceneLoadAdditive = 1, kSceneLoadAdditiveAsync = 5;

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

    // The baked lightmaps of every loaded scene, the scenes' ranges in it.
    std::vector<LightmapData> m_Lightmaps;
    std::vector<LightmapSceneRange> sceneRanges;

    // `lightmaps` from m_Lightmaps: each texture's ID, the built-in black
    // texture's for one that does not resolve.
    void RebuildLightmapTextureTable();
    // Appends a scene's lightmaps with its range; false (nothing appended,
    // an error logged) when the total would pass kMaxLightmapCount.
    bool AppendLightmaps(int scene, const std::vector<LightmapData>& list);
    // Removes the scene's lightmaps and range; the remap of the indices
    // that followed them (none when the scene had no range or the last one).
    LightmapIndexRemap RemoveLightmapsOfScene(int scene);
    // A level's objects were loaded with `mode`. Added levels
    // (kSceneLoadAdditive, kSceneLoadAdditiveAsync) merge their settings
    // `loaded` into these and shift the lightmap indices of their renderers
    // (`loadedObjects`, instance IDs) and terrains; any other mode makes
    // these the scene's own, with one range from 0.
    void OnSceneLoaded(int scene, const LightmapSettings* loaded, const std::vector<int>& loadedObjects, int mode);
    // Takes the scene's lightmaps out and shifts every loaded renderer's
    // and terrain's baked index down past them.
    void OnSceneUnloaded(int scene);

    // The probe lighting of a renderer in probe mode 1 at `position` (its
    // bounds centre or its probe anchor), interpolated from the scene's
    // probes starting at the renderer's cached cell, which it updates.
    // False, with `out` untouched, without probes or in another mode.
    bool GetRendererProbeLighting(BaseRenderer& renderer, const Vector3f& position, SphericalHarmonicsL2& out) const;
};

// The settings of the loaded scene.
LightmapSettings& GetLightmapSettings();
