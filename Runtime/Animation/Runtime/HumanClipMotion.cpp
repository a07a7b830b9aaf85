/*
 * Evaluates a humanoid clip at one moment: it splits the sampled body root into a motion transform
 * and a remainder that stays in the pose, and derives the frame's motion delta, the target
 * transform and the foot speeds. EvaluateHumanClipMotion runs a fixed sequence of stages over one
 * HumanClipEvaluation, where later stages read what earlier ones stored. The output is also an
 * input: it brings the previous root, motion and foot transforms, and the foot ones are rewritten
 * in place. Non-finite input skips the stages and yields the sampled pose without motion.
 */
#include "Runtime/Animation/Runtime/HumanClipMotion.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/GenericBindings.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"
#include "Runtime/Animation/Runtime/MuscleSpace.h"

namespace torvane
{
namespace humanmotion
{
using math::float4;
using math::xform;

// Target 0 is the motion itself, 1 the body root, and 2 to 5 the four goals in goal order.
constexpr int kLastTargetIndex = 5;
// Stands in for a w of exactly 0 in FootSpeed, so that the division stays finite and the
// arctangent comes out near a quarter turn.
constexpr float kSmallestRotationW = 1e-6f;

// Everything one evaluation works on, filled stage by stage.
struct HumanClipEvaluation
{
    HumanClipEvaluation(const ClipMuscleConstant& clip_, const ClipEvaluationInput& input_,
                        PlayableMotionOutput& output_, HumanPose& pose_, ClipSamplingState& state_)
        : clip(clip_), input(input_), output(output_), pose(pose_), state(state_)
    {
    }

    // References only: the caller owns these objects, and they must outlive the evaluation.
    const ClipMuscleConstant& clip;
    const ClipEvaluationInput& input;
    PlayableMotionOutput& output;
    HumanPose& pose;
    ClipSamplingState& state;

    int targetIndex = 0;     // clamped to 0-5
    int targetGoal = -1;     // the goal sampled for the target, after the mirror exchange; -1 for none
    bool mirrorOn = false;   // the clip's mirror differs from the playable's
    bool hasMotion = false;  // the clip has motion curves
    ClipMotionTime previous, current, target;

    xform stopRoot;  // body root at the clip stop
    xform curRoot;   // body root at the current time, as sampled
    xform mStart, mStop, mPrev, mCur, mTarget;  // motion transforms at the five points
    xform rootTarget, goalTarget;
    float4 leftTargetT, rightTargetT;  // foot positions at the target time
    xform relPrev, relCur, relTarget;  // body root relative to the motion
    xform delta;                       // motion from the previous to the current time
};

void ComputeTimes(HumanClipEvaluation& e)
{
    const ClipMotionTimes times = ComputeClipMotionTimes(e.clip, e.input);
    e.previous = times.previous;
    e.current = times.current;
    e.mirrorOn = e.clip.m_Mirror != e.input.mirror;
    e.hasMotion = HasMotionCurves(e.clip);
    e.targetIndex = std::clamp(int(e.input.targetIndex), 0, kLastTargetIndex);
}

void SampleCurrentPose(HumanClipEvaluation& e, const float* values)
{
    // The delta pose holds the start relative to the stop, so the stop is start x inverse(delta).
    e.stopRoot = math::XformMul(e.clip.m_StartX, math::XformInverse(e.clip.m_DeltaPose.m_RootX));
    HumanPoseFromValues(e.clip, values, e.pose);
    // Kept apart because BlendLoop and WritePoseRootAndGoals change the pose afterwards, while the
    // motion is derived from the root as sampled.
    e.curRoot = e.pose.m_RootX;
}

// A body root on the ground: its turn about y, translation and scale kept.
xform GroundRoot(const xform& root)
{
    xform x = root;
    x.q = math::QuatTwistY(root.q);
    return x;
}

void BuildMotionTransforms(HumanClipEvaluation& e)
{
    // Motion curves give the motion directly; otherwise it is derived from the body root at the
    // same points, and ProjectMotionOntoGround adjusts it later.
    if (e.hasMotion)
    {
        e.mStart = MotionStartX(e.clip);
        e.mStop = MotionStopX(e.clip);
        e.mPrev = e.output.previousMotionX;
        e.mCur = SampleMotionX(e.clip, e.state, e.current.clipTime);
        return;
    }
    e.mStart = GroundRoot(e.clip.m_StartX);
    e.mStop = GroundRoot(e.stopRoot);
    e.mPrev = GroundRoot(e.output.previousRootX);
    e.mCur = GroundRoot(e.curRoot);
}

void SampleTarget(HumanClipEvaluation& e)
{
    e.target = HumanTargetMotionTime(e.clip, e.input);
    const float time = e.target.clipTime;
    e.rootTarget = SampleRootX(e.clip, e.state, time);
    // Goals are stored relative to the body root, so the foot has to be composed with it to get a
    // height comparable with the motion's.
    e.leftTargetT = math::XformMul(e.rootTarget, SampleGoalX(e.clip, e.state, 0, time)).t;
    e.rightTargetT = math::XformMul(e.rootTarget, SampleGoalX(e.clip, e.state, 1, time)).t;
    e.mTarget = e.hasMotion ? SampleMotionX(e.clip, e.state, time) : GroundRoot(e.rootTarget);
    // Target index 3 gives goal 1, the right foot; indices 0 and 1 give a negative number and need
    // no goal.
    const int goal = e.targetIndex - 2;
    if (goal < 0)
        return;
    // Flipping the lowest bit swaps left and right within a pair (0 with 1, 2 with 3). The
    // opposite side is sampled here because Mirror later reflects it onto the side that was asked
    // for.
    e.targetGoal = e.mirrorOn ? goal ^ 1 : goal;
    e.goalTarget = SampleGoalX(e.clip, e.state, e.targetGoal, time);
}

// Each motion height no higher than the lower foot at the same point.
void LowerToFeet(HumanClipEvaluation& e)
{
    const ClipMuscleConstant& c = e.clip;
    const xform& stopLeft = c.m_DeltaPose.m_GoalArray[0].m_X;
    const xform& stopRight = c.m_DeltaPose.m_GoalArray[1].m_X;
    auto footY = [](const xform& root, const xform& foot) { return math::XformMul(root, foot).t.y; };
    // Rebuilds the foot at the stop as SampleCurrentPose does the root, start x inverse(delta),
    // then places it under the stop root.
    auto stopFootY = [&](const xform& start, const xform& delta) {
        return math::XformMul(math::XformMul(e.stopRoot, start), math::XformInverse(delta)).t.y;
    };
    const struct
    {
        xform* motion;
        float left, right;
    } points[] = {
        {&e.mStart, footY(c.m_StartX, c.m_LeftFootStartX), footY(c.m_StartX, c.m_RightFootStartX)},
        {&e.mStop, stopFootY(c.m_LeftFootStartX, stopLeft), stopFootY(c.m_RightFootStartX, stopRight)},
        {&e.mPrev, footY(e.output.previousRootX, e.output.previousLeftFootX),
         footY(e.output.previousRootX, e.output.previousRightFootX)},
        {&e.mCur, footY(e.curRoot, e.pose.m_GoalArray[0].m_X), footY(e.curRoot, e.pose.m_GoalArray[1].m_X)},
        {&e.mTarget, e.leftTargetT.y, e.rightTargetT.y},
    };
    for (const auto& point : points)
        point.motion->t.y = std::min({point.motion->t.y, point.left, point.right});
}

// A clip without motion curves: its body root on the ground, offset,
// levelled and baked with the start as the reference.
void ProjectMotionOntoGround(HumanClipEvaluation& e)
{
    const ClipMuscleConstant& c = e.clip;
    // Comes before the offsets, which are taken from the start height this may lower. The previous
    // feet must also still be as the caller passed them, before BlendLoop changes them.
    if (c.m_HeightFromFeet)
        LowerToFeet(e);
    float4 orientation = OrientationOffsetRotation(c.m_OrientationOffsetY);
    float4 offset{0.0f, c.m_Level, 0.0f, 0.0f};
    // Cancels the start height and leaves the level: with m_Level 0.2 and a start at 1.0 the
    // offset is -0.8, so the start ends at 0.2.
    if (c.m_KeepOriginalPositionY)
        offset.y = c.m_Level - e.mStart.t.y;
    if (c.m_KeepOriginalPositionXZ)
    {
        offset.x = -e.mStart.t.x;
        offset.z = -e.mStart.t.z;
    }
    // Multiplying by the inverse of the start's turn makes the start rotation come out as the
    // orientation offset alone.
    if (c.m_KeepOriginalOrientation)
        orientation = math::QuatNormalize(math::QuatMul(orientation, math::QuatConj(e.mStart.q)));
    xform* all[] = {&e.mStart, &e.mStop, &e.mPrev, &e.mCur, &e.mTarget};
    for (xform* x : all)
    {
        x->t = x->t + offset;
        x->q = math::QuatNormalize(math::QuatMul(orientation, x->q));
    }
    // A baked component is pinned to the start's value, so the motion no longer carries it and
    // RelateRootsToMotion leaves it in the pose. This follows the offsets so that the reference is
    // the adjusted start, which is itself left out of the loop.
    for (xform* x : {&e.mStop, &e.mPrev, &e.mCur, &e.mTarget})
    {
        if (c.m_LoopBlendOrientation)
            x->q = e.mStart.q;
        if (c.m_LoopBlendPositionY)
            x->t.y = e.mStart.t.y;
        if (c.m_LoopBlendPositionXZ)
        {
            x->t.x = e.mStart.t.x;
            x->t.z = e.mStart.t.z;
        }
    }
    e.output.horizontalMotionWeight = c.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
}

void RelateRootsToMotion(HumanClipEvaluation& e)
{
    // Each remainder satisfies motion x remainder = root, up to scale. It needs the final motion
    // transforms, hence the call after the projection.
    e.relPrev = math::XformInvMulNoScale(e.mPrev, e.output.previousRootX);
    e.relCur = math::XformInvMulNoScale(e.mCur, e.curRoot);
    e.relTarget = math::XformInvMulNoScale(e.mTarget, e.rootTarget);
}

// x taken u of the way from the identity: t u, weighted rotation, scale 1.
xform WeightedX(const xform& x, float u)
{
    // The rotation is a normalised blend, not an even division of the angle: half of a 90 degree
    // turn has a tangent of 0.5 at the half angle and comes out at about 53 degrees.
    return xform{x.t * u, math::QuatWeight(x.q, u), float4{1.0f, 1.0f, 1.0f, 1.0f}};
}

void BlendLoop(HumanClipEvaluation& e)
{
    const ClipMuscleConstant& c = e.clip;
    if (!c.m_LoopTime || !c.m_LoopBlend)
        return;
    HumanPose correction;
    InitHumanPose(correction);
    // The weight is the position within the cycle: none of the start-to-stop difference is added
    // at the start and all of it at the stop, so the last pose meets the first.
    WeightHumanPose(correction, c.m_DeltaPose, e.current.normalized);
    AddHumanPose(e.pose, e.pose, correction);

    const xform startRel = math::XformInvMulNoScale(e.mStart, c.m_StartX);
    const xform stopRel = math::XformInvMulNoScale(e.mStop, e.stopRoot);
    // What takes the stop's remainder to the start's: stopRel x mismatch = startRel. Each
    // remainder below gets the share for its own point in time.
    const xform mismatch = math::XformInvMulNoScale(stopRel, startRel);
    e.relCur = math::XformMulNoScale(e.relCur, WeightedX(mismatch, e.current.normalized));
    e.relPrev = math::XformMulNoScale(e.relPrev, WeightedX(mismatch, e.previous.normalized));
    e.relTarget = math::XformMulNoScale(e.relTarget, WeightedX(mismatch, e.target.normalized));

    // These belong to the previous evaluation time, so they are weighted by that time and not by
    // the current one.
    xform* feet[] = {&e.output.previousLeftFootX, &e.output.previousRightFootX};
    for (int i = 0; i < 2; ++i)
        *feet[i] = math::XformMul(*feet[i], WeightedX(c.m_DeltaPose.m_GoalArray[size_t(i)].m_X, e.previous.normalized));
    // Uses the exchanged goal index, because the delta pose is in the clip's own sides until
    // Mirror runs.
    if (e.targetGoal >= 0)
        e.goalTarget = math::XformMul(
            e.goalTarget, WeightedX(c.m_DeltaPose.m_GoalArray[size_t(e.targetGoal)].m_X, e.target.normalized));

    // The motion of one full cycle, from start to stop. With the current time in cycle 2 and the
    // target in cycle 3 it is applied once; the clamp bounds the count in both directions before
    // it becomes an integer.
    const xform cycle = math::XformInvMulNoScale(e.mStart, e.mStop);
    const float cycles = std::clamp(e.target.whole - e.current.whole, -float(kMaxMotionCycles), float(kMaxMotionCycles));
    e.mTarget = math::XformMul(e.mTarget, XformPower(cycle, int(cycles)));
}

// frame x goal without the frame's scale; the goal keeps its own.
xform InFrame(const xform& frame, const xform& goal)
{
    // XformMulNoScale leaves the scale at 1, so the goal's scale is put back by hand.
    xform x = math::XformMulNoScale(frame, goal);
    x.s = goal.s;
    return x;
}

void WritePoseRootAndGoals(HumanClipEvaluation& e)
{
    // The root is written first because the loop below uses it as the frame. The goals thereby
    // move from body root space into the space of the current motion, and the previous feet into
    // that of the previous motion.
    e.pose.m_RootX = xform{e.relCur.t, e.relCur.q, float4{1.0f, 1.0f, 1.0f, 1.0f}};
    for (HumanGoal& goal : e.pose.m_GoalArray.m_Data)
        goal.m_X = InFrame(e.pose.m_RootX, goal.m_X);
    e.output.previousLeftFootX = InFrame(e.relPrev, e.output.previousLeftFootX);
    e.output.previousRightFootX = InFrame(e.relPrev, e.output.previousRightFootX);
}

void ComputeDelta(HumanClipEvaluation& e)
{
    // A looping step can cross the clip's end, where the current motion lies behind the previous
    // one; the whole cycle counts are passed so that the wrap can be accounted for. Without
    // looping, equal times give exactly no motion, whatever the two transforms hold.
    if (e.clip.m_LoopTime)
        e.delta = LoopingStepDelta(e.mCur, e.mPrev, e.mStart, e.mStop, e.previous.whole, e.current.whole,
                                   e.input.speed);
    else if (e.input.previousNormalizedTime == e.input.normalizedTime)
        e.delta = xform();
    else
        e.delta = math::XformInvMulNoScale(e.mPrev, e.mCur);
    BakeMotionDelta(e.clip, !e.hasMotion, e.delta);
    // Expressed in the current motion's space, the frame in which ComposeTarget appends the root
    // and the goal.
    e.output.targetX = math::XformInvMulNoScale(e.mCur, e.mTarget);
}

void Mirror(HumanClipEvaluation& e)
{
    if (!e.mirrorOn)
        return;
    MirrorHumanPose(e.pose);
    e.delta = math::XformMirror(e.delta);
    // The left foot is saved first, since the next line overwrites it and the right foot needs its
    // old value.
    const xform left = e.output.previousLeftFootX;
    e.output.previousLeftFootX = MirrorGoalX(e.output.previousRightFootX, 0);
    e.output.previousRightFootX = MirrorGoalX(left, 1);
    e.output.targetX = math::XformMirror(e.output.targetX);
    // The parts of the target are mirrored one by one, and only those that ComposeTarget will use
    // for this index, so the mirror has to come before the composition.
    if (e.targetIndex >= 1)
        e.relTarget = math::XformMirror(e.relTarget);
    if (e.targetIndex >= 2)
        e.goalTarget = MirrorGoalX(e.goalTarget, e.targetIndex - 2);
}

void ComposeTarget(HumanClipEvaluation& e)
{
    // The chain grows with the index: motion for 0, motion x root for 1, motion x root x goal from
    // 2 on.
    if (e.targetIndex >= 1)
        e.output.targetX = math::XformMulNoScale(e.output.targetX, e.relTarget);
    if (e.targetIndex >= 2)
        e.output.targetX = math::XformMul(e.output.targetX, e.goalTarget);
}

// One foot's linear and angular speed from its previous transform to the
// current goal moved by the frame's delta.
void FootSpeed(const xform& delta, const xform& goal, const xform& previous, float inverseTime, float* speeds)
{
    // The goal is in the current motion's space; the delta carries it into the previous motion's
    // space, where the previous foot already is.
    const xform x = math::XformMul(delta, goal);
    const xform local = math::XformInvMul(previous, x);
    speeds[0] = std::sqrt(math::Dot(local.t, local.t)) * inverseTime;
    const float4 qd = math::QuatMul(math::QuatConj(previous.q), x.q);
    const float w = qd.w == 0.0f ? kSmallestRotationW : qd.w;
    // Each axis is taken as twice the arctangent of its component over w, so q and -q give the
    // same speed. A 90 degree turn about y has y / w = 1 and gives 1.571; times an inverse time of
    // 30 that is about 47.1.
    const float ax = 2.0f * std::atan(qd.x / w);
    const float ay = 2.0f * std::atan(qd.y / w);
    const float az = 2.0f * std::atan(qd.z / w);
    speeds[1] = std::sqrt(ax * ax + ay * ay + az * az) * inverseTime;
}

void WriteOutputs(HumanClipEvaluation& e)
{
    PlayableMotionOutput& out = e.output;
    out.motionX = e.mCur;
    // Stored before SetVelocitiesFromDelta, which is handed no other time.
    out.deltaTime = ClipMotionDeltaTime(e.clip, e.input);
    SetVelocitiesFromDelta(out, e.delta);
    // Linear then angular speed, left foot then right. They are cleared before the early return
    // because a time of 0 has no usable reciprocal.
    std::fill_n(out.footSpeeds, 4, 0.0f);
    if (out.deltaTime == 0.0f)
        return;
    const float inverseTime = math::Reciprocal(out.deltaTime);
    FootSpeed(e.delta, e.pose.m_GoalArray[0].m_X, out.previousLeftFootX, inverseTime, &out.footSpeeds[0]);
    FootSpeed(e.delta, e.pose.m_GoalArray[1].m_X, out.previousRightFootX, inverseTime, &out.footSpeeds[2]);
}

// Non-finite times: the sampled pose, no motion.
void RefuseTimes(const ClipMuscleConstant& muscleConstant, const float* values, PlayableMotionOutput& output,
                 HumanPose& pose)
{
    // The pose keeps its root and goals as sampled, with no loop blend or mirror; the previous
    // transforms in the output are left alone.
    HumanPoseFromValues(muscleConstant, values, pose);
    output.deltaTime = 0.0f;
    output.linearVelocity = output.angularVelocity = float4{};
    output.motionX = output.targetX = xform();
    std::fill_n(output.footSpeeds, 4, 0.0f);
}
} // namespace humanmotion

ClipMotionTime HumanTargetMotionTime(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input)
{
    // Exactly 1 means the end of the clip, with no whole cycle counted, and not the start of the
    // next cycle.
    if (input.targetNormalizedTime == 1.0f)
        return ClipMotionTime{1.0f, 0.0f, muscleConstant.m_StopTime};
    return ComputeClipMotionTime(muscleConstant, input, input.targetNormalizedTime);
}

void EvaluateHumanClipMotion(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input,
                             const float* values, PlayableMotionOutput& output, HumanPose& pose,
                             ClipSamplingState& state)
{
    using namespace humanmotion;
    // Tested before anything is derived from the times, since the stages turn cycle counts into
    // integers.
    if (!ClipEvaluationInputIsFinite(input))
    {
        RefuseTimes(muscleConstant, values, output, pose);
        return;
    }
    HumanClipEvaluation e(muscleConstant, input, output, pose, state);
    ComputeTimes(e);
    SampleCurrentPose(e, values);
    BuildMotionTransforms(e);
    SampleTarget(e);
    if (!e.hasMotion)
        ProjectMotionOntoGround(e);
    RelateRootsToMotion(e);
    BlendLoop(e);
    WritePoseRootAndGoals(e);
    ComputeDelta(e);
    Mirror(e);
    ComposeTarget(e);
    WriteOutputs(e);
}
} // namespace torvane
