/*
 * Carries the tuning record of a wind through any transfer function under its stored names and
 * ties the owning asset to the wind manager. A transfer enters at the asset, lets NamedObject go
 * first, and descends through SpeedTreeWind into the parameters, branch levels and leaf groups.
 * Each table goes out as ten separately named floats, with the names built once and kept in
 * statics. Runtime state such as phases, targets and the shader table is not transferred. Awake
 * hands the manager the address of the wind, and cleanup withdraws it before the asset goes.
 */
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"

#include <string>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

namespace SpeedTreeWindFields
{
// The stored names of a table: the base followed by the index digits
// ("m_afWhip_3"), or for the oscillation block "Oscillation" channel "_" bucket.
class IndexedNames
{
public:
    // The count must not exceed 100, the size of m_Names; a table of ten fills the first ten
    // entries and leaves the rest empty.
    IndexedNames(const char* base, int count)
    {
        for (int i = 0; i < count; ++i)
            m_Names[i] = base + std::to_string(i);
    }
    // Lays the names out row by row, so channel 3, bucket 7 sits at 3 * 10 + 7 = 37 as
    // "Oscillation3_7". Params::Transfer computes the same index.
    IndexedNames()
    {
        for (int i = 0; i < kWindPhaseCount; ++i)
            for (int j = 0; j < kWindBucketCount; ++j)
                m_Names[i * kWindBucketCount + j] = "Oscillation" + std::to_string(i) + "_" + std::to_string(j);
    }
    // The pointer refers into the stored string and lasts as long as this object, which is why the
    // sets are held in statics.
    const char* operator[](int index) const { return m_Names[index].c_str(); }

private:
    std::string m_Names[kWindPhaseCount * kWindBucketCount];
};

// The array reference accepts only tables of exactly kWindBucketCount floats, so a table of
// another length fails to compile instead of being read past its end.
template<class TransferFunction>
void TransferTable(TransferFunction& transfer, float (&table)[kWindBucketCount], const IndexedNames& names)
{
    for (int i = 0; i < kWindBucketCount; ++i)
        transfer.Transfer(table[i], names[i]);
}

// One set of names per table field, made on first use (thread-safe statics).
#define KYVEX_WIND_TABLE(transfer, field, name)                       \
    do                                                               \
    {                                                                \
        static const SpeedTreeWindFields::IndexedNames kNames(name, kWindBucketCount); \
        SpeedTreeWindFields::TransferTable(transfer, field, kNames); \
    } while (false)
} // namespace SpeedTreeWindFields

// Visits the members in declaration order: three tables of ten and three scalars are the 33 floats
// of the 132 bytes. A new member needs its own call here, or it keeps its default after a read.
template<class TransferFunction>
void SpeedTreeBranchWindLevel::Transfer(TransferFunction& transfer)
{
    KYVEX_WIND_TABLE(transfer, distance, "m_afDistance_");
    KYVEX_WIND_TABLE(transfer, directionAdherence, "m_afDirectionAdherence_");
    KYVEX_WIND_TABLE(transfer, whip, "m_afWhip_");
    transfer.Transfer(turbulence, "m_fTurbulence");
    transfer.Transfer(twitch, "m_fTwitch");
    transfer.Transfer(twitchFreqScale, "m_fTwitchFreqScale");
}

// Five tables of ten and six scalars give 56 floats, the 224 bytes of the group.
template<class TransferFunction>
void SpeedTreeWindGroup::Transfer(TransferFunction& transfer)
{
    KYVEX_WIND_TABLE(transfer, rippleDistance, "m_afRippleDistance_");
    KYVEX_WIND_TABLE(transfer, tumbleFlip, "m_afTumbleFlip_");
    KYVEX_WIND_TABLE(transfer, tumbleTwist, "m_afTumbleTwist_");
    KYVEX_WIND_TABLE(transfer, tumbleDirectionAdherence, "m_afTumbleDirectionAdherence_");
    KYVEX_WIND_TABLE(transfer, twitchThrow, "m_afTwitchThrow_");
    transfer.Transfer(twitchSharpness, "m_fTwitchSharpness");
    transfer.Transfer(rollMaxScale, "m_fRollMaxScale");
    transfer.Transfer(rollMinScale, "m_fRollMinScale");
    transfer.Transfer(rollSpeed, "m_fRollSpeed");
    transfer.Transfer(rollSeparation, "m_fRollSeparation");
    transfer.Transfer(leewardScalar, "m_fLeewardScalar");
}

template<class TransferFunction>
void SpeedTreeWindParams::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(strengthResponse, "m_fStrengthResponse");
    transfer.Transfer(directionResponse, "m_fDirectionResponse");
    transfer.Transfer(anchorOffset, "m_fAnchorOffset");
    transfer.Transfer(anchorDistanceScale, "m_fAnchorDistanceScale");
    static const SpeedTreeWindFields::IndexedNames kOscillationNames;
    // The bucket runs fastest, matching both the memory order of the two-dimensional array and the
    // order of the names.
    for (int i = 0; i < kWindPhaseCount; ++i)
        for (int j = 0; j < kWindBucketCount; ++j)
            transfer.Transfer(oscillation[i][j], kOscillationNames[i * kWindBucketCount + j]);
    transfer.Transfer(globalHeight, "m_fGlobalHeight");
    transfer.Transfer(globalHeightExponent, "m_fGlobalHeightExponent");
    KYVEX_WIND_TABLE(transfer, globalDistance, "m_afGlobalDistance_");
    KYVEX_WIND_TABLE(transfer, globalDirectionAdherence, "m_afGlobalDirectionAdherence_");
    // Both levels use the same field names inside, as do both leaf groups; only these outer names
    // tell them apart.
    transfer.Transfer(branchLevel1, "BranchLevel1");
    transfer.Transfer(branchLevel2, "BranchLevel2");
    transfer.Transfer(leafGroup1, "LeafGroup1");
    transfer.Transfer(leafGroup2, "LeafGroup2");
    KYVEX_WIND_TABLE(transfer, frondRippleDistance, "m_afFrondRippleDistance_");
    transfer.Transfer(frondRippleTile, "m_fFrondRippleTile");
    transfer.Transfer(frondRippleLightingScalar, "m_fFrondRippleLightingScalar");
    transfer.Transfer(rollingNoiseSize, "m_fRollingNoiseSize");
    transfer.Transfer(rollingNoiseTwist, "m_fRollingNoiseTwist");
    transfer.Transfer(rollingNoiseTurbulence, "m_fRollingNoiseTurbulence");
    transfer.Transfer(rollingNoisePeriod, "m_fRollingNoisePeriod");
    transfer.Transfer(rollingNoiseSpeed, "m_fRollingNoiseSpeed");
    transfer.Transfer(rollingBranchFieldMin, "m_fRollingBranchFieldMin");
    transfer.Transfer(rollingBranchLightingAdjust, "m_fRollingBranchLightingAdjust");
    transfer.Transfer(rollingBranchVerticalOffset, "m_fRollingBranchVerticalOffset");
    transfer.Transfer(rollingLeafRippleMin, "m_fRollingLeafRippleMin");
    transfer.Transfer(rollingLeafTumbleMin, "m_fRollingLeafTumbleMin");
    transfer.Transfer(gustFrequency, "m_fGustFrequency");
    transfer.Transfer(gustStrengthMin, "m_fGustStrengthMin");
    transfer.Transfer(gustStrengthMax, "m_fGustStrengthMax");
    transfer.Transfer(gustDurationMin, "m_fGustDurationMin");
    transfer.Transfer(gustDurationMax, "m_fGustDurationMax");
    transfer.Transfer(gustRiseScalar, "m_fGustRiseScalar");
    transfer.Transfer(gustFallScalar, "m_fGustFallScalar");
}
#undef KYVEX_WIND_TABLE

// Goes through m_Record alone. The option names are looked up by flag index, so
// kSpeedTreeWindOptionNames has to keep the order of the SpeedTreeWindOption enum.
template<class TransferFunction>
void SpeedTreeWind::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Record.params, "m_sParams");
    transfer.Transfer(m_Record.branchWindAnchor[0], "BranchWindAnchor0");
    transfer.Transfer(m_Record.branchWindAnchor[1], "BranchWindAnchor1");
    transfer.Transfer(m_Record.branchWindAnchor[2], "BranchWindAnchor2");
    transfer.Transfer(m_Record.maxBranchLevel1Length, "m_fMaxBranchLevel1Length");
    // One byte each and no alignment after them: the record ends on a multiple of 4.
    for (int i = 0; i < kWindOptionCount; ++i)
        transfer.Transfer(m_Record.options[i], kSpeedTreeWindOptionNames[i]);
}

void SpeedTreeWindAsset::RegisterClass()
{
    RegisterClassAfterBase<SpeedTreeWindAsset, NamedObject>("SpeedTreeWindAsset", false);
}

template<class TransferFunction>
void SpeedTreeWindAsset::Transfer(TransferFunction& transfer)
{
    // The base fields come first in every transfer, reading and writing alike.
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Wind, "m_Wind");
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SpeedTreeWindAsset)

void SpeedTreeWindAsset::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    // Without a manager the asset stays unregistered, and one created later does not pick it up.
    // AcquireWind then finds no shared entry and can offer only a local wind.
    if (SpeedTreeWindManager* manager = GetSpeedTreeWindManagerPtr())
        manager->RegisterWind(m_Wind);
}

// The manager keeps a bare pointer to m_Wind, so the entry has to go while the asset still exists;
// otherwise the next UpdateWinds would step freed memory. The base cleanup runs last, the reverse
// of awake.
void SpeedTreeWindAsset::CleanupBeforeDestroy()
{
    if (SpeedTreeWindManager* manager = GetSpeedTreeWindManagerPtr())
        manager->UnregisterWind(m_Wind);
    NamedObject::CleanupBeforeDestroy();
}
