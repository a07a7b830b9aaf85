#pragma once
// Goal inverse kinematics of a humanoid: after retargeting, the pose's
// look-at target and its four limb goals (left foot, right foot, left
// hand, right hand) correct the human skeleton's local pose: first the
// look-at, then each goal's position (limb stretch, a two-bone solve and
// an optional hint for the middle joint), then each goal's rotation.
// Weights are clamped to [0, 1]; a weight of 0 or below does nothing.
//
// Degenerate limbs are skipped rather than solved: zero-length segments, a
// straight limb (no bending plane), a goal or hint on the limb's line.
//
// Threading: pure functions over poses the caller owns; nothing allocates.
#include "Runtime/Animation/Runtime/ClipMuscle.h"
#include "Runtime/Animation/Runtime/Human.h"

namespace torvane
{
// `global` must hold the global transforms of `local` on entry; both
// change, the pose is only read.
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global);
// Lengthens the two lower segments (the middle and end nodes' local
// translations) by up to `stretch` once the target lies beyond
// 1 - stretch of the limb's length.
void StretchLimb(const Skeleton& skeleton, SInt32 upper, SInt32 middle, SInt32 end, const math::float4& target,
                 float stretch, SkeletonPose& local, SkeletonPose& global);
// The two-bone solve: the middle joint bends so that the end reaches the
// goal's distance, the upper joint turns the end onto the goal; the middle
// follows the weight linearly, the upper with 1 - (1 - weight)^4.
void SolveLimb(const Skeleton& skeleton, SInt32 upper, SInt32 middle, SInt32 end, const math::float4& goal,
               SkeletonPose& local, SkeletonPose& global, float weight);
// Swings the limb about the line from the upper joint to the end so that
// the middle joint's bend turns towards the hint: fully once the bend
// exceeds twice `bendFraction` of the limb's length, not at all below it.
void ApplyLimbHint(const Skeleton& skeleton, SInt32 upper, SInt32 middle, SInt32 end, const math::float4& hint,
                   SkeletonPose& local, SkeletonPose& global, float weight, float bendFraction);
// The hint a goal gets by default: the elbow, or the knee moved 0.25 x
// m_Scale against the foot frame's y axis.
math::float4 DefaultGoalHint(const Human& human, const SkeletonPose& global, int goal);
} // namespace torvane
