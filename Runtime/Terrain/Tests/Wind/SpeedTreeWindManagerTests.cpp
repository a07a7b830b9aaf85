// The wind manager: shared winds under the zones, local winds that a radial
// zone creates and that are released once back at the global wind, phase
// records, the property blocks of both forms and the per-frame hook.
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Terrain/Tests/Wind/WindTestSupport.h"

namespace
{
// Every oscillation rate 1 + channel, and the given response times.
WindAssetPtr NewRatedAsset(float strengthResponse = 5.0f, float directionResponse = 2.5f)
{
    // NewWindAsset with its default argument registers the wind, so the manager steps it in
    // UpdateWinds without further setup.
    WindAssetPtr asset = NewWindAsset();
    SpeedTreeWindParams& params = asset->GetWind().GetParams();
    params.strengthResponse = strengthResponse;
    params.directionResponse = directionResponse;
    for (int i = 0; i < kWindPhaseCount; ++i)
        for (int j = 0; j < kWindBucketCount; ++j)
            params.oscillation[i][j] = 1.0f + float(i);
    return asset;
}

const float* Property(const ShaderPropertyBlock& block, const char* name, int columns)
{
    // The pointer leads into the block's own values and is null for a name the block does not
    // hold.
    return block.FindValues(FastPropertyName::GetOrCreateIndex(name), 1, columns);
}

// The box is 100 units from the radial zone in these tests, whose radius is 20, so that zone has
// no effect on it.
const AABB kOutside(Vector3f(0, 0, 0), Vector3f(1, 2, 1));
const AABB kInsideRadial(Vector3f(100, 0, 5), Vector3f(1, 0, 1)); // 4 from a zone at (100, 0, 0)

class WindManagerTest : public WindTest
{
protected:
    // Asks for the renderer's wind with the manager's bookkeeping, then steps to `time`.
    SpeedTreeWind* Frame(float time, const AABB& bounds, SpeedTreeWindAsset& asset)
    {
        // The request comes first because it sets the wind's target, and the step then moves the
        // wind towards it. In the opposite order a new target would take effect one frame later.
        SpeedTreeWind* wind = Manager().GetRendererWind(record, slot, bounds, asset);
        Manager().UpdateWinds(time);
        return wind;
    }
    WindZone& NewRadialZone()
    {
        WindZone& zone = NewZone(kWindZoneRadial, Vector3f(100, 0, 0));
        zone.radius = 20.0f;
        return zone;
    }
    // The record and the slot belong to the renderer and live across frames. The manager fills the
    // slot when the renderer gets a local wind and sets it back to null on release.
    WindPhaseRecord record;
    SpeedTreeLocalWind* slot = nullptr;
};
} // namespace

TEST_F(WindManagerTest, WithoutZonesAndWithoutStrengthARendererGetsNoWind)
{
    WindAssetPtr asset = NewRatedAsset();
    // The old time and phase stand for a renderer that had wind before. A request that yields no
    // wind must clear them.
    record.time = 3.0f;
    record.phases[4] = 2.0f;
    EXPECT_EQ(Manager().GetRendererWind(record, slot, kOutside, *asset), nullptr);
    EXPECT_EQ(record.time, 0.0f);
    EXPECT_EQ(record.phases[4], 0.0f);
    ShaderPropertyBlock block;
    // Even without wind the block gets its full layout with the wind switched off: one float for
    // "_WindEnabled" and 15 vectors of four, 1 + 60 = 61 values.
    SpeedTreeWindManager::ApplyWindProperties(block, false, false, nullptr, record);
    EXPECT_EQ(*Property(block, "_WindEnabled", 1), 0.0f);
    EXPECT_EQ(block.GetValueCount(), 61u);
}

TEST_F(WindManagerTest, AParallelZoneTurnsTheWindsAskedForAndLeavesTheOthersToTheClock)
{
    NewParallelZoneAlongZ();
    WindAssetPtr asked = NewRatedAsset(), idle = NewRatedAsset();
    EXPECT_EQ(Frame(0.1f, kOutside, *asked), &asked->GetWind());
    const SpeedTreeWind& wind = asked->GetWind();
    EXPECT_EQ(wind.GetTargetDirection(), Vector3f(0, 0, 1));
    EXPECT_EQ(wind.GetTargetStrength(), 1.0f);
    EXPECT_TRUE(wind.IsInTransition()); // eased over the response times
    // Nobody asked for the second wind, so the zone did not change its target. Its step time still
    // moved on, because UpdateWinds steps all registered winds, whether asked for or not.
    EXPECT_EQ(idle->GetWind().GetTargetStrength(), 0.0f);
    EXPECT_EQ(idle->GetWind().GetTargetDirection(), Vector3f(1, 0, 0));
    // The manager's time is a float, so the expected value is 0.1f widened to double, which is not
    // the same number as 0.1.
    EXPECT_EQ(idle->GetWind().GetLastStepTime(), double(0.1f));
    // The frames reach 10 seconds, beyond the response times of 5 and 2.5. The transitions have
    // ended by then, so direction and strength can be compared exactly.
    for (int frame = 2; frame <= 100; ++frame)
        Frame(0.1f * float(frame), kOutside, *asked);
    EXPECT_EQ(wind.GetCurrentDirection(), Vector3f(0, 0, 1));
    EXPECT_EQ(wind.GetCurrentStrength(), 1.0f);
    EXPECT_EQ(wind.GetShaderTable()[kWindVector].z, 1.0f);
}

TEST_F(WindManagerTest, ARadialZoneGivesALocalWindThatIsReleasedOnceItSettledOutside)
{
    NewRadialZone();
    WindAssetPtr asset = NewRatedAsset(1.0f, 1.0f);
    // The box reaches into the zone, so the returned wind is the one in the slot and not the
    // asset's shared wind.
    SpeedTreeWind* wind = Frame(0.1f, kInsideRadial, *asset);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(wind, &slot->wind);
    EXPECT_EQ(Manager().GetLocalWindCount(), 1);
    EXPECT_EQ(slot->wind.GetTargetDirection(), Vector3f(0, 0, 1)); // outward, towards the box
    // Three seconds with response times of 1 bring the local wind to full strength before the
    // renderer leaves the zone.
    for (int frame = 2; frame <= 30; ++frame)
        Frame(0.1f * float(frame), kInsideRadial, *asset);
    EXPECT_NEAR(slot->wind.GetCurrentStrength(), 1.0f, 1e-6f);

    // Outside, the wind eases back to the global wind (none) before it goes.
    int framesOutside = 0;
    float time = 3.0f;
    for (; framesOutside < 100; ++framesOutside)
    {
        // The wind is requested directly and not through Frame, because the slot has to be
        // examined between the request and the step. The clock carries on from 3.0, the time of
        // the last frame inside.
        SpeedTreeWind* asked = Manager().GetRendererWind(record, slot, kOutside, *asset);
        if (slot == nullptr)
        {
            EXPECT_EQ(asked, nullptr); // the shared wind is idle
            break;
        }
        // While it eases out, the renderer keeps the same local wind, so the motion does not jump
        // when the box leaves the zone.
        EXPECT_EQ(asked, wind);
        Manager().UpdateWinds(time += 0.1f);
    }
    // Easing takes 1 second at 0.1 per frame, about ten frames. The bounds leave room for
    // rounding, yet rule out both an immediate release and a wind that is never given back.
    EXPECT_GT(framesOutside, 5);
    EXPECT_LT(framesOutside, 20);
    EXPECT_EQ(Manager().GetLocalWindCount(), 0);
}

TEST_F(WindManagerTest, ALocalWindStartsAsACopyOfAnActiveSharedWind)
{
    NewParallelZoneAlongZ();
    NewRadialZone();
    WindAssetPtr asset = NewRatedAsset();
    // Half a second against response times of 5 and 2.5 leaves the shared wind in mid-transition,
    // so the copy has to carry over an intermediate state.
    for (int frame = 1; frame <= 5; ++frame)
        Frame(0.1f * float(frame), kOutside, *asset);
    const SpeedTreeWind& shared = asset->GetWind();
    // No step follows the request. The local wind therefore still has the state it was created
    // with and can be compared exactly with the shared one.
    Manager().GetRendererWind(record, slot, kInsideRadial, *asset);
    ASSERT_NE(slot, nullptr);
    for (int i = 0; i < kWindPhaseCount; ++i)
        EXPECT_EQ(slot->wind.GetPhases()[i], shared.GetPhases()[i]);
    EXPECT_EQ(slot->wind.GetCurrentStrength(), shared.GetCurrentStrength());
    // Its target is the global and the radial wind together, both along +z here.
    EXPECT_EQ(slot->wind.GetTargetDirection(), Vector3f(0, 0, 1));
    // The strengths of the two zones add up, 1 + 1 = 2, while the direction stays of unit length.
    EXPECT_EQ(slot->wind.GetTargetStrength(), 2.0f);
}

TEST_F(WindManagerTest, AnInstantStrengthChangeEndsSoTheLocalWindIsReleasedAfterOneStepOutside)
{
    // Response times 0: the changes have no duration. The strength takes its
    // target at the next step (as the direction does), so the wind leaves
    // its transition and the renderer gives its local wind back.
    NewRadialZone();
    WindAssetPtr asset = NewRatedAsset(0.0f, 0.0f);
    Frame(0.1f, kInsideRadial, *asset);
    // The second frame takes the strength to its target of 1, so the wind outside starts from a
    // settled state.
    Frame(0.2f, kInsideRadial, *asset);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->wind.GetCurrentStrength(), 1.0f);
    Frame(0.3f, kOutside, *asset); // the step takes target strength 0 from here
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->wind.GetCurrentStrength(), 0.0f);
    EXPECT_FALSE(slot->wind.IsInTransition());
    // Release happens in a request and not in a step: the wind had already settled at 0 after the
    // last frame, but the slot was still filled until now.
    EXPECT_EQ(Manager().GetRendererWind(record, slot, kOutside, *asset), nullptr);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(Manager().GetLocalWindCount(), 0);
}

TEST_F(WindManagerTest, RenderersOfOneAssetShareItsWindButAdvanceTheirOwnRecordsOncePerFrame)
{
    NewParallelZoneAlongZ();
    WindAssetPtr asset = NewRatedAsset();
    WindPhaseRecord first, second;
    SpeedTreeLocalWind *firstSlot = nullptr, *secondSlot = nullptr;
    for (int frame = 1; frame <= 20; ++frame)
    {
        EXPECT_EQ(Manager().GetRendererWind(first, firstSlot, kOutside, *asset), &asset->GetWind());
        // The second request falls at the same manager time and must not advance the record again.
        // Otherwise the first renderer would run ahead of the second, which asks once per frame.
        Manager().GetRendererWind(first, firstSlot, kOutside, *asset); // asked twice in one frame
        Manager().GetRendererWind(second, secondSlot, AABB(Vector3f(9, 0, 9), Vector3f(1, 1, 1)), *asset);
        Manager().UpdateWinds(0.05f * float(frame));
    }
    // A record catches up when its renderer asks, so after the last step both renderers ask once
    // more before their phases are compared with the wind's.
    Manager().GetRendererWind(first, firstSlot, kOutside, *asset);
    Manager().GetRendererWind(second, secondSlot, kOutside, *asset);
    EXPECT_EQ(first.time, Manager().GetTime());
    for (int i = 0; i < kWindPhaseCount; ++i)
    {
        EXPECT_EQ(first.phases[i], asset->GetWind().GetPhases()[i]);
        EXPECT_EQ(second.phases[i], first.phases[i]);
    }
    // Guards against the equalities above holding merely because all phases were still 0.
    EXPECT_GT(first.phases[9], 0.0f);
}

TEST_F(WindManagerTest, TheBlocksCarryTheTableWithTheRecordsPhasesAndBillboardsNoGlobalPhase)
{
    WindAssetPtr asset = NewRatedAsset(0.0f, 0.0f);
    SpeedTreeWind& wind = asset->GetWind();
    // The first three components are the direction and the fourth is the strength. With response
    // times of 0 the target is reached without easing.
    wind.SetTargetVector(Vector4f(0, 0, 1, 1));
    wind.StepTo(true, 2.0);
    wind.StepTo(true, 3.0);
    // The table's own global phase must not be 0, or the zero expected for billboards below would
    // prove nothing.
    ASSERT_NE(wind.GetShaderTable()[kWindVectorGlobal].x, 0.0f);
    for (int i = 0; i < kWindPhaseCount; ++i)
        record.phases[i] = 100.0f + float(i);

    ShaderPropertyBlock full, billboard;
    SpeedTreeWindManager::ApplyWindProperties(full, false, false, &wind, record);
    SpeedTreeWindManager::ApplyWindProperties(billboard, false, true, &wind, record);
    // The full block has 16 entries, the enable float and 15 vectors. A billboard takes the enable
    // float and three vectors, 1 + 3 x 4 = 13 values.
    EXPECT_EQ(full.GetEntryCount(), 16u);
    EXPECT_EQ(full.GetValueCount(), 61u);
    EXPECT_EQ(billboard.GetEntryCount(), 4u);
    EXPECT_EQ(billboard.GetValueCount(), 13u);
    EXPECT_EQ(full.GetValueData()[0], 1.0f); // "_WindEnabled" first
    EXPECT_EQ(Property(full, "_ST_WindVector", 4)[2], 1.0f);
    EXPECT_EQ(Property(full, "_ST_WindGlobal", 4)[0], 100.0f);
    EXPECT_EQ(Property(full, "_ST_WindBranch", 4)[2], 102.0f);
    EXPECT_EQ(Property(full, "_ST_WindLeaf2Twitch", 4)[2], 108.0f);
    EXPECT_EQ(Property(full, "_ST_WindFrondRipple", 4)[0], 109.0f);
    // The phase sits in the x component. For billboards it is replaced by 0, while the z component
    // still comes from the wind's table.
    EXPECT_EQ(Property(billboard, "_ST_WindGlobal", 4)[0], 0.0f);
    EXPECT_EQ(Property(billboard, "_ST_WindGlobal", 4)[2], wind.GetShaderTable()[kWindVectorGlobal].z);
    EXPECT_NE(full.GetHash(), ShaderPropertyBlock::EmptyHash());

    ShaderPropertyBlock copy;
    // Copying from a full block gives the same reduced layout and drops the global phase as well,
    // although the source has 100 there. The copy's hash stays that of an empty block in spite of
    // its 13 values.
    SpeedTreeWindManager::CopyBillboardWindProperties(copy, full);
    EXPECT_EQ(copy.GetValueCount(), 13u);
    EXPECT_EQ(Property(copy, "_ST_WindGlobal", 4)[0], 0.0f);
    EXPECT_EQ(*Property(copy, "_WindEnabled", 1), 1.0f);
    EXPECT_EQ(copy.GetHash(), ShaderPropertyBlock::EmptyHash());
}

TEST_F(WindManagerTest, WithoutWindAFilledBlockIsZeroedOnceAndThenLeftAlone)
{
    WindAssetPtr asset = NewRatedAsset();
    ShaderPropertyBlock block;
    // The first call fills the block and gives it a hash that is not empty. The second, with a
    // null wind and its first flag set, writes zeros over the values but keeps the layout of 61.
    SpeedTreeWindManager::ApplyWindProperties(block, false, false, &asset->GetWind(), record);
    SpeedTreeWindManager::ApplyWindProperties(block, true, false, nullptr, record);
    EXPECT_EQ(block.GetValueCount(), 61u);
    for (size_t i = 0; i < block.GetValueCount(); ++i)
        EXPECT_EQ(block.GetValueData()[i], 0.0f) << i;
    EXPECT_EQ(block.GetHash(), ShaderPropertyBlock::EmptyHash());
    // The 7 is a marker. Setting it does not touch the hash, so the next call still takes the
    // block for an empty one and returns without writing; a second zeroing would have wiped the
    // marker out.
    block.SetFloat(FastPropertyName::GetOrCreateIndex("_WindEnabled"), 7.0f); // the hash stays empty
    SpeedTreeWindManager::ApplyWindProperties(block, true, false, nullptr, record);
    EXPECT_EQ(block.GetValueData()[0], 7.0f);
}

TEST_F(WindManagerTest, ThePlayerLoopStepsTheWindsAtTheTimeManagersTime)
{
    // The function is taken from the player loop's hook table, so the test covers the registration
    // of the hook as well as what it does.
    const PlayerLoopHookFunction step = GetPlayerLoopHooks().slots[kHookWindUpdate];
    ASSERT_NE(step, nullptr);
    // 3.5 is exact both as the time manager's double and as the wind manager's float, so the times
    // can be compared for equality.
    SetTime(3.5);
    step();
    EXPECT_EQ(Manager().GetTime(), 3.5f);
}
