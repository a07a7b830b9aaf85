/*
 * Fixed tables that tie the humanoid's names, bones, muscles, translations and goals together by
 * index. A position in one table is the key into others, and pose code uses the same numbers
 * directly, so reordering or inserting an entry means changing the matching tables, the enum and
 * the constants in the header together.
 */
#include "Runtime/Animation/Runtime/HumanNames.h"

namespace torvane::human
{
const char* const kFingerNames[kFingerCount] = {"Thumb", "Index", "Middle", "Ring", "Little"};
const char* const kFingerBoneNames[kFingerBoneCount] = {"Proximal", "Intermediate", "Distal"};
// The spread muscle sits second, at kFingerSpreadMuscle, which is why kPhalanxStretchMuscle skips
// index 1.
const char* const kFingerMuscleNames[kFingerMuscleCount] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
// Same order as the HumanBone enum: index 7 is "Spine" and kSpine.
const char* const kHumanBoneNames[kHumanBoneCount] = {
    "Hips",         "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg",  "RightLowerLeg", "LeftFoot",
    "RightFoot",    "Spine",        "Chest",         "Neck",          "Head",          "LeftShoulder",
    "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand",
    "RightHand",    "LeftToes",     "RightToes",     "LeftEye",       "RightEye",      "Jaw"};
// The position is the muscle number: 0-17 the spine to the jaw, 18-25 the left leg, 26-33 the
// right leg, 34-42 the left arm, 43-51 the right arm. Left and right runs must list their muscles
// in the same order, because mirroring exchanges them entry by entry.
const char* const kBodyMuscleNames[kBodyMuscleCount] = {
    "Spine Front-Back",
    "Spine Left-Right",
    "Spine Twist Left-Right",
    "Chest Front-Back",
    "Chest Left-Right",
    "Chest Twist Left-Right",
    "Neck Nod Down-Up",
    "Neck Tilt Left-Right",
    "Neck Turn Left-Right",
    "Head Nod Down-Up",
    "Head Tilt Left-Right",
    "Head Turn Left-Right",
    "Left Eye Down-Up",
    "Left Eye In-Out",
    "Right Eye Down-Up",
    "Right Eye In-Out",
    "Jaw Close",
    "Jaw Left-Right",
    "Left Upper Leg Front-Back",
    "Left Upper Leg In-Out",
    "Left Upper Leg Twist In-Out",
    "Left Lower Leg Stretch",
    "Left Lower Leg Twist In-Out",
    "Left Foot Up-Down",
    "Left Foot Twist In-Out",
    "Left Toes Up-Down",
    "Right Upper Leg Front-Back",
    "Right Upper Leg In-Out",
    "Right Upper Leg Twist In-Out",
    "Right Lower Leg Stretch",
    "Right Lower Leg Twist In-Out",
    "Right Foot Up-Down",
    "Right Foot Twist In-Out",
    "Right Toes Up-Down",
    "Left Shoulder Down-Up",
    "Left Shoulder Front-Back",
    "Left Arm Down-Up",
    "Left Arm Front-Back",
    "Left Arm Twist In-Out",
    "Left Forearm Stretch",
    "Left Forearm Twist In-Out",
    "Left Hand Down-Up",
    "Left Hand In-Out",
    "Right Shoulder Down-Up",
    "Right Shoulder Front-Back",
    "Right Arm Down-Up",
    "Right Arm Front-Back",
    "Right Arm Twist In-Out",
    "Right Forearm Stretch",
    "Right Forearm Twist In-Out",
    "Right Hand Down-Up",
    "Right Hand In-Out",
};

// Rows are x, y, z, so they run against the order of the names: muscle 18, the upper leg's
// front-back, is in lane z. A foot's "Twist" muscle drives lane y, as its x lane has none. A right
// limb's row is the left one plus 8 for legs or plus 9 for arms: {38, 37, 36} becomes {47, 46,
// 45}.
const int kBoneMuscle[kHumanBoneCount][3] = {
    {-1, -1, -1}, // Hips
    {20, 19, 18}, // LeftUpperLeg
    {28, 27, 26}, // RightUpperLeg
    {22, -1, 21}, // LeftLowerLeg
    {30, -1, 29}, // RightLowerLeg
    {-1, 24, 23}, // LeftFoot
    {-1, 32, 31}, // RightFoot
    {2, 1, 0},    // Spine
    {5, 4, 3},    // Chest
    {8, 7, 6},    // Neck
    {11, 10, 9},  // Head
    {-1, 35, 34}, // LeftShoulder
    {-1, 44, 43}, // RightShoulder
    {38, 37, 36}, // LeftUpperArm
    {47, 46, 45}, // RightUpperArm
    {40, -1, 39}, // LeftLowerArm
    {49, -1, 48}, // RightLowerArm
    {-1, 42, 41}, // LeftHand
    {-1, 51, 50}, // RightHand
    {-1, -1, 25}, // LeftToes
    {-1, -1, 33}, // RightToes
    {-1, 13, 12}, // LeftEye
    {-1, 15, 14}, // RightEye
    {-1, 17, 16}, // Jaw
};
const int kPhalanxStretchMuscle[kFingerBoneCount] = {0, 2, 3};
// Front-back, nod, down-up and jaw close keep their sign; sideways and twisting muscles flip.
const float kMirrorMuscleSign[18] = {1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1};
// MirrorHumanPose exchanges entries 3 with 4 and 5 with 6 by number, so the left and right pairs
// must stay there.
const TranslationDoF kTranslationDoF[kTranslationDoFCount] = {
    {kSpine, kHips},          {kChest, kSpine},         {kNeck, kChest},          {kLeftUpperLeg, kHips},
    {kRightUpperLeg, kHips}, {kLeftShoulder, kChest}, {kRightShoulder, kChest},
};
// Feet must come first and each left limb directly before its right one: callers test goal < 2 for
// a leg, and mirroring swaps neighbours.
const Limb kGoalLimb[kGoalCount] = {{kLeftUpperLeg, kLeftLowerLeg, kLeftFoot},
                                   {kRightUpperLeg, kRightLowerLeg, kRightFoot},
                                   {kLeftUpperArm, kLeftLowerArm, kLeftHand},
                                   {kRightUpperArm, kRightLowerArm, kRightHand}};

int TranslationDoFBone(int i)
{
    // For example, 3 gives kLeftUpperLeg and 7 gives -1.
    return i >= 0 && i < int(kTranslationDoFCount) ? kTranslationDoF[i].bone : -1;
}
} // namespace torvane::human
