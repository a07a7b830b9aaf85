#pragma once
// The limb twist fix-up: moves rotation between a bone and its child so
// that the bone keeps to what its muscle space can express (an elbow or
// knee bent sideways loses that bend, a forearm gives its twist to the
// upper arm) while the bone keeps pointing where it pointed and the child
// keeps its orientation relative to the bone's parent.
//
// All of these change rotations only and work on the local pose of the
// human skeleton; the global pose is scratch: afterwards it holds, for the
// bone's parent (set to the identity), the bone and the child, rotations
// relative to the bone's parent, so callers recompute global transforms
// before using them. Bones without axes, or missing bones, are left alone;
// opposite bone directions keep the rotation as it is.
//
// Threading: pure functions over poses the caller owns; nothing allocates.
#include "Runtime/Animation/Runtime/Human.h"

namespace torvane
{
// RestrictBoneRotation over the lower and upper arms and legs, lower first.
void RestrictLimbRotations(const Human& human, SkeletonPose& local, SkeletonPose& global);
// Takes the bone's local rotation through its muscles and back (dropping
// what a zero limit forbids, wrapping each lane), then restores its
// direction and gives the child the rotation that keeps its orientation.
// `bone` and `child` are human bone indices.
void RestrictBoneRotation(const Human& human, SkeletonPose& local, SkeletonPose& global, int bone, int child);
// Turns `rotation` by the shortest arc that brings the node's bone axis
// (x of rotation x PostQ) back to where `oldRotation` had it.
void KeepBoneDirection(const Skeleton& skeleton, const math::float4& oldRotation, math::float4& rotation, SInt32 node);
// Moves the child's twist into the bone, at most `iterations` passes,
// stopping once the child's twist is below `toleranceDegrees` or (from the
// third pass on) grows.
void MoveTwistToParentBone(const Human& human, SkeletonPose& local, SkeletonPose& global, int bone, int child,
                           int iterations, float toleranceDegrees);
// Sets the goal's end bone to the global rotation `rotation` (the global
// pose current for its parent) and moves the end bone's twist beyond 0.05
// degree into the middle bone.
void ApplyGoalRotation(const Human& human, const math::float4& rotation, int goal, SkeletonPose& local,
                       SkeletonPose& global);
} // namespace torvane
