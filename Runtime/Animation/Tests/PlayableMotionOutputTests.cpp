/*
 * Checks the arithmetic on motion outputs: weighted accumulation, blending, selective copying, and
 * conversion between velocities and a frame's delta. Accumulation has a fixed order: clear the
 * sum, add each input with its weight, then normalise once with the total of those weights. Each
 * of these operations also takes a root motion flag, a human flag and a body mask, which together
 * decide the groups of fields it touches. Most tests build their inputs with one helper and
 * compare the result with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Runtime/PlayableMotionOutput.h"
#include "Runtime/Animation/Tests/HumanoidTestSupport.h"

namespace playable_motion_output_tests
{
using namespace torvane;
using humanoidtest::AxisAngle;
using humanoidtest::ExpectNear3;
using humanoidtest::ExpectSameRotation;
using math::float4;
using math::xform;

namespace
{
const float4 kUp{0, 1, 0, 0};

// Starts from the initialised state, so a field not set here keeps its default. The one transform
// goes to both motionX and previousLeftFootX, and the one bake value to both weights, which lets a
// test check fields of different groups against the same expected number.
PlayableMotionOutput MotionWith(const float4& t, const float4& q, float bake, const float (&feet)[4])
{
    PlayableMotionOutput output;
    InitPlayableMotionOutput(output);
    output.linearVelocity = t;
    output.motionX = xform{t, q, float4{1, 1, 1, 1}};
    output.previousLeftFootX = output.motionX;
    output.verticalBakeWeight = bake;
    output.horizontalMotionWeight = bake;
    std::copy_n(feet, 4, output.footSpeeds);
    return output;
}
} // namespace

TEST(PlayableMotionOutputTest, AccumulatedInputsAreNormalisedWithTheMissingWeightAsIdentity)
{
    const float4 qa = AxisAngle(kUp, 0.4f);
    const float4 qb = AxisAngle(kUp, 1.2f);
    const float4 ta{1, 2, 3, 0};
    const float4 tb{-2, 0.5f, 4, 0};
    // The second rotation once as it is and once negated: the same result.
    for (float sign : {1.0f, -1.0f})
    {
        PlayableMotionOutput sum;
        // deltaTime and previousMotionX are set before the clear because they must survive it and
        // all the later steps; the last two checks of the loop read them back.
        sum.deltaTime = 0.7f;
        sum.previousMotionX.t = float4{5, 5, 5, 0};
        ClearPlayableMotionOutputForBlend(sum);
        const PlayableMotionOutput a = MotionWith(ta, qa, 0.2f, {0.1f, 0.9f, 0.3f, 0.0f});
        const PlayableMotionOutput b = MotionWith(tb, qb * sign, 0.6f, {0.4f, 0.2f, 0.5f, 0.1f});
        AccumulatePlayableMotionOutput(sum, a, true, true, FullHumanPoseMask(), 0.3f);
        AccumulatePlayableMotionOutput(sum, b, true, true, FullHumanPoseMask(), 0.5f);
        // The last argument is the sum of the weights accumulated above, 0.3 + 0.5.
        NormalizePlayableMotionOutput(sum, true, true, FullHumanPoseMask(), 0.8f);

        // Translations are not divided by the total: the missing 0.2 counts as no movement, so x
        // is 1 * 0.3 - 2 * 0.5 = -0.7.
        const float4 translation = ta * 0.3f + tb * 0.5f;
        ExpectNear3(sum.motionX.t, translation);
        ExpectNear3(sum.linearVelocity, translation);
        ExpectNear3(sum.previousLeftFootX.t, translation);
        // The missing 0.2 joins as the identity quaternion before normalising. qb enters with its
        // positive sign in both passes, so accumulation has to bring a negated input onto the same
        // side first.
        const float4 rotation = math::QuatNormalize(qa * 0.3f + qb * 0.5f + float4{0, 0, 0, 0.2f});
        ExpectSameRotation(sum.motionX.q, rotation, 1e-5f);
        ExpectSameRotation(sum.previousLeftFootX.q, rotation, 1e-5f);
        // Unlike translations, these weights are divided by the total: (0.06 + 0.30) / 0.8 = 0.45.
        EXPECT_NEAR(sum.verticalBakeWeight, (0.3f * 0.2f + 0.5f * 0.6f) / 0.8f, 1e-6f);
        EXPECT_NEAR(sum.horizontalMotionWeight, (0.3f * 0.2f + 0.5f * 0.6f) / 0.8f, 1e-6f);
        EXPECT_EQ(sum.motionX.s, (float4{1, 1, 1, 1}));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sum.footSpeeds[i], std::max(a.footSpeeds[i], b.footSpeeds[i]));
        EXPECT_EQ(sum.deltaTime, 0.7f);
        EXPECT_EQ(sum.previousMotionX.t.x, 5.0f);
    }
}

TEST(PlayableMotionOutputTest, AnEmptyAccumulationNormalisesToTheIdentity)
{
    PlayableMotionOutput sum;
    ClearPlayableMotionOutputForBlend(sum);
    NormalizePlayableMotionOutput(sum, true, true, FullHumanPoseMask(), 0.0f);
    EXPECT_EQ(sum.motionX.q, (float4{0, 0, 0, 1}));
    // All weights 0 with inputs: the identity remainder alone, no division.
    const PlayableMotionOutput input = MotionWith(float4{1, 0, 0, 0}, AxisAngle(kUp, 1.0f), 0.5f, {0, 0, 0, 0});
    ClearPlayableMotionOutputForBlend(sum);
    AccumulatePlayableMotionOutput(sum, input, true, true, FullHumanPoseMask(), 0.0f);
    NormalizePlayableMotionOutput(sum, true, true, FullHumanPoseMask(), 0.0f);
    EXPECT_EQ(sum.motionX.q, (float4{0, 0, 0, 1}));
    // The input carries 0.5, so 0 here shows that its weight of 0 kept it out and that no 0 / 0
    // got in.
    EXPECT_EQ(sum.verticalBakeWeight, 0.0f);
}

TEST(PlayableMotionOutputTest, BlendMovesTowardTheSourceAndCopiesFromWeightOne)
{
    PlayableMotionOutput destination = MotionWith(float4{0, 0, 0, 0}, AxisAngle(kUp, 0.0f), 0.2692f,
                                                  {0.127f, 0.4337f, 0.8157f, 0.9006f});
    const PlayableMotionOutput source = MotionWith(float4{4, 0, 0, 0}, -AxisAngle(kUp, 1.0f), 0.0132f,
                                                   {0.8443f, 0.1813f, 0.454f, 0.7393f});
    PlayableMotionOutput blended = destination;
    BlendPlayableMotionOutput(blended, source, true, true, FullHumanPoseMask(), 0.25f);
    // 0.2692 * 0.75 + 0.0132 * 0.25 = 0.2052.
    EXPECT_NEAR(blended.verticalBakeWeight, 0.2052f, 1e-4f);
    // Foot speeds take the larger of the two sides whatever the weight: only the first source
    // speed, 0.8443 against 0.127, wins.
    const float expectedFeet[4] = {0.8443f, 0.4337f, 0.8157f, 0.9006f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(blended.footSpeeds[i], expectedFeet[i]);
    ExpectNear3(blended.motionX.t, float4{1, 0, 0, 0});
    ExpectSameRotation(blended.motionX.q,
                       math::QuatNormalize(float4{0, 0, 0, 1} * 0.75f + AxisAngle(kUp, 1.0f) * 0.25f), 1e-5f);

    // A weight of 1.5 does not extrapolate. The source replaces the destination, foot speeds
    // included, so the second becomes 0.1813 although the destination held the larger 0.4337.
    BlendPlayableMotionOutput(destination, source, true, true, FullHumanPoseMask(), 1.5f);
    EXPECT_EQ(destination.motionX, source.motionX);
    EXPECT_EQ(destination.verticalBakeWeight, source.verticalBakeWeight);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(destination.footSpeeds[i], source.footSpeeds[i]);
}

// The velocity comes with root motion, or with human when the mask has its root bit. motionX needs
// the root motion flag, the previous foot needs human and the mask, and the horizontal weight and
// foot speeds follow human alone, even with an empty mask.
TEST(PlayableMotionOutputTest, TheFlagsAndTheMaskSelectTheGroups)
{
    const PlayableMotionOutput source = MotionWith(float4{1, 2, 3, 0}, AxisAngle(kUp, 1.0f), 0.5f, {1, 2, 3, 4});
    struct Case
    {
        bool rootMotion, human;
        HumanPoseMask mask;
        bool velocity, motion, previousFeet, humanTail;
    };
    const HumanPoseMask rootOnly{1u, 0u, 0u};
    for (const Case& c : {Case{true, false, FullHumanPoseMask(), true, true, false, false},
                          Case{false, true, rootOnly, true, false, false, true},
                          Case{false, true, HumanPoseMask{}, false, false, false, true},
                          Case{false, true, FullHumanPoseMask(), true, false, true, true}})
    {
        PlayableMotionOutput destination;
        InitPlayableMotionOutput(destination);
        CopyPlayableMotionOutput(destination, source, c.rootMotion, c.human, c.mask);
        // Comparing the equality with a flag checks both directions: a selected field must arrive,
        // and an unselected one must keep its initial value, which differs from the source's.
        EXPECT_EQ(destination.linearVelocity == source.linearVelocity, c.velocity);
        EXPECT_EQ(destination.motionX == source.motionX, c.motion);
        EXPECT_EQ(destination.previousLeftFootX == source.previousLeftFootX, c.previousFeet);
        EXPECT_EQ(destination.horizontalMotionWeight == source.horizontalMotionWeight, c.humanTail);
        EXPECT_EQ(destination.footSpeeds[3] == source.footSpeeds[3], c.humanTail);
    }
}

TEST(PlayableMotionOutputTest, VelocitiesConvertToAndFromADelta)
{
    PlayableMotionOutput output;
    InitPlayableMotionOutput(output);
    output.deltaTime = 0.1f;
    SetAngularVelocityFromDelta(output, AxisAngle(kUp, 1.0f));
    // One radian in 0.1 s is 10 rad/s; the conversion is approximate and gives 9.993, as dividing
    // by 0.1 makes its small angle error ten times larger.
    ExpectNear3(output.angularVelocity, float4{0, 9.993f, 0, 0}, 2e-3f);
    ExpectSameRotation(MotionDeltaRotation(output), AxisAngle(kUp, 1.0f), 2e-3f);

    SetVelocitiesFromDelta(output, xform{float4{0.2f, 0, -0.1f, 0}, AxisAngle(float4{1, 0, 1, 0}, 0.3f), {}});
    ExpectNear3(output.linearVelocity, float4{2, 0, -1, 0});
    const xform delta = MotionDeltaX(output);
    ExpectNear3(delta.t, float4{0.2f, 0, -0.1f, 0});
    ExpectSameRotation(delta.q, AxisAngle(float4{1, 0, 1, 0}, 0.3f), 2e-3f);
    EXPECT_EQ(delta.s, (float4{1, 1, 1, 1}));

    // With no time passed there is no rate to compute: both velocities become zero, overwriting
    // those left from the step above.
    output.deltaTime = 0.0f;
    SetVelocitiesFromDelta(output, xform{float4{1, 1, 1, 0}, AxisAngle(kUp, 1.0f), {}});
    EXPECT_EQ(output.linearVelocity, float4{});
    EXPECT_EQ(output.angularVelocity, float4{});
    // The zero angular velocity from the step above must give exactly the identity, though it has
    // no axis to turn about.
    output.deltaTime = 0.5f;
    EXPECT_EQ(MotionDeltaRotation(output), (float4{0, 0, 0, 1}));
}
} // namespace playable_motion_output_tests
