#pragma once
// The shared name list of the animation runtime's humanoid description:
// fingers, finger bones, finger muscles, the 24 human bones in bone index
// order and the 52 body muscles. Static texts.
#include <cstddef>

namespace torvane::human
{
constexpr size_t kFingerCount = 5;
constexpr size_t kFingerBoneCount = 3;
constexpr size_t kFingerMuscleCount = 4;
constexpr size_t kHumanBoneCount = 24;
constexpr size_t kBodyMuscleCount = 52;

extern const char* const kFingerNames[kFingerCount];
extern const char* const kFingerBoneNames[kFingerBoneCount];
extern const char* const kFingerMuscleNames[kFingerMuscleCount];
extern const char* const kHumanBoneNames[kHumanBoneCount];
extern const char* const kBodyMuscleNames[kBodyMuscleCount];

// Human bone indices used by the curve attributes.
enum HumanBone
{
    kHips = 0,
    kLeftUpperLeg = 1,
    kRightUpperLeg = 2,
    kLeftFoot = 5,
    kRightFoot = 6,
    kSpine = 7,
    kChest = 8,
    kNeck = 9,
    kLeftShoulder = 11,
    kRightShoulder = 12,
    kLeftHand = 17,
    kRightHand = 18,
};
} // namespace torvane::human
