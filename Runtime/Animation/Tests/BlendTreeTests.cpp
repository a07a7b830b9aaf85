/*
 * Checks how a blend tree turns parameter values into child weights, and those into a list of
 * weighted leaves with a common duration. The fixture builds small trees, one inner node above a
 * row of leaves, in the memory of a constant builder. Some tests call the weight computation of a
 * single node directly; others set parameters and evaluate a whole tree, which also covers
 * normalisation, the end of the leaf list and playback speed. The evaluations share one workspace,
 * so weights left by an earlier node must not leak into a later one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Runtime/BlendTree.h"
#include "Runtime/Animation/Tests/AnimationTestSupport.h"
#include "Runtime/Animation/Tests/ClipCompiler/ClipCompiler.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"
#include "Runtime/Animation/Tests/StateTestSupport.h"

using namespace torvane;

namespace
{
// The values are arbitrary but must differ, since parameters are looked up by ID.
constexpr UInt32 kX = 11, kY = 12, kA = 13, kB = 14;

// Blend tree nodes laid out in the builder's memory, with two float
// parameters for the 2D kinds and two for direct children.
class BlendTreeTest : public testing::Test
{
protected:
    // Members are initialised in the order they are declared, and several need the ones above: the
    // allocator comes from the builder, the values from the parameters, and the input points to
    // both. Moving one up would use it before it is set.
    cliptest::ConstantBuilder builder;
    memory::Allocator& allocator = builder.Allocator();
    ValueArrayConstant* parameters =
        builder.Values({{kX, kFloatType}, {kY, kFloatType}, {kA, kFloatType}, {kB, kFloatType}});
    ValueArray* values = CreateValueArray(*parameters, allocator);
    BlendTreeInput input{parameters, values};
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(8, allocator);

    // The ID must be one of the four declared above, because the index found for it is used
    // without a check.
    void Set(UInt32 id, float value) { values->m_FloatValues[UInt32(FindValueIndex(parameters, id))] = value; }

    BlendTreeNodeConstant* Inner(UInt32 type, UInt32 children)
    {
        BlendTreeNodeConstant* node = builder.New<BlendTreeNodeConstant>();
        node->m_BlendType = type;
        node->m_BlendEventID = kX;
        node->m_BlendEventYID = kY;
        std::vector<UInt32> indices;
        // Children are numbered from 1 because Tree puts the root at node 0. Three children become
        // 1, 2 and 3.
        for (UInt32 i = 0; i < children; ++i)
            indices.push_back(i + 1);
        builder.Fill(node->m_ChildIndices, indices);
        return node;
    }
    BlendTreeNodeConstant* OneD(const std::vector<float>& thresholds)
    {
        BlendTreeNodeConstant* node = Inner(kBlendTreeSimple1D, UInt32(thresholds.size()));
        node->m_Blend1dData.Set(builder.New<Blend1dDataConstant>());
        builder.Fill(node->m_Blend1dData->m_ChildThresholdArray, thresholds);
        return node;
    }
    // Positions, magnitudes their lengths; pair vectors and neighbours as
    // given (empty: none).
    BlendTreeNodeConstant* TwoD(UInt32 type, const std::vector<Vector2f>& positions,
                                const std::vector<Vector2f>& pairVectors = {},
                                const std::vector<std::vector<UInt32>>& neighbours = {})
    {
        const UInt32 count = UInt32(positions.size());
        BlendTreeNodeConstant* node = Inner(type, count);
        Blend2dDataConstant* data = builder.New<Blend2dDataConstant>();
        node->m_Blend2dData.Set(data);
        builder.Fill(data->m_ChildPositionArray, positions);
        std::vector<float> magnitudes;
        for (const Vector2f& p : positions)
            magnitudes.push_back(std::sqrt(p.x * p.x + p.y * p.y));
        builder.Fill(data->m_ChildMagnitudeArray, magnitudes);
        // The pair arrays are flat tables of count x count entries, one for each ordered pair. A
        // caller that passes pair vectors must give them all, so two children need four.
        builder.Fill(data->m_ChildPairVectorArray,
                     pairVectors.empty() ? std::vector<Vector2f>(count * count) : pairVectors);
        builder.Fill(data->m_ChildPairAvgMagInvArray, std::vector<float>(count * count, 1.0f));
        data->m_ChildNeighborListArray.Resize(count, allocator);
        // A child for which no neighbour list was given gets an empty one; the list array itself
        // must have its full size first.
        for (UInt32 i = 0; i < count; ++i)
            builder.Fill(data->m_ChildNeighborListArray[i].m_NeighborArray,
                         i < neighbours.size() ? neighbours[i] : std::vector<UInt32>{});
        return node;
    }
    BlendTreeNodeConstant* Direct(bool normalized)
    {
        BlendTreeNodeConstant* node = Inner(kBlendTreeDirect, 2);
        node->m_BlendDirectData.Set(builder.New<BlendDirectDataConstant>());
        // Each direct child reads its weight from its own parameter: child 0 from kA and child 1
        // from kB.
        builder.Fill(node->m_BlendDirectData->m_ChildBlendEventIDArray, std::vector<UInt32>{kA, kB});
        node->m_BlendDirectData->m_NormalizedBlendValues = normalized;
        return node;
    }
    // A tree of `root` and one leaf per child, leaf i playing clip i.
    BlendTreeConstant* Tree(BlendTreeNodeConstant* root, float leafDuration = 1.0f)
    {
        BlendTreeConstant* tree = builder.New<BlendTreeConstant>();
        const UInt32 children = root->m_ChildIndices.size();
        // One slot more than there are children, for the root. Leaf i sits at node i + 1 and plays
        // clip i, so node and clip numbers differ by one.
        tree->m_NodeArray.Resize(children + 1, allocator);
        tree->m_NodeArray[0].Set(root);
        for (UInt32 i = 0; i < children; ++i)
        {
            BlendTreeNodeConstant* leaf = builder.New<BlendTreeNodeConstant>();
            leaf->m_ClipID = i;
            leaf->m_Duration = leafDuration;
            tree->m_NodeArray[i + 1].Set(leaf);
        }
        return tree;
    }
    std::vector<float> ChildWeights(const BlendTreeNodeConstant& node, float x, float y)
    {
        // Starting from -1 exposes a child whose weight was never written, which a start of 0
        // would hide.
        std::vector<float> weights(node.m_ChildIndices.size(), -1.0f);
        ComputeBlendTreeChildWeights(node, *workspace, weights.data(), x, y);
        return weights;
    }
    // The leaf weights by clip of an evaluation (0 for a clip without leaf).
    std::vector<float> LeafWeights(const BlendTreeOutput& output, UInt32 clips)
    {
        std::vector<float> weights(clips, 0.0f);
        // The list ends at the first clip ID of -1, or at the capacity when every slot is used.
        // `clips` must be larger than the highest clip ID in the tree.
        for (UInt32 i = 0; i < output.capacity && output.leaves[i].clipID != -1; ++i)
            weights[UInt32(output.leaves[i].clipID)] = output.leaves[i].weight;
        return weights;
    }
};

void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "child " << i;
}

TEST_F(BlendTreeTest, OneDimensionalWeightsFollowTheThresholds)
{
    struct Case
    {
        std::vector<float> thresholds;
        float x;
        std::vector<float> expected;
    };
    // At 0.25 the input is a quarter of the way from threshold 0 to 1, giving 0.75 and 0.25. Input
    // outside the range goes fully to the end child. On a doubled threshold both children get 1,
    // so node weights may add up to more than 1.
    const Case cases[] = {
        {{0, 1, 2}, 0.25f, {0.75f, 0.25f, 0}},
        {{0, 1, 2}, -3.0f, {1, 0, 0}},
        {{0, 1, 2}, 5.0f, {0, 0, 1}},
        {{-1, 0.5f, 0.5f, 3}, 0.5f, {0, 1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        ExpectWeights(ChildWeights(*OneD(c.thresholds), c.x, 0.0f), c.expected);
    }
}

TEST_F(BlendTreeTest, SimpleDirectionalSplitsBetweenTheNeighboursAndTheCentre)
{
    const std::vector<Vector2f> axes{{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    std::vector<Vector2f> withCentre{{0, 0}};
    withCentre.insert(withCentre.end(), axes.begin(), axes.end());
    const BlendTreeNodeConstant& centred = *TwoD(kBlendTreeSimpleDirectional2D, withCentre);
    ExpectWeights(ChildWeights(centred, 0, 0), {1, 0, 0, 0, 0});
    // The input lies between up and right: 0.5 of (0, 1) and 0.3 of (1, 0) make up the point, and
    // the remaining 0.2 goes to the centre.
    ExpectWeights(ChildWeights(centred, 0.3f, 0.5f), {0.2f, 0.5f, 0.3f, 0, 0});
    const BlendTreeNodeConstant& uncentred = *TwoD(kBlendTreeSimpleDirectional2D, axes);
    // With no centre child the remaining 0.2 is shared equally, 0.05 for each of the four: 0.5 +
    // 0.05 and 0.3 + 0.05 for the neighbours. At the origin the whole weight is shared that way.
    ExpectWeights(ChildWeights(uncentred, 0.3f, 0.5f), {0.55f, 0.35f, 0.05f, 0.05f});
    ExpectWeights(ChildWeights(uncentred, 0, 0), {0.25f, 0.25f, 0.25f, 0.25f});
}

TEST_F(BlendTreeTest, CollinearSimpleDirectionalNeighboursFallBackToTheNearerOne)
{
    // (0, 1) and (0, -1) span no area: the old determinant was 0.
    const BlendTreeNodeConstant& node = *TwoD(kBlendTreeSimpleDirectional2D, {{0, 1}, {0, -1}});
    ExpectWeights(ChildWeights(node, 1, 0), {0.5f, 0.5f});
    // The nearer child (0, 1) gets 0.5 and the other half is split evenly: 0.5 + 0.25 against
    // 0.25. At (1, 0) neither child is nearer and the split is equal.
    ExpectWeights(ChildWeights(node, 0.5f, 0.5f), {0.75f, 0.25f});
}

TEST_F(BlendTreeTest, FreeformDirectionalStartsFromTheAngleToTheInput)
{
    // One child along the input, one 1.5 rad away; no neighbour terms.
    const BlendTreeNodeConstant& node =
        *TwoD(kBlendTreeFreeformDirectional2D, {{1, 0}, {std::cos(1.5f), std::sin(1.5f)}});
    // A child's weight falls linearly with its angle to the input, from 1 at none to 0 at half a
    // turn. Here `away` is about 0.52, and after normalising the weights are about 0.66 and 0.34.
    const float away = 1.0f - 1.5f / 3.14159265f;
    ExpectWeights(ChildWeights(node, 1, 0), {1.0f / (1.0f + away), away / (1.0f + away)});
}

TEST_F(BlendTreeTest, CoincidentFreeformDirectionalChildrenAreSkippedAsAPair)
{
    // Two children at one place, each the other's neighbour: their pair
    // vector is zero (the old formula divided by 0).
    const BlendTreeNodeConstant& node =
        *TwoD(kBlendTreeFreeformDirectional2D, {{1, 0}, {1, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{1}, {0}});
    ExpectWeights(ChildWeights(node, 0.5f, 0.5f), {0.5f, 0.5f});
}

TEST_F(BlendTreeTest, FreeformCartesianWeightsAllZeroBecomeEqual)
{
    BlendTreeNodeConstant& node =
        *TwoD(kBlendTreeFreeformCartesian2D, {{0, 0}, {1, 0}}, {{0, 0}, {-1, 0}, {1, 0}, {0, 0}}, {{1}, {0}});
    // With a factor of 1 the weight drops by the distance covered towards the other child: 1 -
    // 0.25 and 1 - 0.75.
    ExpectWeights(ChildWeights(node, 0.25f, 0), {0.75f, 0.25f});
    // Pair terms three times too steep: both children lose all weight
    // midway (the old sum was 0 and every weight became 0/0).
    for (float& inverse : node.m_Blend2dData->m_ChildPairAvgMagInvArray)
        inverse = 3.0f;
    // Halfway, each child now gets 1 - 0.5 x 3 = -0.5, which counts as 0. With nothing left to
    // normalise, the children share equally.
    ExpectWeights(ChildWeights(node, 0.5f, 0), {0.5f, 0.5f});
}

TEST_F(BlendTreeTest, DirectWeightsAreNormalisedOnlyWhenAsked)
{
    Set(kA, 0.8f);
    Set(kB, 0.6f);
    BlendTreeOutput* output = CreateBlendTreeOutput(4, allocator);
    // No clips are passed, since only the weights are checked here.
    EvaluateBlendTree(*Tree(Direct(true)), input, *output, *workspace, nullptr);
    ExpectWeights(LeafWeights(*output, 2), {0.8f / 1.4f, 0.6f / 1.4f});
    // The same output is used again, so the second evaluation must replace what the first one
    // left. The weights keep their sum of 1.4.
    EvaluateBlendTree(*Tree(Direct(false)), input, *output, *workspace, nullptr);
    ExpectWeights(LeafWeights(*output, 2), {0.8f, 0.6f});
}

TEST_F(BlendTreeTest, DuplicateThresholdsDoNotDoubleTheLeafWeights)
{
    Set(kX, 0.5f);
    BlendTreeOutput* output = CreateBlendTreeOutput(4, allocator);
    EvaluateBlendTree(*Tree(OneD({-1, 0.5f, 0.5f, 3})), input, *output, *workspace, nullptr);
    // The node gives both middle children 1, as in the threshold test above; the evaluation scales
    // them so that the leaves add up to 1.
    ExpectWeights(LeafWeights(*output, 4), {0, 0.5f, 0.5f, 0});
}

TEST_F(BlendTreeTest, MissingParameterGivesTheChildrenNoWeight)
{
    BlendTreeNodeConstant* root = OneD({0, 1});
    // No parameter has this ID. Without a reset, the two weights of 0.5 set below would show up as
    // two leaves.
    root->m_BlendEventID = 999;
    workspace->childWeights[0] = workspace->childWeights[1] = 0.5f;  // what a previous node left
    BlendTreeOutput* output = CreateBlendTreeOutput(2, allocator);
    EvaluateBlendTree(*Tree(root), input, *output, *workspace, nullptr);
    EXPECT_EQ(output->leaves[0].clipID, -1);
    // With no leaf there is no weight to divide by, and the duration falls back to 1.
    EXPECT_FLOAT_EQ(output->duration, 1.0f);
}

class BlendTreeDurationTest : public BlendTreeTest
{
protected:
    // Must be declared before the reference below, which is bound to its table.
    animtest::TestClipTable clips;
    const AnimationClipSet& clipTable = clips.table;

    // Clip 0 lasts 2 s and clip 1 lasts 4 s; the expected durations below are worked out from
    // these.
    void SetUp() override { clips.Add({2.0f, 4.0f}); }
};

TEST_F(BlendTreeDurationTest, LeavesAndDurationFollowTheWeights)
{
    Set(kA, 0.3f);
    Set(kB, 0.2f);
    BlendTreeOutput* output = CreateBlendTreeOutput(3, allocator);
    EvaluateBlendTree(*Tree(Direct(false), 1.0f), input, *output, *workspace, &clipTable);
    // The weights add up to 0.5, not 1, so the sum of weight times length is divided by it: (0.3 x
    // 2 + 0.2 x 4) / 0.5 = 2.8.
    EXPECT_NEAR(output->duration, (0.6f + 0.8f) / 0.5f, 1e-5f);
    const BlendTreeLeaf& second = output->leaves[1];
    EXPECT_EQ(second.clipID, 1);
    EXPECT_EQ(second.leafIndex, 1);
    EXPECT_FLOAT_EQ(second.speed, 1.0f);
    // Two leaves in an output of three: the slot after the last one must carry the end mark.
    EXPECT_EQ(output->leaves[2].clipID, -1);

    Set(kA, 0.0f);
    Set(kB, -2.0f);
    EvaluateBlendTree(*Tree(Direct(false), 2.0f), input, *output, *workspace, &clipTable);
    // A negative weight counts like 0, so neither child yields a leaf. The duration is then 1,
    // whatever the leaves' own duration of 2 would give.
    EXPECT_EQ(output->leaves[0].clipID, -1);
    EXPECT_FLOAT_EQ(output->duration, 1.0f);
}

TEST_F(BlendTreeDurationTest, LeafSpeedIsTheInverseOfItsDuration)
{
    Set(kX, 1.0f);
    BlendTreeOutput* output = CreateBlendTreeOutput(2, allocator);
    EvaluateBlendTree(*Tree(OneD({0, 1}), 0.5f), input, *output, *workspace, &clipTable);
    // Clip 0 has weight 0 and is left out, so clip 1 moves to the first slot. Its leaf index stays
    // 1, the place among the tree's leaves and not in this list.
    EXPECT_EQ(output->leaves[0].clipID, 1);
    EXPECT_EQ(output->leaves[0].leafIndex, 1);
    EXPECT_FLOAT_EQ(output->leaves[0].speed, 2.0f);
    EXPECT_FLOAT_EQ(output->duration, 2.0f);  // 4 s x 0.5
}
} // namespace
