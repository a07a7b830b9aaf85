/*
 * Supplies inline 3D vector arithmetic, shared constant vectors and the geometric helpers built on
 * it. Lengths go through Dot, and normalisation divides by that length, with a fallback variant
 * for vectors too short to have a reliable direction. Equality is exact, while
 * CompareApproximately tests each component against a tolerance.
 */
#pragma once
// Vector3f: the engine's 3D vector of 32-bit floats (positions, directions,
// scales, extents). Plain value type; no thread rules.

#include <cmath>

struct Vector3f
{
    float x, y, z;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    // Component access by axis: 0 = x, 1 = y, 2 = z.
    float& operator[](int axis) { return (&x)[axis]; }
    // Indexes from x and depends on the three floats being contiguous, so their declaration order
    // matters; an axis outside 0 to 2 is not caught.
    const float& operator[](int axis) const { return (&x)[axis]; }

    Vector3f& operator+=(const Vector3f& v) { x += v.x; y += v.y; z += v.z; return *this; }
    Vector3f& operator-=(const Vector3f& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // The divisor is not checked: zero yields infinities, or NaN for components that are
    // themselves zero.
    Vector3f& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    // Computed values that differ by a single rounding step compare unequal, and NaN never equals
    // anything.
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }

    static const char* GetTypeString() { return "Vector3f"; }
    // Serialized form: "x", "y", "z" (floats).
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }

    // The constants can only be declared here because Vector3f is still incomplete inside its own
    // body; their definitions follow the struct.
    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
};

// Being constexpr, these are initialised at compile time, so other static initialisers can use
// them regardless of order. Being inline, they can be defined in a header that several source
// files include.
inline constexpr Vector3f Vector3f::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3f Vector3f::xAxis{1.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::yAxis{0.0f, 1.0f, 0.0f};
inline constexpr Vector3f Vector3f::zAxis{0.0f, 0.0f, 1.0f};

inline Vector3f operator+(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3f operator-(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3f operator-(const Vector3f& a) { return Vector3f(-a.x, -a.y, -a.z); }
inline Vector3f operator*(const Vector3f& a, float s) { return Vector3f(a.x * s, a.y * s, a.z * s); }
inline Vector3f operator*(float s, const Vector3f& a) { return Vector3f(a.x * s, a.y * s, a.z * s); }
inline Vector3f operator/(const Vector3f& a, float s) { return Vector3f(a.x / s, a.y / s, a.z / s); }

inline float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of arguments sets the sign: xAxis with yAxis gives zAxis, and swapping them gives
// -zAxis. Parallel or zero inputs give the zero vector, and for perpendicular unit inputs the
// result has unit length.
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Component-wise product.
inline Vector3f Scale(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }
// Avoids the square root, so compare it with squared limits: (1, 2, 2) gives 9, where Magnitude
// gives 3.
inline float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(Dot(v, v)); }
// Unit vector of v; v must not be zero (see NormalizeSafe / NormalizeRobust).
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
// Unit vector of v, or `fallback` when v is shorter than 0.00001.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f::zero)
{
    float length = Magnitude(v);
    // A NaN length fails this comparison too, so the fallback is returned instead of a NaN vector.
    return length > 0.00001f ? v / length : fallback;
}
inline Vector3f Abs(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    // Each component is chosen separately, so the result may equal neither input: (1, 5, 0) and
    // (3, 2, 0) give (1, 2, 0). If either component is NaN the comparison fails and b's is taken.
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
// Blends without clamping t and does not preserve length: halfway between xAxis and yAxis is (0.5,
// 0.5, 0), about 0.707 long.
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) { return a * (1.0f - t) + b * t; }

// True when every component differs by at most `tolerance`.
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float tolerance = 0.00001f)
{
    // The tolerance is absolute, so it does not grow with the size of the components. A NaN
    // difference, including one from two equal infinities, makes the result false.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}
