/*
 * Plain arithmetic on positions held as three floats; the rooted distances build on the squared
 * ones, which are enough for comparing distances.
 */
#pragma once
// Small helpers on float triples (x, y, z, y up) that the navigation
// runtime's files share; "2D" ignores y.
#include <cmath>
#include <cstring>

inline void dtCopy3(float* out, const float* a) { std::memcpy(out, a, sizeof(float) * 3); }

inline void dtLerp3(float* out, const float* a, const float* b, float t)
{
    // t is not clamped, so values outside 0 to 1 extrapolate. out may be a or b itself, because
    // each component is read before it is written.
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] + (b[i] - a[i]) * t;
}

inline float dtDistanceSq3(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}

inline float dtDistance3(const float* a, const float* b) { return std::sqrt(dtDistanceSq3(a, b)); }

inline float dtDistanceSq2D(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return dx * dx + dz * dz;
}

inline float dtDistance2D(const float* a, const float* b) { return std::sqrt(dtDistanceSq2D(a, b)); }

inline float dtLength3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

inline float dtLength2D(const float* v) { return std::sqrt(v[0] * v[0] + v[2] * v[2]); }
