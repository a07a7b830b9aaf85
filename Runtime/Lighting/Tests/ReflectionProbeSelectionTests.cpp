// Choosing a renderer's two reflection probes and their blend: overlap
// weights, the order of candidates, anchors, the blend factor by usage and
// nesting, box projection, the default record, and which renderers use
// light probes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// Places probes around a renderer's box, lets the probe manager choose, and checks the two slots
// and the blend factor of the record it fills. Select rebuilds the manager's probe data before
// each choice, so a probe made or changed between two calls counts in the second. The checks tell
// probes apart by the centre or extents of their boxes, and a slot left at the default by its
// infinite extents. The remaining tests pass tables of input straight to the blend factor, the
// light probe rule and the candidate sort.
class ProbeSelection : public LightSceneTest
{
protected:
    // A cube probe of box `size` at `position`.
    ReflectionProbe& Probe(const Vector3f& position, const Vector3f& size, int importance = 1)
    {
        ReflectionProbe& probe = NewProbe(position);
        probe.SetBoxSize(size);
        probe.SetImportance(importance);
        return probe;
    }
    ReflectionProbeBlendRecord Select(const AABB& bounds, int usage, const Transform* anchor = nullptr)
    {
        ReflectionProbes& probes = GetReflectionProbes();
        probes.RebuildProbeData();
        ReflectionProbeBlendRecord record;
        probes.SelectProbesForRenderer(bounds, anchor, usage, record);
        return record;
    }
    // Gives a probe's own transform, so that its game object can serve as an anchor.
    static Transform& TransformOf(ReflectionProbe& probe)
    {
        return *static_cast<Transform*>(probe.GetGameObject()->QueryTransform());
    }
};

// AABB takes half extents while Probe takes full sizes. This box runs from -1 to 1 on each axis,
// the same as a probe of size (2, 2, 2) at the origin.
const AABB kUnitAtOrigin(Vector3f(0, 0, 0), Vector3f(1, 1, 1)); // volume 8

TEST_F(ProbeSelection, ABoxThatOnlyTouchesTheRendererWeighsTheMinimum)
{
    // The box covers x 1..2 and shares only the face x = 1 with the renderer. The overlap volume
    // is 0, yet the probe stays a candidate with weight 0.00001, which is then divided by the
    // renderer's volume 8.
    Probe(Vector3f(1.5f, 0, 0), Vector3f(1, 2, 2));
    const ReflectionProbeBlendRecord record = Select(kUnitAtOrigin, 2);
    EXPECT_EQ(record.slots[0].boxCenter.x, 1.5f);
    EXPECT_FLOAT_EQ(record.blendFactor, 0.00001f / 8.0f);
    // A box apart by a hair is no candidate: slot 1 stays the default's.
    Probe(Vector3f(1.501f + 0.5f, 0, 0), Vector3f(1, 2, 2));
    EXPECT_TRUE(std::isinf(Select(kUnitAtOrigin, 2).slots[1].boxExtents.x));
}

TEST_F(ProbeSelection, NearlyEqualOverlapsOrderByCentreDistance)
{
    // Both cover the renderer whole (weight 8); the second is nearer.
    Probe(Vector3f(0.5f, 0, 0), Vector3f(4, 4, 4));
    Probe(Vector3f(-0.2f, 0, 0), Vector3f(4, 4, 4));
    // And a third slightly smaller overlap, within the tolerance, farthest.
    Probe(Vector3f(1.0f + 0.0005f, 0, 0), Vector3f(4.001f, 4, 4));
    // The centres lie 0.5, 0.2 and 1.0005 from the renderer's, so the second probe comes first,
    // the first one second, and the third gets no slot.
    const ReflectionProbeBlendRecord record = Select(kUnitAtOrigin, 1);
    EXPECT_FLOAT_EQ(record.slots[0].boxCenter.x, -0.2f);
    EXPECT_FLOAT_EQ(record.slots[1].boxCenter.x, 0.5f);
    // Higher importance beats any overlap.
    Probe(Vector3f(3.0f, 0, 0), Vector3f(4.2f, 4, 4), 5);
    // This probe covers only x 0.9..1 of the renderer, a volume of 0.4 against 8 for the others,
    // and still wins with importance 5 against 1.
    EXPECT_FLOAT_EQ(Select(kUnitAtOrigin, 1).slots[0].boxCenter.x, 3.0f);
}

TEST_F(ProbeSelection, AnAnchorCarryingAProbeUsesExactlyIt)
{
    // A strong rival: it covers the renderer whole and has importance 9, while the anchored probe
    // does not reach the renderer at all.
    Probe(Vector3f(0, 0, 0), Vector3f(10, 10, 10), 9);
    ReflectionProbe& anchored = Probe(Vector3f(50, 0, 0), Vector3f(2, 2, 2));
    for (int usage : {1, 2, 3})
    {
        const ReflectionProbeBlendRecord record = Select(kUnitAtOrigin, usage, &TransformOf(anchored));
        EXPECT_EQ(record.slots[0].boxCenter.x, 50.0f) << usage;
        EXPECT_EQ(record.blendFactor, 1.0f) << usage;
        EXPECT_TRUE(std::isinf(record.slots[1].boxExtents.x)) << "the default's slot 1";
    }
}

TEST_F(ProbeSelection, AnAnchorWithoutAProbeMovesTheReferenceBox)
{
    Probe(Vector3f(20, 0, 0), Vector3f(2, 2, 2));
    ReflectionProbe& elsewhere = Probe(Vector3f(20, 0, 0), Vector3f(2, 2, 2));
    elsewhere.SetType(kReflectionProbeCard); // not a cube: the anchor is only a point
    // The renderer's box ends at x = 1 and the cube probe's starts at 19, so that probe can be
    // found only if the reference box has moved to the anchor.
    const ReflectionProbeBlendRecord record = Select(kUnitAtOrigin, 1, &TransformOf(elsewhere));
    EXPECT_EQ(record.slots[0].boxCenter.x, 20.0f);
}

// A terrain's bounds, where the terrain manager knows the anchor's object.
class OneTerrain : public ITerrainManager
{
public:
    bool GetTerrainBounds(Kyvex::GameObject& gameObject, AABB& bounds) override
    {
        // For any other object the answer is false and `bounds` is left unwritten.
        if (gameObject.GetInstanceID() != terrainObject)
            return false;
        bounds = AABB(Vector3f(-30, 0, 0), Vector3f(1, 1, 1));
        return true;
    }
    int terrainObject = 0;
};

TEST_F(ProbeSelection, AnAnchorOnATerrainTakesTheTerrainsBounds)
{
    Probe(Vector3f(-30, 0, 0), Vector3f(2, 2, 2));
    ReflectionProbe& carrier = Probe(Vector3f(100, 0, 0), Vector3f(1, 1, 1));
    // As a card it is not used as the anchor's own probe, so the anchor's terrain is what decides.
    carrier.SetType(kReflectionProbeCard);
    OneTerrain terrains;
    terrains.terrainObject = carrier.GetGameObject()->GetInstanceID();
    // The manager holds a pointer to a local object, so it is reset right after the selection,
    // before `terrains` goes out of scope.
    SetITerrainManager(&terrains);
    const ReflectionProbeBlendRecord record = Select(kUnitAtOrigin, 2, &TransformOf(carrier));
    SetITerrainManager(nullptr);
    EXPECT_EQ(record.slots[0].boxCenter.x, -30.0f);
    // The terrain's box is x -31..-29, exactly the probe's, so the cover is full and even usage 2
    // leaves nothing to the default.
    EXPECT_FLOAT_EQ(record.blendFactor, 1.0f);
}

TEST_F(ProbeSelection, HalfCoverBlendsTowardTheDefaultOnlyWithUsage2)
{
    Probe(Vector3f(1, 0, 0), Vector3f(2, 2, 2)); // covers x 0..1: half
    // The overlap is 1 * 2 * 2 = 4 of the volume 8, hence 0.5. With usages 1 and 3 a lone probe
    // gets the full factor whatever it covers.
    EXPECT_FLOAT_EQ(Select(kUnitAtOrigin, 2).blendFactor, 0.5f);
    EXPECT_FLOAT_EQ(Select(kUnitAtOrigin, 1).blendFactor, 1.0f);
    EXPECT_FLOAT_EQ(Select(kUnitAtOrigin, 3).blendFactor, 1.0f);
}

TEST_F(ProbeSelection, BlendFactorByImportanceAndNesting)
{
    const AABB reference(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); // V = 1
    // Covers x -0.25..0.75, which leaves 0.75 of the reference box inside it. It lies within
    // `large`, but neither it nor `beside` contains the other.
    const AABB small(Vector3f(0.25f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB large(Vector3f(0, 0, 0), Vector3f(5, 5, 5));
    const AABB beside(Vector3f(0.6f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    struct Case
    {
        int i0;
        AABB b0;
        float w0;
        // -1 stands for no second probe; the weight is then 0 and the box empty.
        int i1;
        AABB b1;
        float w1;
        int usage;
        float expected;
    };
    // The weights are given and not measured from the boxes, which serve here to decide nesting:
    // `beside` would overlap 0.4, but its row says 0.25. In the second row the more important
    // probe covers 0.75 of V = 1, so the first keeps 1 - 0.75 = 0.25.
    const Case cases[] = {
        {2, small, 0.75f, 1, large, 1.0f, 1, 0.75f},   // more important first: w0 / V
        {1, large, 1.0f, 2, small, 0.75f, 1, 0.25f},   // more important second: 1 - w1 / V
        {1, small, 0.75f, 1, large, 1.0f, 1, 0.75f},   // nested first: w0 / V
        {1, large, 1.0f, 1, small, 0.75f, 1, 0.25f},   // enclosing first: 1 - w1 / V
        {1, small, 0.75f, 1, beside, 0.25f, 1, 0.75f}, // neither: w0 / (w0 + w1)
        {1, small, 0.75f, -1, AABB::zero, 0.0f, 2, 0.75f},
        {1, large, 3.0f, -1, AABB::zero, 0.0f, 2, 1.0f}, // clamped
        {1, small, 0.75f, -1, AABB::zero, 0.0f, 1, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ReflectionProbes::CalculateBlendFactor(c.i0, c.b0, c.w0, c.i1, c.b1, c.w1, reference, c.usage),
                        c.expected)
            << c.i0 << " " << c.w0 << " " << c.i1 << " " << c.w1;
}

TEST_F(ProbeSelection, TheEnclosingProbeFirstGivesOneMinusTheNestedWeight)
{
    Probe(Vector3f(0, 0, 0), Vector3f(10, 10, 10));          // weight 8
    Probe(Vector3f(0.5f, 0, 0), Vector3f(1, 2, 2));          // inside it, weight 4
    const ReflectionProbeBlendRecord record = Select(kUnitAtOrigin, 1);
    // Importance is equal, so the larger overlap takes slot 0; half extents of 5 identify the
    // enclosing probe.
    EXPECT_EQ(record.slots[0].boxExtents.x, 5.0f);
    EXPECT_FLOAT_EQ(record.blendFactor, 1.0f - 4.0f / 8.0f);
}

TEST_F(ProbeSelection, BoxProjectionGrowsTheSlotsBoxToTheRenderer)
{
    // Its box is x 0..2 and the renderer's is -1..1, so together they span -1..2. On y both are
    // -1..1, so that extent stays 1.
    ReflectionProbe& projected = Probe(Vector3f(1, 0, 0), Vector3f(2, 2, 2), 2);
    projected.SetBoxProjection(true);
    Probe(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const ReflectionProbeBlendRecord record = Select(kUnitAtOrigin, 1);
    EXPECT_EQ(record.slots[0].boxProjection, 1.0f);
    EXPECT_FLOAT_EQ(record.slots[0].boxCenter.x, 0.5f); // x -1..2
    EXPECT_FLOAT_EQ(record.slots[0].boxExtents.x, 1.5f);
    EXPECT_FLOAT_EQ(record.slots[0].boxExtents.y, 1.0f);
    EXPECT_EQ(record.slots[1].boxProjection, 0.0f);
    EXPECT_FLOAT_EQ(record.slots[1].boxExtents.x, 0.5f); // the probe's own box
}

TEST_F(ProbeSelection, WithoutProbesRenderersGetTheDefaultRecord)
{
    BoxRenderer renderer(kUnitAtOrigin);
    ReflectionProbes& probes = GetReflectionProbes();
    probes.RebuildProbeData();
    ReflectionProbeBlendRecord defaults = probes.GetDefaultBlendRecord();
    EXPECT_EQ(defaults.blendFactor, 0.0f);
    EXPECT_TRUE(std::isinf(defaults.slots[0].boxExtents.z));
    // Usage 0 gets factor 0; the other usages get 1 even though both slots hold the default.
    for (const auto& [usage, factor] : {std::pair{0, 0.0f}, {1, 1.0f}, {2, 1.0f}, {3, 1.0f}})
    {
        renderer.SetReflectionProbeUsage(usage);
        ReflectionProbeBlendRecord record;
        // A value no selection gives, so a record that was left unwritten would show.
        record.blendFactor = -7.0f;
        GetReflectionProbeBlend(renderer, kUnitAtOrigin, defaults, record);
        EXPECT_EQ(record.blendFactor, factor) << usage;
        EXPECT_TRUE(std::isinf(record.slots[1].boxExtents.x)) << usage;
    }
}

TEST_F(ProbeSelection, ALightmappedRendererNeverUsesLightProbes)
{
    BoxRenderer renderer;
    struct Case
    {
        int usage, staticIndex, dynamicIndex;
        bool blending;
        uint32_t single;
        bool expected;
    };
    // For the static index both -1 and 0xFFFE count as no lightmap, while a dynamic index of 0 is
    // a real one. Without a lightmap, usage 1 passes in the row with blending and fails in the one
    // without, usage 2 passes with `single` 1 and fails with 2, and usage 0 fails.
    const Case cases[] = {
        {1, -1, -1, true, 0, true},      {1, 0xFFFE, -1, true, 0, true}, {1, 3, -1, true, 1, false},
        {1, -1, 0, true, 1, false},      {1, -1, -1, false, 1, false},  {2, -1, -1, false, 1, true},
        {2, -1, -1, true, 2, false},     {2, 7, -1, false, 1, false},   {0, -1, -1, true, 1, false},
    };
    for (const Case& c : cases)
    {
        renderer.SetLightProbeUsage(c.usage);
        // The renderer is shared by all rows, so both indices are set every time; a 3 left from an
        // earlier row would change the later ones.
        renderer.SetLightmapIndex(c.staticIndex, kStaticLightmap);
        renderer.SetLightmapIndex(c.dynamicIndex, kDynamicLightmap);
        EXPECT_EQ(RendererUsesLightProbes(renderer, c.blending, c.single), c.expected)
            << c.usage << " " << c.staticIndex << " " << c.dynamicIndex;
    }
}

// Tied and NaN weights: the sort stays inside the array and keeps every
// candidate; NaN weights go last among equals of importance.
TEST(ReflectionProbeCandidates, TiedAndNaNWeightsSortWithinTheArray)
{
    // NaN compares false with everything, so a comparison by `<` alone gives no consistent order,
    // and std::sort may then leave the array.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<ReflectionProbeCandidate> candidates;
    for (int i = 0; i < 64; ++i)
    {
        // A third of the weights are NaN, a third exactly 1, and the rest close to 1: i = 5 gives
        // 1.000001, i = 14 about 1.002. Near ties like these need not be transitive under a
        // tolerance.
        const float weight = i % 3 == 0 ? nan : (i % 3 == 1 ? 1.0f : 1.000001f * (1 + (i % 5) * 0.0005f));
        // Importance alternates between 0 and 1, and every seventh distance is NaN as well.
        candidates.push_back({i, weight, i % 2, i % 7 == 0 ? nan : float(i % 4)});
    }
    SortReflectionProbeCandidates(candidates.data(), candidates.size());
    std::vector<int> indices;
    for (const ReflectionProbeCandidate& c : candidates)
        indices.push_back(c.index);
    // Once sorted, the indices must read 0 to 63, which fails if a candidate was lost or copied
    // over another.
    std::sort(indices.begin(), indices.end());
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(indices[i], i);
    for (size_t i = 1; i < candidates.size(); ++i)
        EXPECT_GE(candidates[i - 1].importance, candidates[i].importance);
    const auto firstNaN = std::find_if(candidates.begin(), candidates.end(),
                                       [](const ReflectionProbeCandidate& c) { return std::isnan(c.weight); });
    ASSERT_NE(firstNaN, candidates.end());
    // Importance 1 sorts before 0 and has NaN weights of its own, such as i = 3, so the first NaN
    // has to be in that group.
    EXPECT_EQ(firstNaN->importance, 1);
    // From the first NaN to the end of its group no ordinary weight may follow.
    for (auto it = firstNaN; it != candidates.end() && it->importance == 1; ++it)
        EXPECT_TRUE(std::isnan(it->weight));
}
} // namespace
