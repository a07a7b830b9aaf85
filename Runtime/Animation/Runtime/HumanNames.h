#pragma once
// The vocabulary of the animation runtime's humanoid description, written
// once: the names of fingers, finger bones, finger muscles, the 24 human
// bones in bone index order and the 52 body muscles; which muscle drives
// which lane of which bone, the mirror signs, the translation degrees of
// freedom and the goals' limbs. Static tables.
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

constexpr size_t kHandMuscleCount = kFingerCount * kFingerMuscleCount;
constexpr size_t kTranslationDoFCount = 7;
constexpr size_t kGoalCount = 4;

// Human bones in bone index order.
enum HumanBone
{
    kHips,
    kLeftUpperLeg,
    kRightUpperLeg,
    kLeftLowerLeg,
    kRightLowerLeg,
    kLeftFoot,
    kRightFoot,
    kSpine,
    kChest,
    kNeck,
    kHead,
    kLeftShoulder,
    kRightShoulder,
    kLeftUpperArm,
    kRightUpperArm,
    kLeftLowerArm,
    kRightLowerArm,
    kLeftHand,
    kRightHand,
    kLeftToes,
    kRightToes,
    kLeftEye,
    kRightEye,
    kJaw,
};

// The body muscle driving each rotation lane of each bone: x the twist about
// the bone's own axis, then y and z; -1 for a lane without a muscle (always
// 0). Every muscle index occurs once.
extern const int kBoneMuscle[kHumanBoneCount][3];
// The finger muscle (index within a finger's four) of each phalanx's z
// lane, and the spread muscle, which drives the proximal phalanx's y lane;
// finger x lanes (twist) have no muscle.
extern const int kPhalanxStretchMuscle[kFingerBoneCount];
constexpr int kFingerSpreadMuscle = 1;
// The signs that mirror body muscles 0-17 (spine, chest, neck, head, eyes,
// jaw) left to right; the limb muscles mirror by exchanging sides.
extern const float kMirrorMuscleSign[18];
// The first left leg, right leg, left arm and right arm muscle and the
// muscles per leg and per arm: mirroring exchanges the two runs of a pair.
constexpr int kLeftLegFirstMuscle = 18;
constexpr int kRightLegFirstMuscle = 26;
constexpr int kLegMuscleCount = 8;
constexpr int kLeftArmFirstMuscle = 34;
constexpr int kRightArmFirstMuscle = 43;
constexpr int kArmMuscleCount = 9;

// The bone of each translation degree of freedom and the bone in whose
// axes frame it is measured.
struct TranslationDoF
{
    int bone;
    int reference;
};
extern const TranslationDoF kTranslationDoF[kTranslationDoFCount];
// The bone of translation i for i 0-6, else -1.
int TranslationDoFBone(int i);

// The three bones of the limb each goal moves (left foot, right foot, left
// hand, right hand).
struct Limb
{
    int upper;
    int middle;
    int end;
};
extern const Limb kGoalLimb[kGoalCount];
} // namespace torvane::human
