#pragma once
// The runtime's four-float values as the scene's transform values: a
// position or scale as a vector (w dropped) and a rotation normalised (the
// identity for a zero quaternion); and the scene's values as four floats
// (a vector with the w given). Pure functions, any thread.
#include <xmmintrin.h>

#include "Runtime/Animation/Runtime/Float4Math.h"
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

// PoseRotation of four rotations at once, `out[i]` of `q[i]` (x, y, z, w
// lanes), the same bits as four calls: the squared lengths summed in its
// order and their square roots for all four in one register each. Always
// inlined: called, the registers would go through memory.
[[gnu::always_inline]] inline void PoseRotations(const __m128 (&q)[4], __m128 (&out)[4])
{
    __m128 x = _mm_mul_ps(q[0], q[0]);
    __m128 y = _mm_mul_ps(q[1], q[1]);
    __m128 z = _mm_mul_ps(q[2], q[2]);
    __m128 w = _mm_mul_ps(q[3], q[3]);
    _MM_TRANSPOSE4_PS(x, y, z, w);  // lane i: the squares of q[i]
    const __m128 lengths = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(x, y), z), w));
    const int positive = _mm_movemask_ps(_mm_cmpgt_ps(lengths, _mm_setzero_ps()));
    const __m128 identity = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
    const __m128 length[4] = {torvane::math::BroadcastLane<0>(lengths), torvane::math::BroadcastLane<1>(lengths),
                              torvane::math::BroadcastLane<2>(lengths), torvane::math::BroadcastLane<3>(lengths)};
    if (positive == 0xf)
    {
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
            out[i] = _mm_div_ps(q[i], length[i]);
        return;
    }
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        out[i] = (positive >> i & 1) != 0 ? _mm_div_ps(q[i], length[i]) : identity;
}

inline Quaternionf PoseRotation(__m128 q)
{
    Quaternionf rotation;
    _mm_storeu_ps(&rotation.x, q);
    return rotation;
}

inline torvane::math::float4 PoseFloat4(const Vector3f& v, float w)
{
    return {v.x, v.y, v.z, w};
}

inline torvane::math::float4 PoseFloat4(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}
