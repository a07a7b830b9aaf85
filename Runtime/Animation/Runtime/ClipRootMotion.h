#pragma once
// The root motion of a muscle clip between a playable's previous and
// current time. A clip may carry the motion curves (m_IndexArray 0-6:
// "MotionT.x" .. "MotionQ.w") and the root curves (7-13); an evaluation
// without human poses derives its motion from the motion curves, or from the
// root curves projected onto the ground, across any number of loop cycles,
// with the clip's orientation offset, level and bake settings
// (ComputeGenericRootMotion). An evaluation with human poses first stores
// the previous-time transforms the human clip motion continues from
// (SampleHumanMotionAtPrevious, then EvaluateHumanClipMotion).
//
// Times: the clip time of a normalised time follows ComputeClipTime (the
// fraction of time + cycle offset, raised by 1 only when the fraction itself
// is negative; see ComputeClipMotionTimes for the previous time). A time or speed that is not finite (Play from the start
// passes -infinity) is refused at once: no motion, identity transforms. Whole
// cycles between two times are clamped to kMaxMotionCycles, and powers of a
// cycle are taken by squaring, so a huge time costs a few products.
//
// Threading: on the evaluation thread of one playable, with its own
// sampling state and motion output; the clip constant is shared, read-only.
// Nothing allocates.
#include <optional>

#include "Runtime/Animation/Runtime/ClipSampling.h"
#include "Runtime/Animation/Runtime/PlayableMotionOutput.h"

namespace torvane
{
// What the clip playable asks of one clip evaluation.
struct ClipEvaluationInput
{
    float normalizedTime = 0.0f;          // current time / clip length (0 for a zero length)
    float previousNormalizedTime = 0.0f;  // previous time / clip length
    SInt32 targetIndex = 0;               // 0 motion, 1 body root, 2 + g goal g (feet, then hands); clamped to 0-5
    float targetNormalizedTime = 1.0f;    // normalised time of the target
    float speed = 1.0f;                   // signed playback speed
    bool mirror = false;                  // mirror requested by the playable
    float cycleOffset = 0.0f;             // added to the clip's m_CycleOffset
};

// Beyond this many whole cycles between two times the motion is not counted.
constexpr int kMaxMotionCycles = 1 << 24;

// One normalised time as the clip plays it.
struct ClipMotionTime
{
    float normalized = 0.0f;  // u, in [0, 1] for finite times (a previous time may lie just outside)
    float whole = 0.0f;       // the cycle number w: the integral part of time + cycle offset
    float clipTime = 0.0f;    // seconds
};
// The clip time of a normalised time (ComputeClipTime's rules): looping, the
// fraction of time + cycle offset, raised by 1 when `raise` says so (by
// default, when that fraction is negative); not looping, the time clamped
// to [0, 1]; 1 - u for a speed with its sign bit set.
ClipMotionTime ComputeClipMotionTime(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input,
                                     float normalizedTime, std::optional<bool> raise = std::nullopt);
// The previous and the current time of an evaluation. Both wrap when the
// current time's fraction is negative, so that the two stay one step apart
// in the same frame of cycles: a step across time 0 (-0.05 to 0.05) is
// sampled just before the start, and one back across it (0.1 to -0.25)
// from just past the end (1.1 to 0.75), never as a jump through the cycle.
struct ClipMotionTimes
{
    ClipMotionTime previous, current;
};
ClipMotionTimes ComputeClipMotionTimes(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input);
// Whether the input's times and speed are all finite.
bool ClipEvaluationInputIsFinite(const ClipEvaluationInput& input);

// The transform of seven curves of the index array at clipTime: the motion
// curves, the root curves, or goal g (0 left foot, 1 right foot, 2 left
// hand, 3 right hand). A missing curve reads 0 (1 for Q.w); the rotation is
// normalised, the scale 1. The samples move the state like any other.
math::xform SampleMotionX(const ClipMuscleConstant& muscleConstant, ClipSamplingState& state, float clipTime);
math::xform SampleRootX(const ClipMuscleConstant& muscleConstant, ClipSamplingState& state, float clipTime);
math::xform SampleGoalX(const ClipMuscleConstant& muscleConstant, ClipSamplingState& state, int goal, float clipTime);
// The same from the curves' stored start and stop values.
math::xform MotionStartX(const ClipMuscleConstant& muscleConstant);
math::xform MotionStopX(const ClipMuscleConstant& muscleConstant);
math::xform RootStartX(const ClipMuscleConstant& muscleConstant);
math::xform RootStopX(const ClipMuscleConstant& muscleConstant);
bool HasMotionCurves(const ClipMuscleConstant& muscleConstant);
bool HasRootCurves(const ClipMuscleConstant& muscleConstant);

// x composed n times (without scale); the identity for n < 1.
math::xform XformPower(const math::xform& x, int n);
// The motion from previous to current across n cycle boundaries of a cycle
// running from first to last: inverse(previous) current for n = 0, else
// inverse(previous) last C^(n-1) inverse(first) current, C = inverse(first) last.
math::xform LoopingMotionDelta(const math::xform& current, const math::xform& previous, const math::xform& first,
                               const math::xform& last, int n);
// The delta between two looping times: the cycle count |wCur - wPrev|
// (clamped; none when it is NaN) and the cycle ends, exchanged when the step runs backward
// through the cycle (the cycle order and the speed's sign disagree).
math::xform LoopingStepDelta(const math::xform& current, const math::xform& previous, const math::xform& start,
                             const math::xform& stop, float wPrevious, float wCurrent, float speed);
// The clip's orientation offset as a turn about +y: the angle wrapped into
// [-180, 180) degrees, (0, sin(a/2), 0, cos(a/2)) by the motion polynomial.
math::float4 OrientationOffsetRotation(float degrees);
// Reduces a motion delta by the bake settings: the rotation as r = xyz / w
// (w 0 read as 1e-6); when `groundOnly`, only the turn about y is kept and
// the loop-blend flags drop the height, the ground plane and the turn; then
// q = normalize(r, 1), so w comes out positive.
void BakeMotionDelta(const ClipMuscleConstant& muscleConstant, bool groundOnly, math::xform& delta);
// (normalizedTime - previousNormalizedTime) x clip length / |speed|; 0 for speed 0.
float ClipMotionDeltaTime(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input);

// Fills deltaTime, both velocities, motionX, motionStartX and motionStopX.
// A clip without motion and root curves gets zero velocities and an
// identity motionX and keeps its deltaTime.
void ComputeGenericRootMotion(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input,
                              PlayableMotionOutput& output, ClipSamplingState& state);
// Fills previousMotionX, previousRootX, previousLeftFootX and
// previousRightFootX at the previous time.
void SampleHumanMotionAtPrevious(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input,
                                 PlayableMotionOutput& output, ClipSamplingState& state);
} // namespace torvane
