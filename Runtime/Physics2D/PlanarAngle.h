#pragma once

#include <cmath>

#include "Runtime/Foundation/Math/Quaternion.h"

// The turn of a rotation about the world z axis, radians: the one angle a 2D
// body keeps of its Transform's rotation.
inline float PlanarAngle(const Quaternionf& rotation)
{
    return 2.0f * std::atan2(rotation.z, rotation.w);
}
