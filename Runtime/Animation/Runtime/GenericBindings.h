#pragma once
// The generic bindings of a muscle clip, in the order of its m_IndexArray
// (the animator's attribute table, AnimatorAttributeNames.h): motion
// transform 0-6, root transform 7-13, the four goals (left foot, right
// foot, left hand, right hand) 14-41, the 52 body muscles 42-93, the 20
// finger muscles of the left hand 94-113 and of the right hand 114-133, and
// the translation degrees of freedom of seven bones 134-154. A transform is
// T.x, T.y, T.z, then Q.x, Q.y, Q.z, Q.w.
//
// HumanPoseFromValues fills a human pose from any float array indexed by
// clip curve: the values sampled at the current time, or (from the value
// pairs) the clip's start values.
//
// Threading: pure functions over the caller's pose; the binding table is
// built at start-up and only read.
#include "Runtime/Animation/Runtime/AnimatorAttributeNames.h"
#include "Runtime/Animation/Runtime/ClipMuscle.h"

namespace torvane
{
enum GenericBindingIndex : int
{
    kBindingMotionT = 0,
    kBindingMotionQ = 3,
    kBindingRootT = 7,
    kBindingRootQ = 10,
    kBindingGoalFirst = 14,       // 7 per goal
    kBindingBodyMuscleFirst = 42,  // 52
    kBindingLeftHandFirst = 94,    // 20
    kBindingRightHandFirst = 114,  // 20
    kBindingTDoFFirst = 134,       // 3 per bone
    kGenericBindingCount = 155,
};
constexpr int kGoalCount = 4;
constexpr int kBodyMuscleCount = 52;
constexpr int kHandMuscleCount = 20;
constexpr int kTDoFBoneCount = 7;  // Spine, Chest, Neck, LeftUpperLeg, RightUpperLeg, LeftShoulder, RightShoulder

// The root transform (t, normalised q, scale 1), the goals' t and q (their
// scale, weights and hints kept), every muscle and translation degree of
// freedom; a binding without a curve reads 0, or 1 for a rotation's w, so a
// missing rotation is the identity, and so is one whose curves sample to
// zero length. The look-at fields and the hands' other fields are kept.
void HumanPoseFromValues(const ClipMuscleConstant& muscleConstant, const float* values, HumanPose& pose);
// The same from an array of value pairs, reading the first of each.
void HumanPoseFromValuePairs(const ClipMuscleConstant& muscleConstant, const ValueDelta* pairs, HumanPose& pose);
// The pose at the clip's start: its m_ValueArrayDelta start values.
void HumanPoseFromDeltaStarts(const ClipMuscleConstant& muscleConstant, HumanPose& pose);
} // namespace torvane
