/*
 * Checks what evaluating a human clip yields: the pose in the motion's frame, the movement since
 * the previous time, the target transform and the foot speeds, with looping, mirroring and extreme
 * times. The clips are made from plain functions of time in seconds and last two seconds, so
 * normalized time 0.3 is 0.6 s. Run makes the calls in the order they depend on each other:
 * previous transforms first, then the current values, then the evaluation that uses both. Expected
 * results are composed in the tests from the clip's curves or from the same functions of time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <tuple>

#include "Runtime/Animation/Runtime/HumanClipMotion.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"
#include "Runtime/Animation/Tests/MotionClipTestSupport.h"

namespace human_clip_motion_tests
{
using namespace torvane;
using humanoidtest::ExpectNear3;
using humanoidtest::ExpectSameRotation;
using motiontest::ExpectDelta;
using motiontest::ExpectSameX;
using motiontest::MakeX;
using motiontest::TurnX;
using motiontest::TurnY;
using motiontest::SwayingRoot;
using motiontest::Times;
using motiontest::Walk;
using math::float4;
using math::xform;

namespace
{
// A goal takes seven bindings, so the offsets 0, 7 and 21 are goals 0, 1 and 3. Goal 2, the left
// hand, is left without curves on purpose of the tests that look at it.
constexpr int kLeftFoot = kBindingGoalFirst;
constexpr int kRightFoot = kBindingGoalFirst + 7;
constexpr int kRightHand = kBindingGoalFirst + 21;

// The goals in the body root's frame: a stepping left foot, a still right
// foot, a reaching right hand.
xform LeftFoot(float s) { return MakeX(float4{-0.1f + 0.5f * s, -0.9f, 0.2f, 0}, TurnX(0.5f * s)); }
xform RightFoot(float) { return MakeX(float4{0.1f, -0.7f, 0, 0}); }
xform RightHand(float s) { return MakeX(float4{0.6f, 0.3f * s, 0.1f, 0}, TurnY(0.4f * s)); }
// A root that neither moves nor turns, so that movement of a foot can come from its own curve
// alone.
xform StillRoot(float) { return MakeX(float4{0, 1, 0, 0}); }

// Both results of one run, returned by value so that two runs can be compared side by side.
struct HumanMotion
{
    PlayableMotionOutput motion;
    HumanPose pose;
};

class HumanClipMotionTest : public testing::Test
{
protected:
    motiontest::MotionClipBuilder clips;

    // With motionCurves false the clip has no motion of its own, and the evaluation has to derive
    // it from the body root. The root function can be swapped to take the sway out of a test.
    ClipMuscleConstant* HumanClip(bool motionCurves, motiontest::TransformOfTime root = SwayingRoot)
    {
        std::vector<std::pair<int, motiontest::TransformOfTime>> curves = {
            {kBindingRootT, root}, {kLeftFoot, LeftFoot}, {kRightFoot, RightFoot}, {kRightHand, RightHand}};
        if (motionCurves)
            curves.push_back({kBindingMotionT, Walk});
        ClipMuscleConstant* clip = clips.Make(curves);
        // Why the stop works out: the delta is inverse(root(2)) x root(0), so start x
        // inverse(delta) is root(0) x inverse(root(0)) x root(2), which leaves root(2). Start and
        // delta must therefore come from the same function as the root curve.
        clip->m_StartX = root(0.0f);
        // The stop root m_StartX x inverse(delta) is the root at the stop.
        clip->m_DeltaPose.m_RootX = math::XformInvMul(root(2.0f), root(0.0f));
        clip->m_LeftFootStartX = LeftFoot(0.0f);
        clip->m_RightFootStartX = RightFoot(0.0f);
        return clip;
    }
    // The clip playable's order: the previous transforms, the values at the
    // current time, then the evaluation.
    HumanMotion Run(const ClipMuscleConstant& clip, const ClipEvaluationInput& input)
    {
        HumanMotion result;
        // Both outputs are initialized first because the evaluation does not write every field: a
        // clip with motion curves leaves horizontalMotionWeight as it finds it.
        InitPlayableMotionOutput(result.motion);
        InitHumanPose(result.pose);
        ClipSamplingState& state = clips.State(clip);
        SampleHumanMotionAtPrevious(clip, input, result.motion, state);
        const float time = ComputeClipMotionTimes(clip, input).current.clipTime;
        // An infinite time has no values to sample, so the evaluation gets null and must still
        // fill the pose.
        EvaluateHumanClipMotion(clip, input, std::isfinite(time) ? clips.Values(clip, time) : nullptr, result.motion,
                                result.pose, state);
        return result;
    }
    // The curve read directly at normalized time u, with no wrapping, blending or projection, as
    // the reference the results are compared with.
    xform Motion(const ClipMuscleConstant& clip, float u) { return clips.At(clip, kBindingMotionT, u); }
    xform Root(const ClipMuscleConstant& clip, float u) { return clips.At(clip, kBindingRootT, u); }
};

} // namespace

TEST_F(HumanClipMotionTest, TargetTimesWrapByTheirOwnSignAndOneIsTheStop)
{
    ClipMuscleConstant* clip = HumanClip(true);
    struct Case
    {
        // The last two fields are the expected results: u is the time within the cycle and whole
        // the number of full cycles before it.
        bool loop;
        float target, speed, cycleOffset;
        float u, whole;
    };
    // Looping, 1 stays 1 and does not wrap to 0, and the cycle offset of 0.3 does not shift it;
    // -0.25 becomes 0.75 with no whole cycle counted; 2.5 becomes 0.5 after two cycles. Not
    // looping, 1.7 is held at 1, and 0.4 played backward is 1 - 0.4 = 0.6.
    for (const Case& c : {Case{true, 1.0f, 1, 0.3f, 1, 0}, Case{true, -0.25f, 1, 0, 0.75f, -0.0f},
                          Case{false, 1.7f, 1, 0, 1, 1}, Case{false, 0.4f, -1, 0, 0.6f, 0},
                          Case{true, 2.5f, 1, 0, 0.5f, 2}})
    {
        clip->m_LoopTime = c.loop;
        ClipEvaluationInput input = Times(0, 0.5f, c.speed);
        input.targetNormalizedTime = c.target;
        input.cycleOffset = c.cycleOffset;
        const ClipMotionTime time = HumanTargetMotionTime(*clip, input);
        EXPECT_NEAR(time.normalized, c.u, 1e-6f) << c.target;
        EXPECT_EQ(time.whole, c.whole) << c.target;
        EXPECT_NEAR(time.clipTime, 2.0f * c.u, 1e-5f) << c.target;
    }
}

TEST_F(HumanClipMotionTest, TheBodyRootAndGoalsMoveIntoTheMotionFrame)
{
    ClipMuscleConstant* clip = HumanClip(true);
    clip->m_LoopBlend = true;  // without a looping time: no loop blend
    const HumanMotion result = Run(*clip, Times(0.25f, 0.3f));
    // inverse(motion) x root is the body root as seen from the motion, the frame in which the pose
    // is given.
    const xform rootInMotion = math::XformInvMulNoScale(Motion(*clip, 0.3f), Root(*clip, 0.3f));
    ExpectSameX(result.pose.m_RootX, rootInMotion, 1e-5f);
    // The left hand has no curves: it sits at the body root, and ends at the new root.
    ExpectSameX(result.pose.m_GoalArray[2].m_X, rootInMotion, 1e-5f);
    // The hand curve is relative to the body root, so multiplying by rootInMotion brings it into
    // the motion frame. Its argument is in seconds: 0.3 of two seconds is 0.6.
    ExpectSameX(result.pose.m_GoalArray[3].m_X, math::XformMul(rootInMotion, RightHand(0.6f)), 1e-3f);
    // The previous feet too, in the previous motion frame.
    const xform previousRoot = math::XformInvMulNoScale(Motion(*clip, 0.25f), Root(*clip, 0.25f));
    ExpectSameX(result.motion.previousLeftFootX, math::XformMul(previousRoot, LeftFoot(0.5f)), 1e-3f);
    // Unlike the pose, motionX stays in the clip's own space and is the curve value itself.
    ExpectSameX(result.motion.motionX, Motion(*clip, 0.3f), 1e-6f);

    // Target 1 is the stop: the motion there, then the body root there.
    ExpectSameX(result.motion.targetX, math::XformInvMulNoScale(Motion(*clip, 0.3f), Motion(*clip, 1.0f)), 1e-5f);
    // Index 1 asks for the body root where the first run got the motion; both targets are seen
    // from the current motion at 0.3.
    ClipEvaluationInput toRoot = Times(0.25f, 0.3f);
    toRoot.targetIndex = 1;
    ExpectSameX(Run(*clip, toRoot).motion.targetX,
                math::XformInvMulNoScale(Motion(*clip, 0.3f), Root(*clip, 1.0f)), 1e-5f);
}

TEST_F(HumanClipMotionTest, TheLoopBlendSpreadsTheMismatchOverTheCycle)
{
    ClipMuscleConstant* clip = HumanClip(true);
    clip->m_LoopTime = true;
    clip->m_LoopBlend = true;
    // No curve drives this muscle, so a value other than 0 in the pose can only come from the loop
    // blend.
    clip->m_DeltaPose.m_DoFArray[3] = 0.4f;
    const xform start = MotionStartX(*clip);
    const xform stop = MotionStopX(*clip);
    const xform stopRoot = math::XformMul(clip->m_StartX, math::XformInverse(clip->m_DeltaPose.m_RootX));
    // The root in its motion frame at the stop, inverted, times the same at the start: the
    // correction which, multiplied on the right of the stop pose, turns it into the start pose.
    const xform mismatch = math::XformInvMulNoScale(math::XformInvMulNoScale(stop, stopRoot),
                                                    math::XformInvMulNoScale(start, clip->m_StartX));
    // Makes sure there is a mismatch to see; with matching ends the checks below would pass
    // without any blending.
    ASSERT_GT(humanoidtest::RotationAngle(mismatch.q, float4{0, 0, 0, 1}), 0.1f);

    // u 0: nothing to correct.
    const HumanMotion atStart = Run(*clip, Times(0, 0));
    ExpectSameX(atStart.pose.m_RootX, math::XformInvMulNoScale(Motion(*clip, 0), Root(*clip, 0)), 1e-5f);
    EXPECT_EQ(atStart.pose.m_DoFArray[3], 0.0f);
    // u 1 (time 0 played backward): the whole mismatch and the whole pose change.
    const HumanMotion atStop = Run(*clip, Times(0, 0, -1));
    const xform rootAtStop = math::XformInvMulNoScale(Motion(*clip, 1), Root(*clip, 1));
    ExpectSameX(atStop.pose.m_RootX, math::XformMulNoScale(rootAtStop, mismatch), 1e-4f);
    EXPECT_NEAR(atStop.pose.m_DoFArray[3], 0.4f, 1e-6f);

    // A target two cycles ahead is moved by two whole cycles; one in an earlier cycle is not.
    const xform cycle = math::XformInvMulNoScale(start, stop);
    const xform current = Motion(*clip, 0.25f);
    // The target 2.5 is u 0.5 plus two whole cycles, and the current 0.25 has none, so the
    // movement of one cycle is applied twice after the motion at 0.5.
    ClipEvaluationInput ahead = Times(0.2f, 0.25f);
    ahead.targetNormalizedTime = 2.5f;
    ExpectSameX(Run(*clip, ahead).motion.targetX,
                math::XformInvMulNoScale(
                    current, math::XformMulNoScale(Motion(*clip, 0.5f), math::XformMulNoScale(cycle, cycle))),
                1e-4f);
    // Here the current 1.25 wraps to the same u 0.25, so the same reference transform serves; the
    // target lies one cycle back and gets no correction for it.
    ClipEvaluationInput behind = Times(1.2f, 1.25f);
    behind.targetNormalizedTime = 0.5f;
    ExpectSameX(Run(*clip, behind).motion.targetX, math::XformInvMulNoScale(current, Motion(*clip, 0.5f)), 1e-4f);

    // A clip that does not loop blends nothing, even at its end.
    clip->m_LoopTime = false;
    // m_LoopBlend is still set, so it is m_LoopTime that switches the blend off.
    const HumanMotion once = Run(*clip, Times(0.9f, 1.0f));
    ExpectSameX(once.pose.m_RootX, math::XformInvMulNoScale(Motion(*clip, 1), Root(*clip, 1)), 1e-5f);
    EXPECT_EQ(once.pose.m_DoFArray[3], 0.0f);
}

TEST_F(HumanClipMotionTest, WithoutMotionCurvesTheBodyRootIsProjectedOntoTheGround)
{
    ClipMuscleConstant* clip = HumanClip(false);
    clip->m_Level = 0.3f;
    clip->m_KeepOriginalPositionXZ = true;
    clip->m_KeepOriginalPositionY = true;
    HumanMotion result = Run(*clip, Times(0, 0));
    // With both original positions kept, the motion sits at 0 in x and z, and its height is
    // m_Level alone.
    ExpectNear3(result.motion.motionX.t, float4{0, 0.3f, 0, 0});
    EXPECT_EQ(result.motion.horizontalMotionWeight, 1.0f);

    clip->m_KeepOriginalPositionXZ = clip->m_KeepOriginalPositionY = false;
    clip->m_LoopBlendPositionXZ = true;
    result = Run(*clip, Times(0.25f, 0.5f));
    EXPECT_EQ(result.motion.horizontalMotionWeight, 0.0f);
    // Horizontal blending holds the motion at the start root's x and z, so the travel stays in the
    // pose. The height still follows the body root, with the level of 0.3 added on top.
    EXPECT_NEAR(result.motion.motionX.t.x, clip->m_StartX.t.x, 1e-6f);
    EXPECT_NEAR(result.motion.motionX.t.z, clip->m_StartX.t.z, 1e-6f);
    EXPECT_NEAR(result.motion.motionX.t.y, Root(*clip, 0.5f).t.y + 0.3f, 1e-5f);
    // Only the turn of the body root: no tilt in the motion or its delta.
    EXPECT_NEAR(result.motion.motionX.q.x, 0.0f, 1e-6f);
    EXPECT_EQ(result.motion.angularVelocity.x, 0.0f);
    // The body root does turn in this span, so the zero around x shows that tilt was removed and
    // not that nothing rotated.
    EXPECT_GT(result.motion.angularVelocity.y, 0.5f);
    // Baking the orientation takes the turn away too.
    clip->m_LoopBlendOrientation = true;
    result = Run(*clip, Times(0.25f, 0.5f));
    EXPECT_EQ(result.motion.angularVelocity, float4{});
    clip->m_LoopBlendOrientation = false;
    // A still playback speed has no time to move in, whatever the delta.
    result = Run(*clip, Times(0.25f, 0.5f, 0.0f));
    EXPECT_EQ(result.motion.deltaTime, 0.0f);
    EXPECT_EQ(result.motion.linearVelocity, float4{});

    // With the height from the feet the motion is no higher than the lower foot.
    clip->m_LoopBlendPositionXZ = false;
    // The level goes back to 0 so that the expected height is that of the foot with nothing added.
    clip->m_Level = 0.0f;
    clip->m_HeightFromFeet = true;
    result = Run(*clip, Times(0.25f, 0.5f));
    const xform root = Root(*clip, 0.5f);
    // u 0.5 is 1 s. The feet are relative to the body root, so they are taken through it before
    // their heights are compared.
    const float lowerFoot = std::min(math::XformMul(root, LeftFoot(1.0f)).t.y, math::XformMul(root, RightFoot(1.0f)).t.y);
    EXPECT_NEAR(result.motion.motionX.t.y, lowerFoot, 1e-3f);

    // Motion curves leave the horizontal weight alone.
    PlayableMotionOutput output;
    InitPlayableMotionOutput(output);
    output.horizontalMotionWeight = 0.5f;
    ClipMuscleConstant* withMotion = HumanClip(true);
    HumanPose pose;
    // Evaluated without the previous transforms being sampled first, as only the weight is looked
    // at. The values are taken at 1 s to match the normalized time 0.5.
    EvaluateHumanClipMotion(*withMotion, Times(0, 0.5f), clips.Values(*withMotion, 1.0f), output, pose,
                            clips.State(*withMotion));
    EXPECT_EQ(output.horizontalMotionWeight, 0.5f);
}

TEST_F(HumanClipMotionTest, TheDeltaRunsAcrossTheLoopBoundaryInThePlaybackDirection)
{
    ClipMuscleConstant* clip = HumanClip(true);
    clip->m_LoopTime = true;
    const xform start = MotionStartX(*clip);
    const xform stop = MotionStopX(*clip);
    // A step over the loop boundary has two parts: from the previous place to the end of its
    // cycle, then from the beginning of the next cycle to the current place. Taking previous to
    // current directly would run back through the whole clip.
    auto across = [](const xform& previous, const xform& last, const xform& first, const xform& current) {
        return math::XformMulNoScale(math::XformInvMulNoScale(previous, last), math::XformInvMulNoScale(first, current));
    };
    const HumanMotion forward = Run(*clip, Times(0.9f, 1.1f));
    // From 0.9 to 1.1 is 0.2 of a cycle, which is 0.4 s of a two second clip.
    EXPECT_NEAR(forward.motion.deltaTime, 0.4f, 1e-5f);
    ExpectDelta(forward.motion, across(Motion(*clip, 0.9f), stop, start, Motion(*clip, 0.1f)));
    // Backward, the times are read as 1 - t: 0.9 becomes 0.1 and 1.1 becomes -0.1, which wraps to
    // 0.9. The path leaves through the start and comes back in at the stop, and its duration stays
    // positive.
    const HumanMotion backward = Run(*clip, Times(0.9f, 1.1f, -1));
    EXPECT_NEAR(backward.motion.deltaTime, 0.4f, 1e-5f);
    ExpectDelta(backward.motion, across(Motion(*clip, 0.1f), start, stop, Motion(*clip, 0.9f)));

    clip->m_LoopTime = false;
    // Equal times leave no duration to divide by, so the velocities and foot speeds must be
    // exactly 0 and not NaN.
    const HumanMotion still = Run(*clip, Times(0.4f, 0.4f));
    EXPECT_EQ(still.motion.deltaTime, 0.0f);
    EXPECT_EQ(still.motion.linearVelocity, float4{});
    EXPECT_EQ(still.motion.angularVelocity, float4{});
    for (float speed : still.motion.footSpeeds)
        EXPECT_EQ(speed, 0.0f);
}

TEST_F(HumanClipMotionTest, FootSpeedsMeasureTheFeetAgainstTheirPreviousPlace)
{
    // A still body root: the left foot steps at 0.5 m/s turning at 0.5 rad/s, the right stands.
    ClipMuscleConstant* clip = HumanClip(false, StillRoot);
    const HumanMotion result = Run(*clip, Times(0.25f, 0.3f));
    // 0.05 of two seconds is 0.1 s, in which the left foot moves 0.05 and turns 0.05 rad: 0.5 per
    // second for both.
    EXPECT_NEAR(result.motion.deltaTime, 0.1f, 1e-6f);
    // Entries 0 and 1 belong to the left foot, 2 and 3 to the right.
    EXPECT_NEAR(result.motion.footSpeeds[0], 0.5f, 1e-3f);
    EXPECT_NEAR(result.motion.footSpeeds[1], 0.5f, 2e-3f);
    EXPECT_NEAR(result.motion.footSpeeds[2], 0.0f, 1e-4f);
    EXPECT_NEAR(result.motion.footSpeeds[3], 0.0f, 1e-4f);
}

TEST_F(HumanClipMotionTest, MirroringSwapsSidesAndTurnsTheGoalFrames)
{
    ClipMuscleConstant* clip = HumanClip(true);
    // (the target index asked with the mirror, the same goal without it, the goal's frame turn)
    for (auto [mirrored, plain, goal] : {std::tuple{2, 3, 0}, std::tuple{4, 5, 2}})
    {
        // A target index is the goal's index plus two. Asking for the left foot (2) under the
        // mirror must give the right foot (3) of the plain run, reflected and turned into the
        // frame of goal 0; the hands, 4 and 5, go the same way.
        ClipEvaluationInput input = Times(0.25f, 0.3f);
        input.targetIndex = plain;
        const HumanMotion a = Run(*clip, input);
        input.targetIndex = mirrored;
        input.mirror = true;
        const HumanMotion b = Run(*clip, input);
        ExpectSameX(b.motion.targetX, MirrorGoalX(a.motion.targetX, goal), 1e-5f);
        ExpectSameX(b.motion.previousLeftFootX, MirrorGoalX(a.motion.previousRightFootX, 0), 1e-5f);
        // The frame turn changes only the rotation, so the position is the plain reflection.
        ExpectNear3(b.motion.previousLeftFootX.t, math::XformMirror(a.motion.previousRightFootX).t);
        ExpectSameX(b.motion.previousRightFootX, MirrorGoalX(a.motion.previousLeftFootX, 1), 1e-5f);
        ExpectSameX(b.pose.m_RootX, math::XformMirror(a.pose.m_RootX), 1e-6f);
        const float4& v = a.motion.linearVelocity;
        ExpectNear3(b.motion.linearVelocity, float4{-v.x, v.y, v.z, 0});
        // The clip's own mirror and the playable's cancel.
        clip->m_Mirror = true;
        // Both mirrors are on here, so sides are not swapped, and the result must equal exactly
        // the run below with neither, for the same target index.
        const HumanMotion twice = Run(*clip, input);
        clip->m_Mirror = false;
        input.mirror = false;
        EXPECT_EQ(twice.motion.targetX, Run(*clip, input).motion.targetX);
        // Mirroring a goal twice gives it back.
        ExpectSameX(MirrorGoalX(MirrorGoalX(a.motion.targetX, goal), goal), a.motion.targetX, 1e-6f);
    }
    const xform x = MakeX(float4{1, 2, 3, 0}, TurnX(0.3f));
    // (0, 0, 1, 0) is a half turn about z, used for the hand; the foot below gets a half turn
    // about y.
    ExpectSameRotation(MirrorGoalX(x, 2).q, math::QuatMul(math::XformMirror(x).q, float4{0, 0, 1, 0}), 1e-6f);
    ExpectSameRotation(MirrorGoalX(x, 0).q, math::QuatMul(math::XformMirror(x).q, float4{0, 1, 0, 0}), 1e-6f);
}

TEST_F(HumanClipMotionTest, HugeAndInfiniteTimesEndAtOnceWithFiniteOutput)
{
    ClipMuscleConstant* clip = HumanClip(false);
    clip->m_LoopTime = true;
    clip->m_LoopBlend = true;
    // The clock guards against wrapping a time cycle by cycle: with 1e30 cycles such a loop would
    // not end.
    const auto begin = std::chrono::steady_clock::now();
    for (auto [previous, current, target] :
         {std::tuple{0.9f, 1e30f, 1.0f}, {0.5f, -std::numeric_limits<float>::infinity(), 1.0f},
          {0.2f, 0.3f, -1e30f}})
    {
        ClipEvaluationInput input = Times(previous, current);
        input.targetNormalizedTime = target;
        // Index 4 is the left hand, which has no curves, so its target depends on the body root
        // and must be finite too.
        input.targetIndex = 4;
        const HumanMotion result = Run(*clip, input);
        EXPECT_TRUE(std::isfinite(result.motion.deltaTime));
        for (const float4& v : {result.motion.linearVelocity, result.motion.angularVelocity, result.motion.motionX.t,
                                result.motion.targetX.t, result.motion.targetX.q, result.pose.m_RootX.t,
                                result.pose.m_RootX.q, result.motion.previousLeftFootX.t})
            EXPECT_TRUE(humanoidtest::Finite(v)) << previous << " " << current << " " << target;
        for (float speed : result.motion.footSpeeds)
            EXPECT_TRUE(std::isfinite(speed));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
}
} // namespace human_clip_motion_tests
