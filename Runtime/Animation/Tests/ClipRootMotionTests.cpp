/*
 * Tests how a clip's motion or root curves become a transform, a step between two playback times
 * and the velocities for it. The fixture tests build clips from known curves, run them through
 * sampling or ComputeGenericRootMotion, and compare with the same curves evaluated directly or
 * with products of sampled transforms. The clips run two seconds, so normalized times count double
 * in seconds. The later tests call the step, power, offset and baking functions on hand-made
 * transforms, without a clip to sample.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "Runtime/Animation/Runtime/ClipRootMotion.h"
#include "Runtime/Animation/Tests/MotionClipTestSupport.h"

namespace clip_root_motion_tests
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
using motiontest::Walk;
using math::float4;
using math::xform;

namespace
{
constexpr float kPi = 3.14159265f;

// GoogleTest makes a new fixture for each test, so flags set on a clip in one test don't reach
// another.
class ClipRootMotionTest : public testing::Test
{
protected:
    motiontest::MotionClipBuilder clips;

    // The two clips differ in which curves carry the movement. This matters because bake flags act
    // on motion taken from root curves and leave that of motion curves as it is.
    ClipMuscleConstant* MotionClip() { return clips.Make({{kBindingMotionT, Walk}}); }
    ClipMuscleConstant* RootClip() { return clips.Make({{kBindingRootT, SwayingRoot}}); }

    // Takes normalized times. The output is initialized first, so what a test reads comes from
    // this one evaluation.
    PlayableMotionOutput Evaluate(const ClipMuscleConstant& clip, float previous, float current, float speed = 1.0f)
    {
        PlayableMotionOutput output;
        InitPlayableMotionOutput(output);
        ComputeGenericRootMotion(clip, motiontest::Times(previous, current, speed), output, clips.State(clip));
        return output;
    }
};
} // namespace

TEST_F(ClipRootMotionTest, TransformsComeFromTheSevenCurvesOrTheirDefaults)
{
    // A transform takes seven curves, three for position and four for rotation, so an offset of 7
    // reaches the second goal. Goal 0 and the motion transform have no curves here.
    ClipMuscleConstant* clip = clips.Make({{kBindingRootT, SwayingRoot}, {kBindingGoalFirst + 7, Walk}});
    ClipSamplingState& state = clips.State(*clip);
    ExpectSameX(SampleRootX(*clip, state, 0.5f), SwayingRoot(0.5f), 1e-3f);
    ExpectSameX(SampleGoalX(*clip, state, 1, 1.0f), Walk(1.0f), 1e-3f);
    // Absent curves give the identity itself rather than a sampled value, so the comparison is
    // exact.
    EXPECT_EQ(SampleMotionX(*clip, state, 1.0f), xform());
    EXPECT_EQ(SampleGoalX(*clip, state, 0, 1.0f), xform());
    ExpectSameX(RootStartX(*clip), SwayingRoot(0.0f));
    // Two seconds is the end of the clip.
    ExpectSameX(RootStopX(*clip), SwayingRoot(2.0f));
    EXPECT_EQ(MotionStopX(*clip), xform());
    EXPECT_TRUE(HasRootCurves(*clip));
    EXPECT_FALSE(HasMotionCurves(*clip));
}

TEST_F(ClipRootMotionTest, TimesWrapAndTheStepAcrossZeroStaysInItsCycle)
{
    ClipMuscleConstant* clip = MotionClip();
    // The u fields are the expected normalized times, the w fields the expected whole cycle
    // counts.
    struct Case
    {
        bool loop;
        float previous, current, speed;
        float uPrevious, uCurrent, wPrevious, wCurrent;
    };
    // A looping 1.2 becomes 0.2 in cycle 1, while without looping 1.7 and -0.3 are clamped to 1
    // and 0. Negative speed mirrors the time: 0.25 becomes 0.75. When the two times lie on either
    // side of zero, the earlier one is moved along with the later: 0.1 to -0.25 becomes 1.1 to
    // 0.75, still a step of -0.35 and not a jump forward. Going up, -0.05 stays as it is before
    // 0.05.
    for (const Case& c : {Case{true, 0.9f, 1.2f, 1, 0.9f, 0.2f, 0, 1}, Case{false, 1.7f, -0.3f, 1, 1, 0, 1, -0.0f},
                          Case{false, 0.25f, 0.25f, -1, 0.75f, 0.75f, 0, 0},
                          Case{true, 0.1f, -0.25f, 1, 1.1f, 0.75f, 0, -0.0f},
                          Case{true, 0.05f, -0.05f, 1, 1.05f, 0.95f, 0, -0.0f},
                          Case{true, -0.05f, 0.05f, 1, -0.05f, 0.05f, -0.0f, 0},
                          Case{true, -0.05f, -0.02f, 1, 0.95f, 0.98f, -0.0f, -0.0f}})
    {
        clip->m_LoopTime = c.loop;
        const ClipMotionTimes times = ComputeClipMotionTimes(*clip, motiontest::Times(c.previous, c.current, c.speed));
        EXPECT_NEAR(times.previous.normalized, c.uPrevious, 1e-6f) << c.previous << " -> " << c.current;
        EXPECT_NEAR(times.current.normalized, c.uCurrent, 1e-6f) << c.previous << " -> " << c.current;
        // Negative zero compares equal to zero, so the sign of a zero count is not tested.
        EXPECT_EQ(times.previous.whole, c.wPrevious);
        EXPECT_EQ(times.current.whole, c.wCurrent);
        EXPECT_NEAR(times.current.clipTime, 2.0f * c.uCurrent, 1e-5f);
    }
}

TEST_F(ClipRootMotionTest, MotionCurvesGiveTheDeltaBetweenThePlaybackTimes)
{
    ClipMuscleConstant* clip = MotionClip();
    const xform first = MotionStartX(*clip);
    const xform last = MotionStopX(*clip);
    auto X = [&](float u) { return clips.At(*clip, kBindingMotionT, u); };
    // The movement from one transform to the other, expressed in the frame of the first, which is
    // what lets steps be multiplied one after another.
    auto between = [](const xform& from, const xform& to) { return math::XformInvMulNoScale(from, to); };
    auto chain = [](std::initializer_list<xform> parts) {
        xform result;
        for (const xform& part : parts)
            result = math::XformMulNoScale(result, part);
        return result;
    };
    // The movement of one complete pass through the clip, inserted once for each whole cycle that
    // a step skips over.
    const xform cycle = between(first, last);
    struct Case
    {
        const char* name;
        bool loop;
        float previous, current, speed, deltaTime;
        xform delta;
        float uCurrent;
    };
    // The expected time is the normalized step times two seconds, divided by the size of the
    // speed: 0.05 gives 0.1 at speed 1, 0.05 at speed 2 and, at -0.5, 0.2. A step over a boundary
    // is split there. From 0.9 to 2.1 it runs from 0.9 to the end, through one whole cycle, then
    // from the start to 0.1, which takes 1.2 * 2 = 2.4 seconds. Going back over a boundary swaps
    // the roles of start and end, and the time is negative.
    const Case cases[] = {
        {"forward", false, 0.25f, 0.30f, 1, 0.1f, between(X(0.25f), X(0.30f)), 0.30f},
        {"twice as fast", false, 0.25f, 0.30f, 2, 0.05f, between(X(0.25f), X(0.30f)), 0.30f},
        {"stopped", false, 0.25f, 0.30f, 0, 0.0f, xform(), 0.30f},
        {"backward", false, 0.25f, 0.30f, -0.5f, 0.2f, between(X(0.75f), X(0.70f)), 0.70f},
        {"still", false, 0.4f, 0.4f, 1, 0.0f, xform(), 0.4f},
        {"one boundary", true, 0.95f, 1.05f, 1, 0.2f,
         chain({between(X(0.95f), last), math::XformInverse(first), X(0.05f)}), 0.05f},
        {"one whole cycle between two boundaries", true, 0.9f, 2.1f, 1, 2.4f,
         chain({between(X(0.9f), last), cycle, math::XformInverse(first), X(0.1f)}), 0.1f},
        {"two whole cycles", true, 0.9f, 3.2f, 1, 4.6f,
         chain({between(X(0.9f), last), cycle, cycle, math::XformInverse(first), X(0.2f)}), 0.2f},
        {"back over a boundary", true, 1.05f, 0.95f, 1, -0.2f,
         chain({between(X(0.05f), first), math::XformInverse(last), X(0.95f)}), 0.95f},
        {"across zero", true, -0.05f, 0.05f, 1, 0.2f, between(X(-0.05f), X(0.05f)), 0.05f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clip->m_LoopTime = c.loop;
        const PlayableMotionOutput output = Evaluate(*clip, c.previous, c.current, c.speed);
        EXPECT_NEAR(output.deltaTime, c.deltaTime, 1e-5f);
        // motionX is the transform at the current time, not the step; the step shows in the
        // velocities.
        ExpectSameX(output.motionX, X(c.uCurrent), 1e-5f);
        ExpectSameX(output.motionStartX, first, 1e-6f);
        ExpectSameX(output.motionStopX, last, 1e-6f);
        // Velocity is movement over time, so a step without time must give exact zeros and not a
        // division by zero. Both the stopped and the still case come through here.
        if (c.deltaTime == 0.0f)
        {
            EXPECT_EQ(output.linearVelocity, float4{});
            EXPECT_EQ(output.angularVelocity, float4{});
            continue;
        }
        ExpectDelta(output, c.delta);
    }
}

TEST_F(ClipRootMotionTest, RootCurvesAreProjectedOntoTheGroundWithTheOffsetAndLevel)
{
    ClipMuscleConstant* clip = RootClip();
    // Of the start rotation, the part about y is what remains after projection; the offset turns
    // it further.
    const float4 startTurn = math::QuatTwistY(SwayingRoot(0.0f).q);
    // Pairs of an offset in degrees and the equal turn within half a circle: 200 is the same as
    // -160, and 720 is two full turns.
    for (auto [offset, turn] : {std::pair{30.0f, 30.0f}, {200.0f, -160.0f}, {720.0f, 0.0f}})
    {
        clip->m_OrientationOffsetY = offset;
        const PlayableMotionOutput output = Evaluate(*clip, 0.25f, 0.3f);
        ExpectSameRotation(output.motionStartX.q, math::QuatMul(TurnY(turn * kPi / 180.0f), startTurn), 1e-3f);
        // Only the turn about y is left of the sway.
        EXPECT_EQ(output.angularVelocity.x, 0.0f);
        EXPECT_EQ(output.angularVelocity.z, 0.0f);
        // Within the arcsine polynomial's 1% at small angles.
        EXPECT_NEAR(output.angularVelocity.y, 0.6f, 0.01f);
    }
    // The offset is cleared so that the level is tested alone. With all three keep flags set, the
    // start transform is expected to hold just the level in y, with no turn.
    clip->m_OrientationOffsetY = 0.0f;
    clip->m_Level = 0.5f;
    clip->m_KeepOriginalPositionY = true;
    clip->m_KeepOriginalPositionXZ = true;
    clip->m_KeepOriginalOrientation = true;
    const PlayableMotionOutput kept = Evaluate(*clip, 0.25f, 0.3f);
    ExpectSameX(kept.motionStartX, MakeX(float4{0, 0.5f, 0, 0}), 1e-5f);
}

TEST_F(ClipRootMotionTest, BakeFlagsReduceOnlyTheMotionOfRootCurves)
{
    struct Case
    {
        bool rootCurves;
        bool positionXZ, orientation;
        bool expectMovesXZ, expectTurns;
    };
    // On root curves, baking XZ removes the horizontal movement but leaves the turn, and baking
    // the orientation does the reverse. With motion curves both flags are set and both movements
    // remain.
    for (const Case& c : {Case{true, true, false, false, true}, Case{true, false, true, true, false},
                          Case{false, true, true, true, true}})
    {
        // A new clip for each case, so no flag carries over from the case before.
        ClipMuscleConstant* clip = c.rootCurves ? RootClip() : MotionClip();
        clip->m_LoopBlendPositionXZ = c.positionXZ;
        clip->m_LoopBlendOrientation = c.orientation;
        const PlayableMotionOutput output = Evaluate(*clip, 0.25f, 0.3f);
        EXPECT_EQ(output.linearVelocity.x != 0.0f, c.expectMovesXZ);
        EXPECT_EQ(output.linearVelocity.z != 0.0f, c.expectMovesXZ);
        // Vertical baking is not switched on in these cases, so y must keep moving.
        EXPECT_NE(output.linearVelocity.y, 0.0f);
        EXPECT_EQ(output.angularVelocity.y != 0.0f, c.expectTurns);
    }
}

TEST_F(ClipRootMotionTest, AClipWithoutMotionOrRootCurvesLeavesTheTimeAlone)
{
    // The clip has a goal curve, so it isn't empty, but nothing that moves the root.
    ClipMuscleConstant* clip = clips.Make({{kBindingGoalFirst, Walk}});
    PlayableMotionOutput output;
    InitPlayableMotionOutput(output);
    // These values are set so that the test can tell reset fields from untouched ones: the time
    // must survive, while the velocity and the transform must be overwritten.
    output.deltaTime = 0.3f;
    output.linearVelocity = float4{1, 1, 1, 0};
    output.motionX.t = float4{1, 1, 1, 0};
    ClipEvaluationInput input;
    input.normalizedTime = 0.5f;
    ComputeGenericRootMotion(*clip, input, output, clips.State(*clip));
    EXPECT_EQ(output.deltaTime, 0.3f);
    EXPECT_EQ(output.linearVelocity, float4{});
    EXPECT_EQ(output.motionX, xform());
}

TEST_F(ClipRootMotionTest, HugeAndInfiniteTimesEndAtOnceWithFiniteMotion)
{
    ClipMuscleConstant* clip = MotionClip();
    clip->m_LoopTime = true;
    // A steady clock isn't affected by changes to the system time. The limit below covers all
    // three evaluations together.
    const auto begin = std::chrono::steady_clock::now();
    // The first case is finite but spans about 1e30 cycles, so handling them one by one would not
    // end in time. The others have an infinite and a NaN time.
    for (auto [previous, current] : {std::pair{0.9f, 1e30f}, {-std::numeric_limits<float>::infinity(), 0.5f},
                                     {0.2f, std::numeric_limits<float>::quiet_NaN()}})
    {
        const PlayableMotionOutput output = Evaluate(*clip, previous, current);
        EXPECT_TRUE(std::isfinite(output.deltaTime));
        EXPECT_TRUE(humanoidtest::Finite(output.linearVelocity));
        EXPECT_TRUE(humanoidtest::Finite(output.angularVelocity));
        EXPECT_TRUE(humanoidtest::Finite(output.motionX.t));
        EXPECT_TRUE(humanoidtest::Finite(output.motionX.q));
        // A step with a non-finite end has no length, so it must count as no time and no movement.
        // The huge finite step is held to finite results alone.
        if (!std::isfinite(previous) || !std::isfinite(current))
        {
            EXPECT_EQ(output.deltaTime, 0.0f);
            EXPECT_EQ(output.linearVelocity, float4{});
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
}

// A cycle number of NaN (a cycle offset of NaN in stored data) counts no
// whole cycle: the step is the delta within the cycle.
TEST(ClipRootMotionMathTest, ANaNCycleCountsNoWholeCycle)
{
    const xform previous = MakeX(float4{1, 0, 0, 0}, TurnY(0.1f)), current = MakeX(float4{2, 0, 1, 0}, TurnY(0.4f));
    // One cycle would move 5 units and turn 1 radian, so a cycle counted by mistake would show
    // clearly in the result.
    const xform start = MakeX(float4{0, 0, 0, 0}, TurnY(0.0f)), stop = MakeX(float4{5, 0, 0, 0}, TurnY(1.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const xform within = math::XformInvMulNoScale(previous, current);
    // NaN is tried on either side and on both, since the difference of the counts is NaN in each
    // case.
    for (auto [wPrevious, wCurrent] : {std::pair{nan, 0.0f}, {0.0f, nan}, {nan, nan}})
        ExpectSameX(LoopingStepDelta(current, previous, start, stop, wPrevious, wCurrent, 1.0f), within, 1e-6f);
}

TEST(ClipRootMotionMathTest, PowersAndOrientationOffsets)
{
    const xform step = MakeX(float4{1, 0, 0.5f, 0}, TurnY(0.3f));
    // Starts as the identity, the expected power 0. At each pass it holds the step multiplied n
    // times, and is advanced after the check.
    xform product;
    for (int n = 0; n <= 5; ++n)
    {
        ExpectSameX(XformPower(step, n), product, 1e-5f);
        product = math::XformMulNoScale(product, step);
    }
    // A negative power gives the identity, not the inverse.
    EXPECT_EQ(XformPower(step, -3), xform());

    struct Case
    {
        float degrees;
        float4 rotation;
    };
    const float h = 0.70710678f;
    // A turn about y has y = sin and w = cos of half the angle, so 90 degrees gives 0.7071 for
    // both. 270 is the same turn as -90, and -270 the same as 90. At 180 and -180, w is zero, and
    // both signs must give the same half turn.
    for (const Case& c : {Case{90, {0, h, 0, h}}, Case{270, {0, -h, 0, h}}, Case{-270, {0, h, 0, h}},
                          Case{180, {0, -1, 0, 0}}, Case{-180, {0, -1, 0, 0}}, Case{30, TurnY(kPi / 6)}})
    {
        const float4 q = OrientationOffsetRotation(c.degrees);
        EXPECT_TRUE(humanoidtest::Finite(q)) << c.degrees;
        ExpectSameRotation(q, c.rotation, 1e-3f);
    }
}

TEST(ClipRootMotionMathTest, BakingKeepsTheTurnAndGivesAPositiveW)
{
    ClipMuscleConstant clip;
    clip.m_LoopBlendOrientation = false;
    // A turn about y with a tilt about x on top. Baking must remove the tilt and leave the turn,
    // with x and z exactly zero even though the orientation isn't baked. The angle itself is
    // compared more loosely.
    xform tilted = MakeX(float4{1, 2, 3, 0}, math::QuatMul(TurnY(0.5f), TurnX(0.3f)));
    BakeMotionDelta(clip, true, tilted);
    ExpectSameRotation(tilted.q, TurnY(0.5f), 2e-2f);
    EXPECT_EQ(tilted.q.x, 0.0f);
    EXPECT_EQ(tilted.q.z, 0.0f);

    // Negating a quaternion leaves the rotation the same. Here w is -cos(1), about -0.54; the
    // result must describe the same turn with w positive.
    const float4 longWay = -TurnY(2.0f);  // w < 0
    xform delta = MakeX(float4{}, longWay);
    BakeMotionDelta(clip, false, delta);
    EXPECT_GT(delta.q.w, 0.0f);
    ExpectSameRotation(delta.q, longWay, 1e-5f);

    // With orientation and height baked, the rotation becomes the exact identity and y becomes
    // zero, while x is kept because XZ is not baked.
    clip.m_LoopBlendOrientation = true;
    clip.m_LoopBlendPositionY = true;
    xform flat = MakeX(float4{1, 2, 3, 0}, TurnY(0.5f));
    BakeMotionDelta(clip, true, flat);
    EXPECT_EQ(flat.q, (float4{0, 0, 0, 1}));
    EXPECT_EQ(flat.t.y, 0.0f);
    EXPECT_EQ(flat.t.x, 1.0f);
}
} // namespace clip_root_motion_tests
