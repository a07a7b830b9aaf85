#pragma once
// The bones an avatar is described with, as the engine holds them when
// scripts hand them over: a model's bone mapped to a human bone with the
// limits of that bone's muscles, and a skeleton bone with its pose. Plain
// values; text is UTF-8. Every field other than the texts keeps the bits
// scripts gave it.
#include <cstdint>
#include <string>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

// The limits of a human bone's muscles: eleven 32-bit values.
struct HumanLimit
{
    Vector3f min;
    Vector3f max;
    Vector3f center;
    float axisLength = 0.0f;
    int32_t useDefaultValues = 0;
};
static_assert(sizeof(HumanLimit) == 44, "eleven 32-bit values");

struct HumanBone
{
    std::string boneName;   // the model's bone
    std::string humanName;  // the human bone it stands for
    HumanLimit limit;
};

struct SkeletonBone
{
    std::string name;
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
    int32_t transformModified = 0;
};
