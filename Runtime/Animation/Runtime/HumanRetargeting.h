#pragma once
// Retargeting: a human pose, which belongs to no skeleton, made a local pose
// of one avatar's human skeleton. Muscles become bone rotations through the
// bones' axes; the pose's body transform (the body's centre of mass and the
// body frame's rotation, in units of the avatar's m_Scale) places the
// skeleton's root, and the Hips are put so that the skeleton's own centre
// of mass and body frame coincide with it. The goals are carried into the
// avatar's space for inverse kinematics.
//
// Degenerate bodies stay finite: a massless body is centred on its Hips,
// and a body whose side and up directions are parallel (or zero) takes the
// reference body rotation.
//
// Threading: pure functions over poses the caller owns; nothing allocates.
#include "Runtime/Animation/Runtime/ClipMuscle.h"
#include "Runtime/Animation/Runtime/Human.h"

namespace torvane
{
// Writes `output` (the pose with its body and goal transforms in the
// avatar transform's space, its muscles folded for missing bones) and
// `local` (the result); `global` is scratch and holds no consistent pose
// afterwards. With a muscle pose, the bone rotations, finger values and
// translations come from it and the body transform from `pose`. The
// output's look-at fields and goal weights and hints are not written.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* musclePose,
                             const math::xform& avatarX, HumanPose& output, SkeletonPose& local, SkeletonPose& global);
// The mass-weighted mean of the body segments' centres over the bones the
// avatar has (the Hips' position for a massless body).
math::float4 BodyCenterOfMass(const Human& human, const SkeletonPose& global);
// The body frame (up from the legs to the arms, side from left to right)
// relative to the avatar's reference body rotation m_RootX.q.
math::float4 BodyRotation(const Human& human, const SkeletonPose& global);
// The pose's translation degrees of freedom onto their bones' local
// translations, each measured in its reference bone's axes frame and scaled
// by m_Scale; a translation whose bone or reference bone is missing is
// skipped.
void ApplyTranslationDoF(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global);
namespace retargeting
{
// The rotation whose matrix has the columns x, y and z (a right-handed
// orthonormal frame).
math::float4 MatrixToQuat(const math::float4& x, const math::float4& y, const math::float4& z);
} // namespace retargeting
} // namespace torvane
