/*
 * Checks how curve values reach a HumanPose through binding numbers, and how a binding is found
 * from the hash of its name. The fixture turns (binding, value) pairs into a clip of constant
 * curves, samples it at time 0 and unpacks the sampled values, so the expected fields follow
 * directly from the numbers bound. One test passes no values at all, and the last one reads the
 * start values stored in the muscle constant instead of sampling. The tests also fix the layout of
 * the binding numbers, so a shift in one group shows up as a value in the wrong slot.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Runtime/ClipSampling.h"
#include "Runtime/Animation/Runtime/GenericBindings.h"
#include "Runtime/Animation/Tests/ClipCompiler/ConstantBuilder.h"
#include "Runtime/Foundation/Hash/CRC32.h"

using namespace torvane;
using math::float4;

namespace
{
class GenericBindingTest : public testing::Test
{
protected:
    void SetUp() override { InitializeAnimatorAttributeTable(); }

    cliptest::ConstantBuilder builder;

    // A clip of constant curves only, one per value, and a muscle constant
    // binding binding k to curve bindings[k].second.
    ClipMuscleConstant* ConstantPose(const std::vector<std::pair<int, float>>& bindingValues)
    {
        cliptest::ClipLayout layout;
        std::vector<std::pair<int, int>> bindings;
        for (const auto& [binding, value] : bindingValues)
        {
            // The index is taken before the value is appended, so it names the curve about to be
            // added: {{7, 1}, {8, 2}} gives the pairs {7, 0} and {8, 1} over the constants {1, 2}.
            bindings.push_back({binding, int(layout.constants.size())});
            layout.constants.push_back(value);
        }
        return builder.MakeMuscleConstant(builder.MakeClip(layout), bindings);
    }
    HumanPose PoseOf(const ClipMuscleConstant& muscle)
    {
        const Clip& clip = *muscle.m_Clip;
        // State and buffer come from the builder's allocator, so nothing is released here.
        ClipSamplingState* state = CreateClipSamplingState(clip, UInt32(clip.GetCurveCount()), builder.Allocator());
        ClipSampleBuffer* buffer = CreateClipSampleBuffer(clip, builder.Allocator());
        SampleClip(clip, 0.0f, *state, *buffer);
        HumanPose pose;
        HumanPoseFromValues(muscle, buffer->values, pose);
        return pose;
    }
};

const float4 kUnrotated{0, 0, 0, 1};
} // namespace

TEST_F(GenericBindingTest, BindingsAreFoundByTheHashOfTheirName)
{
    // The root translation takes 7 to 9 and its rotation 10 to 13, which puts w last at 13.
    EXPECT_EQ(FindGenericBindingIndex(CRC32OfText("RootQ.w")), 13);
    EXPECT_EQ(FindGenericBindingIndex(CRC32OfText("Spine Front-Back")), kBindingBodyMuscleFirst);
    EXPECT_EQ(FindGenericBindingIndex(CRC32OfText("LeftHand.Thumb.1 Stretched")), kBindingLeftHandFirst);
    EXPECT_EQ(FindGenericBindingIndex(CRC32OfText("RightHand.Thumb.1 Stretched")), kBindingRightHandFirst);
    EXPECT_EQ(FindGenericBindingIndex(CRC32OfText("SpineTDOF.x")), kBindingTDoFFirst);
    EXPECT_EQ(FindGenericBindingIndex(CRC32OfText("NoSuchBinding")), -1);
    // Only the second member orders the entries, and as an unsigned number: 5 sorts before
    // 0x80000000, which would be negative if signed. Equal hashes are not less, whatever the first
    // member says.
    EXPECT_TRUE(CompareGenericBindingHash({1, 5}, {0, 0x80000000u}));
    EXPECT_FALSE(CompareGenericBindingHash({0, 7}, {1, 7}));
}

TEST_F(GenericBindingTest, MissingRootAndGoalCurvesGiveTheIdentity)
{
    // The pose starts with values no default would give, so a field that was reset can be told
    // from one that was left alone.
    HumanPose pose;
    pose.m_RootX.s = float4{2, 2, 2, 2};
    pose.m_GoalArray[1].m_X.s = float4{3, 3, 3, 3};
    pose.m_GoalArray[1].m_WeightT = 0.5f;
    pose.m_LookAtWeight = float4{1, 1, 1, 1};
    pose.m_LeftHandPose.m_Grab = 0.25f;
    HumanPoseFromValues(*ConstantPose({}), nullptr, pose);
    // The root is rewritten whole, its scale going from 2 to 1, while the goals get only their
    // translation and rotation reset.
    EXPECT_EQ(pose.m_RootX.t, (float4{0, 0, 0, 0}));
    EXPECT_EQ(pose.m_RootX.q, kUnrotated);
    EXPECT_EQ(pose.m_RootX.s, (float4{1, 1, 1, 1}));
    for (const HumanGoal& goal : pose.m_GoalArray.m_Data)
    {
        EXPECT_EQ(goal.m_X.t, (float4{0, 0, 0, 0}));
        EXPECT_EQ(goal.m_X.q, kUnrotated);
    }
    // What the bindings do not name is kept.
    EXPECT_EQ(pose.m_GoalArray[1].m_X.s, (float4{3, 3, 3, 3}));
    EXPECT_EQ(pose.m_GoalArray[1].m_WeightT, 0.5f);
    EXPECT_EQ(pose.m_LookAtWeight, (float4{1, 1, 1, 1}));
    EXPECT_EQ(pose.m_LeftHandPose.m_Grab, 0.25f);
}

TEST_F(GenericBindingTest, MusclesAndTranslationsLandInTheirPoseSlots)
{
    const HumanPose only = PoseOf(*ConstantPose({{kBindingBodyMuscleFirst, 0.4f}}));
    EXPECT_FLOAT_EQ(only.m_DoFArray[0], 0.4f);
    for (int j = 1; j < kBodyMuscleCount; ++j)
        EXPECT_EQ(only.m_DoFArray[size_t(j)], 0.0f) << j;
    for (int j = 0; j < kHandMuscleCount; ++j)
        EXPECT_EQ(only.m_LeftHandPose.m_DoFArray[size_t(j)] + only.m_RightHandPose.m_DoFArray[size_t(j)], 0.0f);

    // Root, one goal, the last body muscle, a finger of each hand, and the
    // translations of the Neck (bone 2) and RightShoulder (bone 6).
    const HumanPose pose = PoseOf(*ConstantPose({{7, 1}, {8, 2}, {9, 3}, {11, 3}, {13, 4},
                                                 {kBindingGoalFirst + 14, 5}, {kBindingGoalFirst + 14 + 6, 0},
                                                 {kBindingGoalFirst + 14 + 3, 2},
                                                 {93, 0.9f}, {kBindingLeftHandFirst + 19, 0.1f},
                                                 {kBindingRightHandFirst + 2, 0.2f},
                                                 {kBindingTDoFFirst + 6, 0.5f}, {kBindingTDoFFirst + 8, 0.7f},
                                                 {154, -0.3f}}));
    EXPECT_EQ(pose.m_RootX.t, (float4{1, 2, 3, 0}));
    // Curves 11 and 13 give the raw rotation (0, 3, 0, 4) of length 5, normalized to 0.6 and 0.8.
    EXPECT_NEAR(pose.m_RootX.q.y, 0.6f, 1e-6f);
    EXPECT_NEAR(pose.m_RootX.q.w, 0.8f, 1e-6f);
    // Each goal takes seven bindings, three for translation and four for rotation, so offset 14 is
    // goal 2's t.x, 17 its q.x and 20 its q.w.
    EXPECT_EQ(pose.m_GoalArray[2].m_X.t, (float4{5, 0, 0, 0}));
    EXPECT_NEAR(pose.m_GoalArray[2].m_X.q.x, 1.0f, 1e-6f);  // w bound to a curve at 0
    EXPECT_EQ(pose.m_GoalArray[2].m_X.q.w, 0.0f);
    EXPECT_EQ(pose.m_GoalArray[3].m_X.q, kUnrotated);
    // Body muscles start at 42, so 93 is muscle 51.
    EXPECT_FLOAT_EQ(pose.m_DoFArray[51], 0.9f);
    EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[19], 0.1f);
    EXPECT_FLOAT_EQ(pose.m_RightHandPose.m_DoFArray[2], 0.2f);
    // Each bone takes three bindings: offsets 6 and 8 are x and z of bone 2. Binding 154 is offset
    // 20, z of bone 6.
    EXPECT_EQ(pose.m_TDoFArray[2], (float4{0.5f, 0, 0.7f, 0}));
    EXPECT_EQ(pose.m_TDoFArray[6], (float4{0, 0, -0.3f, 0}));
    for (size_t m : {0u, 1u, 3u, 4u, 5u})
        EXPECT_EQ(pose.m_TDoFArray[m], (float4{0, 0, 0, 0})) << m;
}

TEST_F(GenericBindingTest, RotationCurvesSamplingToZeroGiveTheIdentity)
{
    // Four zeros have no length to normalize by, so the result must be the identity and not a
    // division by zero.
    const HumanPose pose = PoseOf(*ConstantPose({{10, 0}, {11, 0}, {12, 0}, {13, 0}}));
    EXPECT_EQ(pose.m_RootX.q, kUnrotated);
}

TEST_F(GenericBindingTest, TheStartPoseReadsTheFirstValueOfEachPair)
{
    cliptest::ClipLayout layout;
    // The curves themselves hold 0, so 1.5 and 0.25 can only come from the pairs; 9 and 8 are the
    // halves that must not be read.
    layout.constants = {0, 0};
    Clip* clip = builder.MakeClip(layout);
    ClipMuscleConstant* muscle =
        builder.MakeMuscleConstant(clip, {{7, 0}, {kBindingBodyMuscleFirst + 5, 1}}, {{1.5f, 9}, {0.25f, 8}});
    HumanPose pose;
    HumanPoseFromDeltaStarts(*muscle, pose);
    EXPECT_EQ(pose.m_RootX.t.x, 1.5f);
    EXPECT_EQ(pose.m_DoFArray[5], 0.25f);
    HumanPose same;
    HumanPoseFromValuePairs(*muscle, muscle->m_ValueArrayDelta.data(), same);
    EXPECT_EQ(same.m_RootX.t.x, 1.5f);
}
