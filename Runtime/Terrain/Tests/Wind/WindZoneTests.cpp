// Wind zones: the radial falloff at the edges, a zero radius, the pulse
// that differs from tree to tree, the list order as zones are disabled and
// enabled, stored modes other than 0 and 1, and the stored form.
#include <cmath>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Cache/MemoryCacher.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeBuilder.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"
#include "Runtime/Terrain/Tests/Wind/WindTestSupport.h"

namespace
{
// The pulse at time 0 for a box centred on the z = -x diagonal (phase 0):
// magnitude 0.5 times (3 x 0.333) plus 1.
constexpr float kPulseAtPhaseZero = 0.5f * ((1.0f + 1.0f + 1.0f) * 0.333f) + 1.0f;

void ExpectForce(const Vector4f& force, const Vector4f& expected)
{
    EXPECT_NEAR(force.x, expected.x, 1e-6f);
    EXPECT_NEAR(force.y, expected.y, 1e-6f);
    EXPECT_NEAR(force.z, expected.z, 1e-6f);
    EXPECT_NEAR(force.w, expected.w, 1e-6f);
}

// A stored zone of an older layout: mode and radius only.
struct StoredZoneModeAndRadius
{
    // These defaults are the values written to the stream. The names passed to Transfer must match
    // the zone's own, because the safe read pairs fields by name.
    SInt32 mode = 1;
    float radius = 3.0f;
    static const char* GetTypeString() { return "WindZone"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(mode, "m_Mode");
        transfer.Transfer(radius, "m_Radius");
    }
};

// Keeps the order of the visit, so a test can compare both which zones are listed and in what
// sequence.
std::vector<const WindZone*> ListedZones()
{
    std::vector<const WindZone*> zones;
    ForEachWindZone([&](const WindZone& zone) { zones.push_back(&zone); });
    return zones;
}
} // namespace

// The box centres all satisfy x + z = 0, which keeps the pulse at phase 0. In the second case the
// box reaches from x = 20 to 30 and spans 0 in y and z, so its nearest point is exactly 20 away
// and the force is 0. With radius 0 a plain ratio of squared distances would be 0 / 0 for the box
// around the zone, yet the result must be 0.
TEST_F(WindTest, ARadialZoneGivesTheFullPulseWhereItTouchesTheBoxAndNothingAtItsRadius)
{
    struct Case
    {
        const char* what;
        float radius;
        AABB box;
        Vector4f force;
    };
    const float p = kPulseAtPhaseZero;
    // The aim point is three quarters up the box: (0, 2, 0) for a box of half-height 4 at the origin.
    for (const Case& c : {Case{"the box holds the zone", 20.0f, AABB(Vector3f(0, 0, 0), Vector3f(1, 4, 1)),
                               Vector4f(0, p, 0, p)},
                          Case{"the box exactly at the radius", 20.0f, AABB(Vector3f(25, 0, -25), Vector3f(5, 5, 30)),
                               Vector4f(0, 0, 0, 0)},
                          Case{"radius 0, box around the zone", 0.0f, AABB(Vector3f(0, 0, 0), Vector3f(1, 4, 1)),
                               Vector4f(0, 0, 0, 0)},
                          Case{"radius 0, box away", 0.0f, AABB(Vector3f(3, 0, -3), Vector3f(1, 1, 1)),
                               Vector4f(0, 0, 0, 0)}})
    {
        SCOPED_TRACE(c.what);
        WindZone& zone = NewZone(kWindZoneRadial, Vector3f(0, 0, 0));
        zone.radius = c.radius;
        const Vector4f force = zone.ComputeForce(c.box, 0.0f);
        ExpectForce(force, c.force);
        EXPECT_FALSE(std::isnan(force.x + force.y + force.z + force.w));
        Vector3f direction;
        float strength;
        // The return value tells whether the zone reaches the box, so it has to agree with a force
        // other than zero.
        EXPECT_EQ(zone.GetDirectionAt(c.box, direction, strength), c.force.w != 0.0f);
        zone.GetGameObject()->SetActive(false);
    }
}

TEST_F(WindTest, TheFalloffScalesTheRadialPulseButNotTheDirectionStrength)
{
    WindZone& zone = NewZone(kWindZoneRadial, Vector3f(0, 0, 0));
    // Main strength 2 sets the two outputs apart: it multiplies x, y and z of the force but not w.
    zone.windMain = 2.0f;
    // Squared distance 100 of 400: falloff 0.75; aim point straight along +x.
    const AABB box(Vector3f(11, 0, -11), Vector3f(1, 0, 11));
    const Vector4f force = zone.ComputeForce(box, 0.0f);
    // The box is flat, so the aim point is its centre (11, 0, -11) and the direction is (1, 0, -1)
    // / sqrt(2). With a pulse of 1.4995 this gives 0.75 x 1.4995 x 2 / 1.4142, about 1.590, while
    // w is about 1.125.
    const float along = 0.75f * kPulseAtPhaseZero * 2.0f / std::sqrt(2.0f); // the aim point lies on the diagonal
    ExpectForce(force, Vector4f(along, 0, -along, 0.75f * kPulseAtPhaseZero));
    Vector3f direction;
    float strength;
    ASSERT_TRUE(zone.GetDirectionAt(box, direction, strength));
    // The strength is windMain itself, with neither the falloff nor the pulse applied.
    EXPECT_EQ(strength, 2.0f);
}

TEST_F(WindTest, TwoTreesUnderOneZoneSwayOutOfStep)
{
    WindZone& zone = NewZone(kWindZoneParallel, Vector3f(5, 0, 5), Quaternionf(0, 0.70710678f, 0, 0.70710678f));
    // One centre lies on the z = -x diagonal and the other does not, so their pulses have
    // different phases at the same time 12.
    const AABB near(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), far(Vector3f(7, 0, 3), Vector3f(1, 1, 1));
    const Vector4f a = zone.ComputeForce(near, 12.0f), b = zone.ComputeForce(far, 12.0f);
    EXPECT_NE(a.x, b.x);
    EXPECT_NE(a.w, b.w);
    // The zone turned a quarter about y blows along +x, wherever the tree stands.
    EXPECT_NEAR(a.z, 0.0f, 1e-6f);
    // Main and turbulence strength are both 1, so x and w carry the same pulse.
    EXPECT_NEAR(a.x / a.w, 1.0f, 1e-6f);
}

TEST_F(WindTest, DisablingAZoneTakesItOutOfEverySumAtOnceAndEnablingAppendsIt)
{
    WindZone& first = NewParallelZoneAlongZ();
    WindZone& second = NewZone(kWindZoneParallel, Vector3f(0, 0, 0), Quaternionf(0, 0.70710678f, 0, 0.70710678f));
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    EXPECT_EQ(ListedZones(), (std::vector<const WindZone*>{&first, &second}));
    const float both = SumWindZoneForces(box).w;
    first.SetEnabled(false);
    EXPECT_EQ(ListedZones(), std::vector<const WindZone*>{&second});
    // Both zones have the same settings and see the same box at the same time, so each gives half
    // of the sum in w, whatever its direction.
    EXPECT_NEAR(SumWindZoneForces(box).w, both / 2, 1e-6f);
    EXPECT_NEAR(Magnitude(Manager().SumZoneDirections(box, kWindZoneParallel) - Vector3f(1, 0, 0)), 0.0f, 1e-6f);
    first.SetEnabled(true);
    // The zone comes back at the end of the list, not in its old first place.
    EXPECT_EQ(ListedZones(), (std::vector<const WindZone*>{&second, &first}));
    // Deactivating the game object takes the zone off the list just as disabling the component
    // does.
    second.GetGameObject()->SetActive(false);
    EXPECT_EQ(ListedZones(), std::vector<const WindZone*>{&first});
    std::vector<WindZoneRecord> values;
    ASSERT_NE(GetIWindZones(), nullptr);
    GetIWindZones()->CollectWindZones(values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].forward, Vector3f(0, 0, 1));
    EXPECT_EQ(values[0].windPulseFrequency, 0.01f);
}

// The zone's own methods treat mode 2 as radial, while the manager's sums find it under neither
// the radial nor the parallel mode.
TEST_F(WindTest, AStoredModeOtherThanZeroOrOneBlowsRadiallyButIsLeftOutOfTheManagersSums)
{
    WindZone& zone = NewZone(2, Vector3f(0, 0, 0));
    // The box has no height, so the aim point is its centre (4, 0, 0) and the direction is exactly
    // +x.
    const AABB box(Vector3f(4, 0, 0), Vector3f(1, 0, 1));
    Vector3f direction;
    float strength;
    ASSERT_TRUE(zone.GetDirectionAt(box, direction, strength));
    EXPECT_EQ(direction, Vector3f(1, 0, 0));
    EXPECT_GT(zone.ComputeForce(box, 0.0f).x, 0.0f);
    EXPECT_EQ(Manager().SumZoneDirections(box, kWindZoneRadial), Vector3f(0, 0, 0));
    EXPECT_EQ(Manager().SumZoneDirections(box, kWindZoneParallel), Vector3f(0, 0, 0));
}

TEST_F(WindTest, AZoneStoresItsSixValuesAfterTheBehavioursAndKeepsDefaultsForFieldsAFileLacks)
{
    WindZone& zone = NewZone(kWindZoneRadial, Vector3f(0, 0, 0));
    zone.radius = 7.5f;
    zone.windPulseFrequency = 0.25f;
    for (bool swap : {false, true})
    {
        const std::vector<UInt8> bytes = WriteTerrainData(zone, swap);
        // Six values of 4 bytes make the last 24 bytes. What comes before them belongs to the
        // behaviour and is not compared here.
        std::vector<UInt8> tail(bytes.end() - 24, bytes.end());
        EXPECT_EQ(Hex(tail), Hex(ExpectedStream(swap).I32(1).F32(7.5f).F32(1).F32(1).F32(0.5f).F32(0.25f).bytes));
    }
    StoredZoneModeAndRadius stored;
    TypeTree tree;
    // The type tree describes the older layout, and the safe read uses it to find the two fields
    // in the bytes.
    BuildTypeTreeOf(stored, "WindZone", tree, 0);
    const std::vector<UInt8> bytes = WriteValue<false>(stored);
    WindZone& other = NewZone(kWindZoneParallel, Vector3f(0, 0, 0));
    // Neither 4 nor the parallel mode is what the read should bring. The mode must change to the
    // stored 1, while windMain, which the stream lacks, must keep the 4 the object already held.
    other.windMain = 4.0f;
    MemoryCacheReader reader(bytes);
    SafeReadTransfer transfer;
    transfer.SetupReadFrom(tree.Root(), 0, bytes.size(), 0);
    transfer.GetReader().InitRead(reader, 0, bytes.size());
    other.TransferSafeRead(transfer);
    transfer.GetReader().EndRead();
    EXPECT_EQ(other.mode, 1);
    EXPECT_EQ(other.radius, 3.0f);
    EXPECT_EQ(other.windMain, 4.0f);
    EXPECT_EQ(other.windPulseMagnitude, 0.5f);
}
