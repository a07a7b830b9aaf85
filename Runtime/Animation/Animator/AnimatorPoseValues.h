#pragma once
// The runtime's four-float values as the scene's transform values: a
// position or scale as a vector (w dropped) and a rotation normalised (the
// identity for a zero quaternion); and the scene's values as four floats
// (a vector with the w given). Pure functions, any thread.
#include <xmmintrin.h>

#include "Runtime/Animation/Runtime/Xform.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

inline Vector3f PoseVector(const torvane::math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline Quaternionf PoseRotation(const torvane::math::float4& q)
{
    // The processor's square root as std::sqrt takes it, without the error
    // report for a negative argument (a sum of squares never is one).
    const float length = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w)));
    return length > 0.0f ? Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length) : Quaternionf(0, 0, 0, 1);
}

inline torvane::math::float4 PoseFloat4(const Vector3f& v, float w)
{
    return {v.x, v.y, v.z, w};
}

inline torvane::math::float4 PoseFloat4(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}
