/*
 * Gives Vec3 its arithmetic and Quat its rotation operations, all by value and without state. The
 * rotation functions expect unit quaternions and do not normalize, so a caller that accumulates
 * products has to keep them at unit length.
 */
#pragma once
// Small vector and rotation helpers shared by the cloth cooker and solver
// and the character controller.
// Threading: values only.
#include <cmath>

#include "Kits/Physics3D/Physics3DTypes.h"

namespace physics3d::clothmath
{
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline Vec3& operator-=(Vec3& a, Vec3 b) { return a = a - b; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

inline Quat Conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }
// The product applies b first and then a, so the order of the arguments matters.
inline Quat Multiply(Quat a, Quat b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Rotates with two cross products instead of building a matrix.
inline Vec3 Rotate(Quat q, Vec3 v)
{
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}
// The conjugate is the inverse only because q has unit length.
inline Vec3 RotateInverse(Quat q, Vec3 v) { return Rotate(Conjugate(q), v); }
// The rotation scaled by t along the shortest arc from identity (t in [0, 1]).
inline Quat ScaleRotation(Quat q, float t)
{
    // q and -q are the same rotation; the one with w >= 0 turns by at most 180 degrees.
    if (q.w < 0.0f)
        q = {-q.x, -q.y, -q.z, -q.w};
    // Rounding can push w slightly above 1, where acos would give NaN.
    const float angle = 2.0f * std::acos(std::fmin(1.0f, q.w));
    const float s = std::sqrt(std::fmax(0.0f, 1.0f - q.w * q.w));
    // s is the sine of the half angle. Near zero the axis cannot be recovered by dividing by it,
    // so the result is identity.
    if (s < 1e-6f)
        return Quat();
    // A quarter turn about y, (0, 0.7071, 0, 0.7071), with t = 0.5 gives a half angle of 22.5
    // degrees and (0, 0.3827, 0, 0.9239), an eighth turn.
    const float half = 0.5f * angle * t;
    const float k = std::sin(half) / s;
    return {q.x * k, q.y * k, q.z * k, std::cos(half)};
}
} // namespace physics3d::clothmath
