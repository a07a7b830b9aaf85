// Human pose blending: accumulation, layers, composition and difference,
// weighting and mirroring.
#include <gtest/gtest.h>

#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Tests/HumanoidTestSupport.h"

namespace human_pose_blend_tests
{
using namespace torvane;
using humanoidtest::AxisAngle;
using humanoidtest::ExpectNear3;
using humanoidtest::ExpectSameRotation;
using math::float4;
using math::xform;

namespace
{
// Sets translation and rotation and leaves the scale at the default of xform. The w of the
// translation is 0.
xform Transform(float x, float y, float z, const float4& q)
{
    xform result;
    result.t = {x, y, z, 0};
    result.q = q;
    return result;
}

// Every part different: transforms, muscles, fingers and translations.
HumanPose SamplePose(float seed)
{
    HumanPose pose;
    pose.m_RootX = Transform(seed, 2 * seed, -seed, AxisAngle({1, 2, 3, 0}, seed));
    for (size_t g = 0; g < 4; ++g)
    {
        pose.m_GoalArray[g].m_X =
            Transform(float(g) + seed, seed, 1, AxisAngle({0, 1, float(g), 0}, seed + 0.1f * float(g)));
        // The weights are 0, 0.25, 0.5 and 0.75, all different, so a weight that moves to another
        // goal shows up in the comparisons.
        pose.m_GoalArray[g].m_WeightT = 0.25f * float(g);
    }
    for (size_t m = 0; m < 52; ++m)
        pose.m_DoFArray[m] = seed * float(m) / 52.0f;
    for (size_t m = 0; m < 20; ++m)
    {
        // Left and right fingers differ in sign and size, for example 0.03 x seed against -0.06 x
        // seed for finger muscle 3, so mixing up the hands cannot go unnoticed.
        pose.m_LeftHandPose.m_DoFArray[m] = seed * 0.01f * float(m);
        pose.m_RightHandPose.m_DoFArray[m] = -seed * 0.02f * float(m);
    }
    for (size_t m = 0; m < 7; ++m)
        pose.m_TDoFArray[m] = {seed * float(m), seed, -seed, 0};
    return pose;
}

// Compares transforms, muscles, fingers and translations within small tolerances. Goal weights,
// look-at fields and scales are not compared, so a test that cares about them needs its own check.
void ExpectSamePose(const HumanPose& actual, const HumanPose& expected)
{
    auto transform = [](const xform& a, const xform& b)
    {
        ExpectNear3(a.t, b.t, 1e-5f);
        ExpectSameRotation(a.q, b.q);
    };
    transform(actual.m_RootX, expected.m_RootX);
    for (size_t g = 0; g < 4; ++g)
        transform(actual.m_GoalArray[g].m_X, expected.m_GoalArray[g].m_X);
    for (size_t m = 0; m < 52; ++m)
        EXPECT_NEAR(actual.m_DoFArray[m], expected.m_DoFArray[m], 1e-6f) << "muscle " << m;
    for (size_t m = 0; m < 20; ++m)
    {
        EXPECT_NEAR(actual.m_LeftHandPose.m_DoFArray[m], expected.m_LeftHandPose.m_DoFArray[m], 1e-6f);
        EXPECT_NEAR(actual.m_RightHandPose.m_DoFArray[m], expected.m_RightHandPose.m_DoFArray[m], 1e-6f);
    }
    for (size_t m = 0; m < 7; ++m)
        ExpectNear3(actual.m_TDoFArray[m], expected.m_TDoFArray[m], 1e-6f);
}
} // namespace

TEST(HumanPoseBlendTest, AnAccumulationGivesTheMissingWeightToTheIdentity)
{
    const HumanPose pose = SamplePose(0.8f);
    for (float total : {0.6f, 1.5f})
    {
        // The sum has to be cleared before the first accumulation and finished after the last. The
        // total is handed in separately from the 0.6 accumulated, which lets the loop try a total
        // below 1 and one above it.
        HumanPose sum;
        ClearHumanPose(sum);
        AccumulateHumanPose(sum, pose, 0.6f);
        FinishHumanPoseBlend(sum, total);
        // A total of 0.6 leaves 0.4 for the identity rotation. A total of 1.5 leaves nothing, and
        // normalizing then gives back the rotation of the pose itself.
        const float missing = total < 1.0f ? 1.0f - total : 0.0f;
        ExpectSameRotation(sum.m_RootX.q, math::QuatNormalize(pose.m_RootX.q * 0.6f + float4{0, 0, 0, missing}));
        // Translations and muscles are not divided by the total: the root x of 0.8 becomes 0.48
        // for both totals.
        ExpectNear3(sum.m_RootX.t, pose.m_RootX.t * 0.6f);
        EXPECT_FLOAT_EQ(sum.m_DoFArray[10], 0.6f * pose.m_DoFArray[10]);
        EXPECT_EQ(sum.m_GoalArray[3].m_WeightT, 0.0f) << "weights are never blended";
    }
    // Nothing accumulated and a full total: the identity, not a NaN.
    HumanPose empty;
    ClearHumanPose(empty);
    FinishHumanPoseBlend(empty, 1.0f);
    EXPECT_EQ(empty.m_RootX.q, math::QuatIdentity());
}

TEST(HumanPoseBlendTest, LayersBlendOnlyTheMaskedParts)
{
    const HumanPose base = SamplePose(0.3f);
    const HumanPose layer = SamplePose(-0.7f);
    // Root, muscle 0 ("Spine Front-Back"), goal 1 and the left hand.
    HumanPoseMask mask{0, 0, 0};
    // A bit below 32 goes into word0 and a higher one into word1 at bit % 32, so bit 33 would set
    // 1 << 1 in word1. With two words handled, this works for bits below 64.
    for (int bit : {kHumanPoseMaskRootBit, kHumanPoseMaskFirstMuscleBit, kHumanPoseMaskFirstGoalBit + 1,
                    kHumanPoseMaskLeftHandBit})
        (bit < 32 ? mask.word0 : mask.word1) |= 1u << (bit % 32);

    HumanPose pose = base;
    BlendHumanPoseLayer(pose, layer, mask, 0.0f);
    ExpectSamePose(pose, base);
    BlendHumanPoseLayer(pose, layer, mask, 1.0f);
    // At weight 1 the comparison is exact, so the masked parts have to equal the layer without any
    // rounding left over from the blend.
    EXPECT_EQ(pose.m_RootX, layer.m_RootX);
    EXPECT_EQ(pose.m_DoFArray[0], layer.m_DoFArray[0]);
    EXPECT_EQ(pose.m_DoFArray[1], base.m_DoFArray[1]);
    EXPECT_EQ(pose.m_GoalArray[1].m_X, layer.m_GoalArray[1].m_X);
    EXPECT_EQ(pose.m_GoalArray[0].m_X, base.m_GoalArray[0].m_X);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[4], layer.m_LeftHandPose.m_DoFArray[4]);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[4], base.m_RightHandPose.m_DoFArray[4]);

    // The layer functions change the pose in place, so it starts again from the base before each
    // new weight or mode.
    pose = base;
    BlendHumanPoseLayer(pose, layer, mask, 0.25f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[0], 0.75f * base.m_DoFArray[0] + 0.25f * layer.m_DoFArray[0]);
    // For x this is 0.3 + (-0.7 - 0.3) x 0.25 = 0.05.
    ExpectNear3(pose.m_RootX.t, base.m_RootX.t + (layer.m_RootX.t - base.m_RootX.t) * 0.25f);

    pose = base;
    AddHumanPoseLayer(pose, layer, mask, 0.5f);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[0], base.m_DoFArray[0] + 0.5f * layer.m_DoFArray[0]);
    // An additive layer comes on top of the base instead of replacing part of it. The weighted
    // layer rotation is the right-hand factor, so it acts in the frame of the base rotation;
    // swapping the factors would give another result.
    ExpectSameRotation(pose.m_RootX.q, math::QuatMul(base.m_RootX.q, math::QuatWeight(layer.m_RootX.q, 0.5f)));
    EXPECT_EQ(pose.m_DoFArray[1], base.m_DoFArray[1]);

    // A mask keeping only goal 1 resets the other goals and the root.
    pose = base;
    MaskHumanPose(pose, HumanPoseMask{0, 1u << (kHumanPoseMaskFirstGoalBit + 1 - 32), 0});
    EXPECT_EQ(pose.m_GoalArray[1].m_X, base.m_GoalArray[1].m_X);
    for (size_t g : {0, 2, 3})
        EXPECT_EQ(pose.m_GoalArray[g].m_X, xform());
    EXPECT_EQ(pose.m_RootX, xform());
    // Muscle 5 of the base is 0.3 x 5 / 52, about 0.029, so a 0 here can only come from the mask.
    EXPECT_EQ(pose.m_DoFArray[5], 0.0f);
}

TEST(HumanPoseBlendTest, DifferencesComposeBackAndMirroringTwiceRestores)
{
    const HumanPose a = SamplePose(0.9f);
    const HumanPose b = SamplePose(-0.4f);
    HumanPose difference;
    // The difference is what leads from b to a, so it has to be added with b as the first operand.
    // Rotations do not commute, and the order of the operands matters in both calls.
    SubtractHumanPose(difference, a, b);
    HumanPose sum;
    AddHumanPose(sum, b, difference);
    ExpectSamePose(sum, a);

    HumanPose zero;
    SubtractHumanPose(zero, a, a);
    EXPECT_NEAR(zero.m_RootX.t.x, 0.0f, 1e-6f);
    ExpectSameRotation(zero.m_RootX.q, math::QuatIdentity());
    EXPECT_EQ(zero.m_DoFArray[30], 0.0f);

    HumanPose weighted;
    WeightHumanPose(weighted, a, 0.5f);
    ExpectSameRotation(weighted.m_RootX.q, math::QuatWeight(a.m_RootX.q, 0.5f));
    EXPECT_FLOAT_EQ(weighted.m_DoFArray[20], 0.5f * a.m_DoFArray[20]);

    HumanPose mirrored = a;
    MirrorHumanPose(mirrored);
    // Muscle 1 changes its sign, while the side muscles checked next trade places and keep theirs:
    // 18 takes the value of 26, and 43 that of 34.
    EXPECT_FLOAT_EQ(mirrored.m_DoFArray[1], -a.m_DoFArray[1]);
    EXPECT_FLOAT_EQ(mirrored.m_DoFArray[18], a.m_DoFArray[26]);
    EXPECT_FLOAT_EQ(mirrored.m_DoFArray[43], a.m_DoFArray[34]);
    // Goals 0 and 1 trade places and x is negated: goal 1 has x = 1 + 0.9 = 1.9, so goal 0 ends at
    // -1.9.
    EXPECT_FLOAT_EQ(mirrored.m_GoalArray[0].m_X.t.x, -a.m_GoalArray[1].m_X.t.x);
    EXPECT_EQ(mirrored.m_GoalArray[0].m_WeightT, a.m_GoalArray[0].m_WeightT) << "weights stay with their goal";
    EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[3], a.m_RightHandPose.m_DoFArray[3]);
    EXPECT_FLOAT_EQ(mirrored.m_TDoFArray[3].x, -a.m_TDoFArray[4].x);
    // A mirror that did nothing would also pass this round trip, which is why the single mirroring
    // is checked first.
    MirrorHumanPose(mirrored);
    ExpectSamePose(mirrored, a);
}
} // namespace human_pose_blend_tests
