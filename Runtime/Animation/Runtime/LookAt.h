#pragma once
// Look-at: turns a humanoid's spine, chest, neck, head and eyes towards the
// pose's m_LookAtPosition, each by a share of the four m_LookAtWeight lanes
// (each clamped to [0, 1]): 0 how far the gaze may turn from the head's
// present direction, 1 the body (spine and chest), 2 the head (neck and
// head), 3 the eyes. A head looks along the -y axis of its axes frame, an
// eye along +x of its own; the eye centre is the head moved to the
// midpoint of the eyes' default translations when both eyes exist.
//
// Works on the human skeleton's local pose with the matching global pose,
// which must be current on entry; a target opposite the look direction
// leaves the bone as it is.
//
// Threading: pure functions over poses the caller owns; nothing allocates.
#include "Runtime/Animation/Runtime/ClipMuscle.h"
#include "Runtime/Animation/Runtime/Human.h"

namespace torvane
{
// The rotation to apply to a bone at `bone` so that the line from `pivot`
// along `direction` (negated, taken in `frame`) turns towards `target`,
// its vector part scaled by `weight` before normalising.
math::float4 LookAtRotation(const math::float4& bone, const math::float4& pivot, const math::float4& frame,
                            const math::float4& direction, const math::float4& target, float weight);
// The head's position moved to the eyes' midpoint (the head itself without both eyes).
math::float4 EyeCentre(const Human& human, const SkeletonPose& global);
// The look-at step of the inverse kinematics.
void SolveLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global);
} // namespace torvane
