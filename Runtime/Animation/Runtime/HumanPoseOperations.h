#pragma once
// Arithmetic on whole human poses: copies, whole or restricted by a
// HumanPoseMask, and the blending the mixer, layer mixer and clip playables
// use (accumulation, layers, composition and difference for additive clips,
// weighting, mirroring).
//
// A mask is 66 bits read from three words; bit 0 the root, bits 1-52 the
// body muscles, 53-56 the goals (left foot, right foot, left hand, right
// hand), 57 and 58 the left and right hand fingers, 59-65 the translation
// degrees of freedom. The pose transforms are m_RootX and the four goals'
// m_X; the muscle arrays the body and finger muscles and the translations.
// Goal weights and hints, the grab transforms and other hand fields and the
// look-at fields are never touched by the blending. An output may be the
// same record as an input.
//
// Threading: pure functions over the caller's poses; nothing allocates.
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
// A layer's human mask, or the full mask where the layer has none.
const HumanPoseMask& HumanPoseMaskOrFull(const HumanPoseMask* mask);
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

// Pose transforms the identity, muscle arrays 0.
void ResetHumanPose(HumanPose& pose);
// The start of an accumulation: transforms t 0, q (0, 0, 0, 0), s 1; muscles 0.
void ClearHumanPose(HumanPose& pose);
// sum += weight x pose, each rotation first aligned with the sum's; scales are left.
void AccumulateHumanPose(HumanPose& sum, const HumanPose& pose, float weight);
// Gives the missing weight (1 - total, clamped to [0, 1]) to the identity
// rotation and normalises; positions and muscles are not filled. A sum
// with no rotation left becomes the identity.
void FinishHumanPoseBlend(HumanPose& sum, float totalWeight);
// Resets every part whose mask bit is clear.
void MaskHumanPose(HumanPose& pose, const HumanPoseMask& mask);
// Override blend of the masked parts by `weight`: nothing at 0 or below, a
// copy at 1 or above, else linear (rotations aligned and normalised).
void BlendHumanPoseLayer(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float weight);
// Additive blend of the masked parts: muscles += w layer; a transform moves
// by w of the layer's translation in its own frame and turns by
// weighted(layer.q, w).
void AddHumanPoseLayer(HumanPose& pose, const HumanPose& layer, const HumanPoseMask& mask, float weight);
// out = a composed with b; muscles a + b.
void AddHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& b);
// out = a relative to b (scales 1); muscles a - b.
void SubtractHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& b);
// out = pose scaled by weight: t w t, q weighted(q, w), s 1; muscles w x.
void WeightHumanPose(HumanPose& out, const HumanPose& pose, float weight);
// Mirrors the pose left to right in place; twice gives the pose back.
void MirrorHumanPose(HumanPose& pose);
// A goal's transform seen in the mirror: XformMirror, then its frame turned
// a half turn about y for a foot (goals 0, 1) or about z for a hand (2, 3).
math::xform MirrorGoalX(const math::xform& x, int goal);
} // namespace torvane
