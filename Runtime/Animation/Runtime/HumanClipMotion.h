#pragma once
// The motion of a humanoid clip for one evaluation, after the clip
// playable stored the previous-time transforms (SampleHumanMotionAtPrevious)
// and sampled the clip's curves at the current time: the human pose with
// its body root relative to the clip's motion transform, the frame's motion
// as an elapsed time with velocities, a target transform for a chosen body
// part at a chosen time, and the feet speeds.
//
// It works on five points of the clip's time line (start, stop, previous,
// current, target) in stages over one evaluation record: times; the pose at
// the current time; the motion transforms from the motion curves, or from
// the body root projected onto the ground (height from the feet,
// orientation offset, level, the start's position and heading removed, the
// bake settings); the body root relative to the motion; the loop blend
// (spreading the end-to-start mismatch over the cycle, whole cycles to the
// target); the pose's root and goals; the motion delta across loop cycles
// and its bake; the target; mirroring; the outputs.
//
// Times and speed that are not finite are refused at once: the pose holds
// the sampled values, and the motion output no motion (deltaTime 0, zero
// velocities and feet speeds, identity motionX and targetX).
//
// Threading: on the evaluation thread of one playable output; writes only
// its pose, motion output and sampling state. Nothing allocates.
#include "Runtime/Animation/Runtime/ClipRootMotion.h"

namespace torvane
{
// The target's time: exactly 1 is the clip's stop (u 1, cycle 0) whatever
// the loop and cycle offset; otherwise ComputeClipMotionTime of the target
// time, wrapped when its own fraction is negative.
ClipMotionTime HumanTargetMotionTime(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input);
// values: one float per clip curve at the current time (may be null for a
// clip without curves); pose is overwritten.
void EvaluateHumanClipMotion(const ClipMuscleConstant& muscleConstant, const ClipEvaluationInput& input,
                             const float* values, PlayableMotionOutput& output, HumanPose& pose,
                             ClipSamplingState& state);
} // namespace torvane
