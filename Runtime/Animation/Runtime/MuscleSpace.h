#pragma once
// Muscle space: a humanoid pose as muscle values, independent of any
// skeleton, and its conversion to the local rotations of one avatar's human
// skeleton through the Axes of each bone's node. Three muscle values drive
// one node: lane x the twist about the bone's own axis, then y and z; a
// value of 0 is the reference pose, +-1 the lane's limits.
//
// Conversions use the half-angle tangent of the turn polynomial one way and
// single-precision atanf the other, so a round trip is exact to the
// polynomial's accuracy (a few 1e-4 rad), not to the float epsilon.
//
// Threading: pure functions over poses the caller owns; nothing allocates.
#include "Runtime/Animation/Runtime/ClipMuscle.h"
#include "Runtime/Animation/Runtime/Human.h"

namespace torvane
{
// Axes kinds: how the three lane angles compose.
constexpr UInt32 kAxesSwingTwist = 1; // swing x twist, the twist applied first
constexpr UInt32 kAxesTwistSwing = 2; // twist x swing
constexpr UInt32 kAxesEuler = 3;      // rotZ(c) x rotY(b) x rotX(a), signs not applied

// The rotation in the node's parent space that the axes and muscle values
// give: normalize(PreQ x q x conj(PostQ)), q the rotation in axes space.
math::float4 AxesMusclesToRotation(const Axes& axes, const math::float4& muscles);
// The muscle values of a local rotation (lane w 0); not clamped to [-1, 1].
math::float4 AxesRotationToMuscles(const Axes& axes, const math::float4& rotation);
// The reference-pose rotation of the axes: normalize(PreQ x conj(PostQ)).
math::float4 ZeroMuscleRotation(const Axes& axes);
// The axes of a node, null when it has none (or the index leaves the array).
const Axes* NodeAxes(const Skeleton& skeleton, SInt32 node);

// Sets the rotation of the node's local transform from three muscle values
// (lane w ignored); a node without axes gets normalize(m0, m1, m2, 1).
void MusclesToBoneRotation(const Skeleton& skeleton, SkeletonPose& local, const math::float4& muscles, SInt32 node);
// The three muscle values of the node's local rotation; for a node without
// axes r.xyz / r.w (w exactly 0 taken as 0.000001).
math::float4 BoneRotationToMuscles(const Skeleton& skeleton, const SkeletonPose& local, SInt32 node);

// Moves the muscles of the optional bones the avatar lacks onto their
// neighbours, in place: Neck onto Head, Chest onto Spine, a shoulder's
// 15% (down-up) and 28.125% (front-back) onto its upper arm.
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);
// The rotations of every mapped human bone but Hips, and of the fingers of
// each hand the avatar has, from the pose's muscles.
void ApplyBodyMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local);
// The finger part for one hand: the proximal phalanx from "1 Stretched"
// (z) and "Spread" (y), the others from their "Stretched" muscle; no twist.
void ApplyFingerMuscles(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local);

// A global rotation of the node into the frame whose x axis is its bone
// (normalize(q x PostQ)) and back; a node without axes keeps the rotation.
math::float4 ToAxesFrame(const Human& human, SInt32 node, const math::float4& rotation);
math::float4 FromAxesFrame(const Human& human, SInt32 node, const math::float4& rotation);

// Identity transforms, everything else 0.
void InitHumanPose(HumanPose& pose);
void InitHandPose(HandPose& pose);
// The constant frame rotation of each goal for target matching.
math::float4 GoalFrameRotation(int goal);
} // namespace torvane
