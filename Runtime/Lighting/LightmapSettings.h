#pragma once
// The scene's lightmap settings (class 157, a level manager in
// manager-context slot 23, stored with each scene): its baked lightmaps,
// realtime GI's settings and scene mapping, and its light probes, through
// which renderers in probe mode 1 get their probe lighting. Rendering binds
// what it derives from them: the static lightmap pairs (colour and
// indirect/directional texture) with the pair used for indices past the
// list, the realtime lightmaps with theirs, the directional mode, the
// lightmap state value and the decode values of both kinds.
//
// A level added to the loaded ones merges its settings into the active
// ones (its renderers' and terrains' lightmap indices shifted past those
// held) and is then destroyed; unloading a scene takes its lightmaps out
// and shifts the others back. The handlers run from the engine's scene
// callback lists (RegisterLightmapSettingsCallbacks).
//
// Threading: main thread. Ownership: texture IDs and references only (the
// textures are the texture system's).
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Color/SphericalHarmonicsL2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lighting/EnlightenSceneMapping.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/Scene/SceneManager.h"

class LightProbes;
class Texture2D;

// One baked lightmap of a scene: its colour and its indirect (directional)
// texture.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap, m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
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

    static const char* GetTypeString() { return "GISettings"; }
    // Version 2; data of version 1 stores "m_DynamicEnv" (true or absent:
    // mode 0, false: mode 1) in place of the mode.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LightmapSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = 157;

    // Settings from code (tests, a scene without stored ones) start at the defaults.
    explicit LightmapSettings(MemLabelIdentifier label = kMemDefault, int mode = 0) : LevelGameManager(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Mode 1, 25 % of the processors, GI's defaults; the rest stays.
    void ResetToDefaults() override;
    // Builds the lightmap texture table and the decode values.
    void AwakeAfterLoad(int mode) override;

    EnlightenSceneMapping m_EnlightenSceneMapping;
    GISettings m_GISettings;
    int m_RuntimeCPUUsage = 25; // percent of the processors realtime GI's workers may take
    std::vector<LightmapTextures> lightmaps;
    LightmapTextures fallback;
    std::vector<DynamicLightmapTextures> dynamicLightmaps;
    DynamicLightmapTextures dynamicFallback;
    int lightmapsMode = kLightmapsModeCombinedDirectional; // stored as m_LightmapsMode
    int lightmapState = 0;    // 2: directional keywords are not used
    Vector4f staticDecodeValues{1, 1, 0, 0};
    Vector4f dynamicDecodeValues{1, 1, 0, 0};
    PPtr<LightProbes> lightProbes; // stored as m_LightProbes

    // The baked lightmaps of every loaded scene, the scenes' ranges in it.
    std::vector<LightmapData> m_Lightmaps;
    std::vector<LightmapSceneRange> sceneRanges;

    // `lightmaps` from m_Lightmaps: each texture's ID, the built-in black
    // texture's for one that does not resolve; and the decode values.
    void RebuildLightmapTextureTable();
    // The realtime GI runtime's output atlases, one record per system atlas
    // (count 0 empties the table).
    void SetRealtimeLightmapTextures(const DynamicLightmapTextures* records, int count);
    // The decode constants of the baked lightmaps: those of the first
    // lightmap's encoding (and, in the linear colour space, its stored
    // colour space), those of encoding 0 without a lightmap.
    Vector4f GetLightmapDecodeValues() const;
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
    // The same for a level just loaded: the first LightmapSettings among
    // its objects is merged (and destroyed after) in the added modes.
    void OnSceneLoaded(int scene, const std::vector<int>& loadedObjects, int mode);
    // Takes the scene's lightmaps out and shifts every loaded renderer's
    // and terrain's baked index down past them.
    void OnSceneUnloaded(int scene);

    // The scene's light probes (null when none resolve), and whether they
    // hold probe positions and tetrahedra.
    LightProbes* GetLightProbes() const;
    bool HasLightProbePositions() const;
    bool HasLightProbeTetrahedra() const;
    // The probes' lighting at `position`, starting at cell `cell` (updated),
    // scaled by realtime GI's indirect output scale; false without probes.
    bool InterpolateLightProbes(const Vector3f& position, int& cell, SphericalHarmonicsL2& out) const;
    // One probe's coefficients, scaled so and converted for the colour
    // space renderers are lit in; false without probes or past the probes.
    bool GetLightProbeCoefficients(int probe, SphericalHarmonicsL2& out) const;
    // A lightmap texture's ID, the built-in black texture's for null.
    static TextureID GetLightmapTextureID(const Texture2D* texture);

};

// The active settings: the manager in slot 23, or (before a scene gave one)
// process-wide settings at their defaults.
LightmapSettings& GetLightmapSettings();
// The decode constants of the realtime lightmaps: (5, 1/2.2, 0, 0) in the
// gamma colour space, (5, 1, 0, 0) in linear.
Vector4f GetRealtimeLightmapDecodeValues();
// Registers the scene-load and scene-unload handlers in the global callback
// lists (and removes them); the lighting module calls them.
void RegisterLightmapSettingsCallbacks();
void UnregisterLightmapSettingsCallbacks();
