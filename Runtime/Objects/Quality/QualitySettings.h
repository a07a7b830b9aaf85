#pragma once
// QualitySettings: the project's quality levels (named presets of rendering
// quality) and the current one. Renderers, shadows, skinning, particles, the
// frame-rate limiter and the drawing surface read the current level's
// values; applying a level pushes its texture and level-of-detail values to
// those systems. At load the level stored in the preferences becomes
// current. Data stored by class versions 1-4 (fixed named levels, a default
// level per platform, a vertical-sync switch) is read into the same form.
// Threading: main thread only.

#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/Managers/GameManager.h"

class SafeReadTransfer;

// A new record has the values of the lowest default level, "Fastest".
struct QualitySetting
{
    std::string name = "Fastest";
    int pixelLightCount = 0;          // per-pixel lights, >= 0
    int shadows = 0;                  // 0 none, 1 hard only, 2 hard and soft
    int shadowResolution = 0;         // 0-3
    int shadowProjection = 1;         // 0-1
    int shadowCascades = 1;           // 1, 2 or 4
    float shadowDistance = 15.0f;     // metres, >= 0
    float shadowNearPlaneOffset = 2.0f;  // >= 0
    float shadowCascade2Split = 1.0f / 3.0f;
    Vector3f shadowCascade4Split{1.0f / 15.0f, 0.2f, 7.0f / 15.0f};
    int blendWeights = 1;             // bones per vertex: 1, 2 or 4
    int textureQuality = 1;           // mip levels skipped, 0-10
    int anisotropicTextures = 0;      // 0-3
    int antiAliasing = 0;             // samples: 0, 2, 4 or 8
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    int vSyncCount = 0;               // 0-2
    float lodBias = 0.3f;             // > 0
    int maximumLODLevel = 0;          // 0-7
    int particleRaycastBudget = 4;    // collision rays per frame
    // Not stored: a per-level value the level itself never reads, kept for
    // the systems that do.
    float unstoredValue = 512.0f;

    static const char* GetTypeString() { return "QualitySetting"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // Brings every value into its range.
    void Clamp();

private:
    void ReadSyncToVBL(SafeReadTransfer& transfer);
};

// Where applying a level sends its values; entries left null are systems
// that are not running. The preference reader answers the stored integer
// or the given default.
struct QualityServices
{
    void (*setAnisotropicLimit)(int anisotropicTextures) = nullptr;
    void (*setMasterTextureLimit)(int textureQuality) = nullptr;
    // Null when no level-of-detail manager exists.
    void (*setLODBiasAndMaximumLevel)(float lodBias, int maximumLODLevel) = nullptr;
    int (*getIntPreference)(const char* key, int defaultValue) = nullptr;
};
void SetQualityServices(const QualityServices& services);

class QualitySettings : public GlobalGameManager
{
public:
    static constexpr int kClassID = 47;
    enum { kDefaultLevelCount = 6, kGoodLevel = 3 };

    QualitySettings(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}

    // Restores the preferred level ("KyvexGraphicsQuality"), then applies it.
    void AwakeAfterLoad(int mode) override;
    // A list with no levels gets a copy of "Good"; every value is clamped.
    void CheckConsistency() override;
    // The six default levels, "Fantastic" current.
    void ResetToDefaults() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // The current level; call only while the list is not empty.
    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    // Whether the current index names a level (an empty list has none).
    bool HasCurrentLevel() const { return m_CurrentQuality >= 0 && m_CurrentQuality < GetLevelCount(); }
    int GetLevelCount() const { return int(m_QualitySettings.size()); }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    void SetLevels(const std::vector<QualitySetting>& levels, int current);
    void SetStrippedMaximumLODLevel(int level) { m_StrippedMaximumLODLevel = level; }

    float GetShadowDistance() const;
    // The current level's soft-vegetation switch; false without levels.
    bool GetSoftVegetation() const { return HasCurrentLevel() && GetCurrent().softVegetation; }
    // A negative distance is stored as 0.
    void SetShadowDistance(float distance);
    void SetPixelLightCount(int count);

    // Pushes the current level to the texture and level-of-detail systems;
    // does nothing while there is no valid current level.
    void ApplySettings();

    static void RegisterClass();
    // The six default levels, "Fastest" to "Fantastic".
    static std::vector<QualitySetting> DefaultLevels();

private:
    // Data of versions 1-4, which only the safe reader meets.
    void ReadOlderVersion(SafeReadTransfer& transfer);

    std::vector<QualitySetting> m_QualitySettings;  // index 0 is the lowest level
    int m_CurrentQuality = 0;
    int m_StrippedMaximumLODLevel = 0;  // lower bound of the maximum LOD level in play mode
};

// The manager of context slot 11; GetQualitySettingsPtr may answer null.
QualitySettings& GetQualitySettings();
QualitySettings* GetQualitySettingsPtr();
