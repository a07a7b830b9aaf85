#pragma once
// Avatar bones crossing between scripts and the engine: the managed
// KyvexEngine.HumanBone and KyvexEngine.SkeletonBone records as their
// storage lies (the mirrors below), turned into the engine's records and
// back. Texts become UTF-8 (a null string becomes the empty text, as every
// string argument does) and come back as new managed strings, so null comes
// back as ""; every other field is copied bit for bit (NaN payloads and -0
// kept).
//
// Threading: any thread attached to the runtime. Strings go into managed
// storage through the collector's write barrier, so a mirror may lie on the
// stack, in an array or inside an object.
#include <vector>

#include "Runtime/Animation/Animator/AvatarBones.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

// The storage of a managed KyvexEngine.HumanBone.
struct ScriptingHumanBone
{
    ScriptingStringPtr boneName;
    ScriptingStringPtr humanName;
    HumanLimit limit;
};
static_assert(sizeof(ScriptingHumanBone) == 2 * sizeof(void*) + 48, "two references and the limits, padded");

// The storage of a managed KyvexEngine.SkeletonBone.
struct ScriptingSkeletonBone
{
    ScriptingStringPtr name;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    int32_t transformModified;
};
static_assert(sizeof(ScriptingSkeletonBone) == sizeof(void*) + 48, "a reference and eleven values, padded");

HumanBone HumanBoneFromScripting(const ScriptingHumanBone& managed);
SkeletonBone SkeletonBoneFromScripting(const ScriptingSkeletonBone& managed);
// Fills every field of `managed` from the engine's record.
void HumanBoneToScripting(const HumanBone& native, ScriptingHumanBone& managed);
void SkeletonBoneToScripting(const SkeletonBone& native, ScriptingSkeletonBone& managed);

// Arrays: a null array gives no records. The managed arrays are of the
// common classes humanBone and skeletonBone; null when the engine assembly
// lacks the class.
std::vector<HumanBone> HumanBonesFromScripting(ScriptingArrayPtr array);
std::vector<SkeletonBone> SkeletonBonesFromScripting(ScriptingArrayPtr array);
ScriptingArrayPtr HumanBonesToScripting(const std::vector<HumanBone>& bones);
ScriptingArrayPtr SkeletonBonesToScripting(const std::vector<SkeletonBone>& bones);
