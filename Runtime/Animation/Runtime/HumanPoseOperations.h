#pragma once
// Copies of human poses, whole or restricted by a HumanPoseMask: 66 bits
// read from three words; bit 0 the root, bits 1-52 the body muscles, 53-56
// the goals (left foot, right foot, left hand, right hand), 57 and 58 the
// left and right hand fingers, 59-65 the translation degrees of freedom.
//
// Threading: pure functions over the caller's poses.
#include "Runtime/Animation/Runtime/ClipMuscle.h"
#include "Runtime/Animation/Runtime/ControllerConstant.h"

namespace torvane
{
constexpr int kHumanPoseMaskRootBit = 0;
constexpr int kHumanPoseMaskFirstMuscleBit = 1;
constexpr int kHumanPoseMaskFirstGoalBit = 53;
constexpr int kHumanPoseMaskLeftHandBit = 57;
constexpr int kHumanPoseMaskRightHandBit = 58;
constexpr int kHumanPoseMaskFirstTDoFBit = 59;
constexpr int kHumanPoseMaskBitCount = 66;

bool HumanPoseMaskHas(const HumanPoseMask& mask, int bit);
// Bits 0-65 set.
HumanPoseMask FullHumanPoseMask();
bool MaskHasLeftFootGoal(const HumanPoseMask& mask);
bool MaskHasRightFootGoal(const HumanPoseMask& mask);

// Unless `musclesOnly`, the root and the four goals' transforms (not their
// weights and hints); always the body muscles, the finger values of both
// hands and the translations. The look-at fields are never copied.
void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool musclesOnly);
// The copy restricted by the mask: a part whose bit is set is copied, one
// whose bit is clear is reset (muscles and fingers 0, root and goal
// transforms the identity with goal weights and hints kept, translations 0).
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
} // namespace torvane
