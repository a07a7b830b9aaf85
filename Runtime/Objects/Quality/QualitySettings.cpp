/*
 * Keeps a list of quality levels and the index of the current one, fills both from built-in
 * defaults or stored data, and pushes the current level's limits to installed service functions.
 * On load, Transfer reads the fields, sending old layouts through ReadOlderVersion; AwakeAfterLoad
 * then lets a saved preference replace the index and ends in ApplySettings. Bringing the level
 * values into range is a separate step, CheckConsistency, which none of those calls. The service
 * table is shared by all of this code, so it has to be set before loading for the preference and
 * the limits to take effect.
 */
#include "Runtime/Objects/Quality/QualitySettings.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

namespace
{
// Each entry is tested for null before it is called, so a partly filled table simply skips those
// effects.
QualityServices gServices;

// Type-tree meta flags that stored files carry: the first on every stored
// setting, the second on small vector values.
const UInt32 kSettingMetaFlag = 0x800;
const UInt32 kVectorValueMetaFlag = 0x200000;

// The columns of the default table. Shadow projection, near-plane offset, cascade splits and
// maximum LOD level are absent, so every default level takes those from QualitySetting's own
// initial values.
struct DefaultLevel
{
    const char* name;
    int pixelLightCount, shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int blendWeights, textureQuality, anisotropicTextures, antiAliasing;
    bool softParticles, softVegetation, realtimeReflectionProbes, billboardsFaceCameraPosition;
    int vSyncCount;
    float lodBias;
    int particleRaycastBudget;
};

// Rows are filled by position, so they must follow the member order of DefaultLevel. A row's index
// is its level number, and its name is also the field name under which data up to version 3 stored
// that level; changing a name would stop such data from being found.
const DefaultLevel kDefaultLevels[QualitySettings::kDefaultLevelCount] = {
    {"Fastest", 0, 0, 0, 1, 15, 1, 1, 0, 0, false, false, false, false, 0, 0.3f, 4},
    {"Fast", 0, 0, 0, 1, 20, 2, 0, 0, 0, false, false, false, false, 0, 0.4f, 16},
    {"Simple", 1, 1, 0, 1, 20, 2, 0, 1, 0, false, false, false, false, 0, 0.7f, 64},
    {"Good", 2, 2, 1, 2, 40, 2, 0, 1, 0, false, true, true, true, 1, 1.0f, 256},
    {"Beautiful", 3, 2, 2, 2, 70, 4, 0, 2, 2, true, true, true, true, 1, 1.5f, 1024},
    {"Fantastic", 4, 2, 2, 4, 150, 4, 0, 2, 2, true, true, true, true, 1, 2.0f, 4096},
};

QualitySetting MakeLevel(const DefaultLevel& d)
{
    QualitySetting level;
    level.name = d.name;
    level.pixelLightCount = d.pixelLightCount;
    level.shadows = d.shadows;
    level.shadowResolution = d.shadowResolution;
    level.shadowCascades = d.shadowCascades;
    level.shadowDistance = d.shadowDistance;
    level.blendWeights = d.blendWeights;
    level.textureQuality = d.textureQuality;
    level.anisotropicTextures = d.anisotropicTextures;
    level.antiAliasing = d.antiAliasing;
    level.softParticles = d.softParticles;
    level.softVegetation = d.softVegetation;
    level.realtimeReflectionProbes = d.realtimeReflectionProbes;
    level.billboardsFaceCameraPosition = d.billboardsFaceCameraPosition;
    level.vSyncCount = d.vSyncCount;
    level.lodBias = d.lodBias;
    level.particleRaycastBudget = d.particleRaycastBudget;
    return level;
}

// 1, 2 or 4 from any count: clamped to 1-4, then 3 becomes 2.
int ClampToPowerOfTwoUpTo4(int value)
{
    value = std::clamp(value, 1, 4);
    return value == 3 ? 2 : value;
}

// Rounds down to a supported sample count, with 0 meaning off: 1 gives 0, 3 gives 2, 7 gives 4 and
// 16 gives 8.
int ClampAntiAliasing(int samples)
{
    if (samples <= 1)
        return 0;
    if (samples < 4)
        return 2;
    if (samples < 8)
        return 4;
    return 8;
}
}

// Only stores the table; the current level reaches newly installed functions at the next
// ApplySettings.
void SetQualityServices(const QualityServices& services)
{
    gServices = services;
}

// The same routine serves reading and writing, so the order of the calls and the alignment points
// are the stored layout. Moving or inserting a field changes what existing streams mean.
template<class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount", kSettingMetaFlag);
    transfer.Transfer(shadows, "shadows", kSettingMetaFlag);
    transfer.Transfer(shadowResolution, "shadowResolution", kSettingMetaFlag);
    transfer.Transfer(shadowProjection, "shadowProjection", kSettingMetaFlag);
    transfer.Transfer(shadowCascades, "shadowCascades", kSettingMetaFlag);
    transfer.Transfer(shadowDistance, "shadowDistance", kSettingMetaFlag);
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset", kSettingMetaFlag);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", kSettingMetaFlag);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kSettingMetaFlag | kVectorValueMetaFlag);
    transfer.Transfer(blendWeights, "blendWeights", kSettingMetaFlag);
    transfer.Transfer(textureQuality, "textureQuality", kSettingMetaFlag);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kSettingMetaFlag);
    transfer.Transfer(antiAliasing, "antiAliasing", kSettingMetaFlag);
    transfer.Transfer(softParticles, "softParticles", kSettingMetaFlag);
    transfer.Transfer(softVegetation, "softVegetation", kSettingMetaFlag | kHideInEditorMask);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", kSettingMetaFlag);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", kSettingMetaFlag);
    // Pads after the run of switches so that the integer below starts on an aligned position, for
    // the writer and the reader alike.
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", kSettingMetaFlag);
    transfer.Transfer(lodBias, "lodBias", kSettingMetaFlag);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kSettingMetaFlag);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kSettingMetaFlag);
    transfer.Align();
    // Decided at compile time because ReadSyncToVBL accepts only the safe-read transfer. It runs
    // after the regular fields so that the old switch can overwrite the interval they left.
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
            ReadSyncToVBL(transfer);
    }
}

// Version 1 stored a vertical-sync switch in place of the interval; a record
// without it keeps its interval.
void QualitySetting::ReadSyncToVBL(SafeReadTransfer& transfer)
{
    bool syncToVBL = false;
    transfer.Transfer(syncToVBL, "syncToVBL");
    // The answer concerns the transfer just above, so no other transfer may come between. A stored
    // true gives interval 1, a stored false gives 0.
    if (transfer.DidReadLastField())
        vSyncCount = syncToVBL ? 1 : 0;
}

// Brings the values into the ranges the settings allow; for example 3 shadow cascades become 2 and
// a texture quality of 12 becomes 10. The cascade splits, the switches and the particle raycast
// budget are left as they are.
void QualitySetting::Clamp()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = std::clamp(shadows, 0, 2);
    shadowResolution = std::clamp(shadowResolution, 0, 3);
    shadowProjection = std::clamp(shadowProjection, 0, 1);
    shadowCascades = ClampToPowerOfTwoUpTo4(shadowCascades);
    antiAliasing = ClampAntiAliasing(antiAliasing);
    shadowDistance = std::max(shadowDistance, 0.0f);
    shadowNearPlaneOffset = std::max(shadowNearPlaneOffset, 0.0f);
    blendWeights = ClampToPowerOfTwoUpTo4(blendWeights);
    textureQuality = std::clamp(textureQuality, 0, 10);
    anisotropicTextures = std::clamp(anisotropicTextures, 0, 3);
    vSyncCount = std::clamp(vSyncCount, 0, 2);
    // The negated test also catches NaN, for which every comparison is false; std::max(lodBias,
    // 0.0f) would let it through.
    if (!(lodBias > 0.0f))
        lodBias = 0.0f;
    maximumLODLevel = std::clamp(maximumLODLevel, 0, 7);
}

// Builds fresh copies on each call, so the caller may change them freely. Both the reset and the
// reading of version 3 data start from this list.
std::vector<QualitySetting> QualitySettings::DefaultLevels()
{
    std::vector<QualitySetting> levels;
    for (const DefaultLevel& level : kDefaultLevels)
        levels.push_back(MakeLevel(level));
    return levels;
}

void QualitySettings::ResetToDefaults()
{
    m_QualitySettings = DefaultLevels();
    // Starts at the last default level, Fantastic.
    m_CurrentQuality = kDefaultLevelCount - 1;
}

// Takes both values as given and applies nothing; CheckConsistency does the range checks and
// ApplySettings the pushing.
void QualitySettings::SetLevels(const std::vector<QualitySetting>& levels, int current)
{
    m_QualitySettings = levels;
    m_CurrentQuality = current;
}

void QualitySettings::CheckConsistency()
{
    // Has to come first: with no levels the upper bound of the index clamp below would be -1,
    // under its lower bound, which std::clamp does not allow. An empty list gets the one Good
    // level, and the index becomes 0.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeLevel(kDefaultLevels[kGoodLevel]));
    for (QualitySetting& level : m_QualitySettings)
        level.Clamp();
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, GetLevelCount() - 1);
}

void QualitySettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    // Without a preference function the loaded index stands. Either way it is then limited to the
    // list: with six levels, 9 becomes 5 and -1 becomes 0.
    int preferred = gServices.getIntPreference ? gServices.getIntPreference("KyvexGraphicsQuality", m_CurrentQuality)
                                               : m_CurrentQuality;
    // An empty list (never repaired) leaves level 0, which ApplySettings skips.
    m_CurrentQuality = std::max(0, std::min(preferred, GetLevelCount() - 1));
    ApplySettings();
}

// Pushes only the anisotropic limit, the texture limit and the LOD values; the level's other
// settings are not sent from here.
void QualitySettings::ApplySettings()
{
    if (!HasCurrentLevel())
        return;
    const QualitySetting& level = GetCurrent();
    if (gServices.setAnisotropicLimit)
        gServices.setAnisotropicLimit(level.anisotropicTextures);
    if (gServices.setMasterTextureLimit)
        gServices.setMasterTextureLimit(level.textureQuality);
    if (gServices.setLODBiasAndMaximumLevel)
    {
        int maximumLevel = level.maximumLODLevel;
        // In play mode the stripped level is a lower bound: with 0 in the level and 2 stripped, 2
        // is sent. The stored level itself is not changed.
        if (IsInPlayMode())
            maximumLevel = std::max(maximumLevel, m_StrippedMaximumLODLevel);
        gServices.setLODBiasAndMaximumLevel(level.lodBias, maximumLevel);
    }
}

float QualitySettings::GetShadowDistance() const
{
    return HasCurrentLevel() ? GetCurrent().shadowDistance : 0.0f;
}

// Changes the current level only, and does nothing when there is none. A negative distance is
// stored as 0.
void QualitySettings::SetShadowDistance(float distance)
{
    if (HasCurrentLevel())
        m_QualitySettings[m_CurrentQuality].shadowDistance = std::max(distance, 0.0f);
}

void QualitySettings::SetPixelLightCount(int count)
{
    if (HasCurrentLevel())
        m_QualitySettings[m_CurrentQuality].pixelLightCount = count;
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    // The levels hold no object references, so a remap has nothing to do beyond the base class.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(5);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Older data has a different layout, which ReadOlderVersion reads in full. The return
        // keeps the current layout's fields from being read on top of it.
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            ReadOlderVersion(transfer);
            return;
        }
    }
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kSettingMetaFlag);
    transfer.Transfer(m_QualitySettings, "m_QualitySettings", kSettingMetaFlag);
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}
// Explicitly instantiates Transfer for each transfer kind, so it has to stay below the template's
// definition.
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(QualitySettings)

// Up to version 4 the current level was not stored: a default level per
// platform was, and the player starts at the mobile one. Up to version 3 the
// levels were the six fixed fields named after the default levels, each
// stored over its default; before version 3 there was no shadow projection
// choice, which means projection 0. The standalone, web-player and editor
// defaults of that data have no use here and are not read.
void QualitySettings::ReadOlderVersion(SafeReadTransfer& transfer)
{
    if (transfer.IsVersionSmallerOrEqual(3))
    {
        const bool withoutShadowProjection = transfer.IsVersionSmallerOrEqual(2);
        std::vector<QualitySetting> levels = DefaultLevels();
        for (int index = 0; index < kDefaultLevelCount; ++index)
        {
            transfer.Transfer(levels[index], kDefaultLevels[index].name);
            // Set after the read, since the level began as a default and would otherwise keep that
            // default's projection.
            if (withoutShadowProjection)
                levels[index].shadowProjection = 0;
        }
        m_QualitySettings = std::move(levels);
    }
    else
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");

    // Index 2, the Simple level, stands when the field is not stored. The index is not limited
    // here; AwakeAfterLoad does that.
    int defaultMobileQuality = 2;
    transfer.Transfer(defaultMobileQuality, "m_DefaultMobileQuality");
    m_CurrentQuality = defaultMobileQuality;
    // A list as long as the default one takes the default names, even where version 4 data stored
    // its own; a list of five levels keeps its names.
    if (GetLevelCount() == kDefaultLevelCount)
    {
        for (int index = 0; index < kDefaultLevelCount; ++index)
            m_QualitySettings[index].name = kDefaultLevels[index].name;
    }
    // Read here as well, because Transfer returns right after this routine and never reaches its
    // own read of the field.
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

void QualitySettings::RegisterClass()
{
    RegisterClassAfterBase<QualitySettings, GlobalGameManager>("QualitySettings", false);
}

// The cast is unchecked and relies on this slot holding nothing but a QualitySettings.
QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerContext().GetManager(kQualitySettingsSlot));
}

// Requires the manager to be in its slot already; code that may run earlier should test the
// pointer form.
QualitySettings& GetQualitySettings()
{
    return *GetQualitySettingsPtr();
}
