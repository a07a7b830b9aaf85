#pragma once
// Single-precision vector, rotation, transform, sweep and small-matrix
// routines of the 2D world library. Plain values; no state.

#include <cmath>

#include "Runtime/Physics2D/World/Settings.h"

inline bool b2IsValid(float x)
{
    return std::isfinite(x);
}

struct b2Vec2
{
    float x, y;

    b2Vec2() = default;
    constexpr b2Vec2(float xIn, float yIn) : x(xIn), y(yIn) {}

    void SetZero() { x = 0.0f; y = 0.0f; }
    void Set(float xIn, float yIn) { x = xIn; y = yIn; }

    b2Vec2 operator-() const { return b2Vec2(-x, -y); }
    float operator()(int i) const { return i == 0 ? x : y; }
    float& operator()(int i) { return i == 0 ? x : y; }
    void operator+=(const b2Vec2& v) { x += v.x; y += v.y; }
    void operator-=(const b2Vec2& v) { x -= v.x; y -= v.y; }
    void operator*=(float s) { x *= s; y *= s; }

    float Length() const { return std::sqrt(x * x + y * y); }
    float LengthSquared() const { return x * x + y * y; }

    // Makes the vector unit length and returns its old length; a vector
    // shorter than epsilon is left as it is (and 0 is returned).
    float Normalize()
    {
        const float length = Length();
        if (length < b2_epsilon)
            return 0.0f;
        const float inverse = 1.0f / length;
        x *= inverse;
        y *= inverse;
        return length;
    }

    bool IsValid() const { return b2IsValid(x) && b2IsValid(y); }
    // The vector turned a quarter anticlockwise.
    b2Vec2 Skew() const { return b2Vec2(-y, x); }
};

struct b2Vec3
{
    float x, y, z;

    b2Vec3() = default;
    constexpr b2Vec3(float xIn, float yIn, float zIn) : x(xIn), y(yIn), z(zIn) {}

    void SetZero() { x = 0.0f; y = 0.0f; z = 0.0f; }
    b2Vec3 operator-() const { return b2Vec3(-x, -y, -z); }
    void operator+=(const b2Vec3& v) { x += v.x; y += v.y; z += v.z; }
    void operator-=(const b2Vec3& v) { x -= v.x; y -= v.y; z -= v.z; }
    void operator*=(float s) { x *= s; y *= s; z *= s; }
};

inline b2Vec2 operator+(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(a.x + b.x, a.y + b.y); }
inline b2Vec2 operator-(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(a.x - b.x, a.y - b.y); }
inline b2Vec2 operator*(float s, const b2Vec2& a) { return b2Vec2(s * a.x, s * a.y); }
inline bool operator==(const b2Vec2& a, const b2Vec2& b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(const b2Vec2& a, const b2Vec2& b) { return !(a == b); }

inline b2Vec3 operator+(const b2Vec3& a, const b2Vec3& b) { return b2Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline b2Vec3 operator-(const b2Vec3& a, const b2Vec3& b) { return b2Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline b2Vec3 operator*(float s, const b2Vec3& a) { return b2Vec3(s * a.x, s * a.y, s * a.z); }

inline float b2Dot(const b2Vec2& a, const b2Vec2& b) { return a.x * b.x + a.y * b.y; }
inline float b2Cross(const b2Vec2& a, const b2Vec2& b) { return a.x * b.y - a.y * b.x; }
inline b2Vec2 b2Cross(const b2Vec2& v, float s) { return b2Vec2(s * v.y, -s * v.x); }
inline b2Vec2 b2Cross(float s, const b2Vec2& v) { return b2Vec2(-s * v.y, s * v.x); }
inline float b2Dot(const b2Vec3& a, const b2Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline b2Vec3 b2Cross(const b2Vec3& a, const b2Vec3& b)
{
    return b2Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float b2Distance(const b2Vec2& a, const b2Vec2& b) { return (b - a).Length(); }
inline float b2DistanceSquared(const b2Vec2& a, const b2Vec2& b) { return (b - a).LengthSquared(); }
inline b2Vec2 b2Min(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(std::fmin(a.x, b.x), std::fmin(a.y, b.y)); }
inline b2Vec2 b2Max(const b2Vec2& a, const b2Vec2& b) { return b2Vec2(std::fmax(a.x, b.x), std::fmax(a.y, b.y)); }
inline b2Vec2 b2Abs(const b2Vec2& a) { return b2Vec2(std::fabs(a.x), std::fabs(a.y)); }

template <typename T>
inline T b2Clamp(T value, T low, T high)
{
    return value < low ? low : (value > high ? high : value);
}

// 2x2 matrix stored by columns.
struct b2Mat22
{
    b2Vec2 ex, ey;

    b2Mat22() = default;
    constexpr b2Mat22(const b2Vec2& c1, const b2Vec2& c2) : ex(c1), ey(c2) {}

    void SetZero() { ex.SetZero(); ey.SetZero(); }
    void SetIdentity() { ex.Set(1.0f, 0.0f); ey.Set(0.0f, 1.0f); }

    // The inverse; a singular matrix gives the zero matrix.
    b2Mat22 GetInverse() const
    {
        const float a = ex.x, b = ey.x, c = ex.y, d = ey.y;
        float det = a * d - b * c;
        if (det != 0.0f)
            det = 1.0f / det;
        return b2Mat22(b2Vec2(det * d, -det * c), b2Vec2(-det * b, det * a));
    }

    // Solves A x = b; a singular matrix gives zero.
    b2Vec2 Solve(const b2Vec2& b) const
    {
        const float a11 = ex.x, a12 = ey.x, a21 = ex.y, a22 = ey.y;
        float det = a11 * a22 - a12 * a21;
        if (det != 0.0f)
            det = 1.0f / det;
        return b2Vec2(det * (a22 * b.x - a12 * b.y), det * (a11 * b.y - a21 * b.x));
    }
};

inline b2Vec2 b2Mul(const b2Mat22& a, const b2Vec2& v)
{
    return b2Vec2(a.ex.x * v.x + a.ey.x * v.y, a.ex.y * v.x + a.ey.y * v.y);
}

// 3x3 matrix stored by columns; serves the joints.
struct b2Mat33
{
    b2Vec3 ex, ey, ez;

    b2Mat33() = default;
    constexpr b2Mat33(const b2Vec3& c1, const b2Vec3& c2, const b2Vec3& c3) : ex(c1), ey(c2), ez(c3) {}

    void SetZero() { ex.SetZero(); ey.SetZero(); ez.SetZero(); }

    // Solves A x = b by Cramer's rule; a singular matrix gives zero.
    b2Vec3 Solve33(const b2Vec3& b) const;
    // Solves the upper-left 2x2 block; a singular block gives zero.
    b2Vec2 Solve22(const b2Vec2& b) const;
    // The inverse of the upper-left 2x2 block, third row and column 0.
    void GetInverse22(b2Mat33* out) const;
    // The inverse of a symmetric matrix; a singular one gives zero.
    void GetSymInverse33(b2Mat33* out) const;
};

inline b2Vec3 b2Mul(const b2Mat33& a, const b2Vec3& v)
{
    return v.x * a.ex + v.y * a.ey + v.z * a.ez;
}

inline b2Vec2 b2Mul22(const b2Mat33& a, const b2Vec2& v)
{
    return b2Vec2(a.ex.x * v.x + a.ey.x * v.y, a.ex.y * v.x + a.ey.y * v.y);
}

// A rotation by its sine and cosine.
struct b2Rot
{
    float s, c;

    b2Rot() = default;
    explicit b2Rot(float angle) { Set(angle); }

    void Set(float angle)
    {
        s = std::sin(angle);
        c = std::cos(angle);
    }
    void SetIdentity() { s = 0.0f; c = 1.0f; }
    float GetAngle() const { return std::atan2(s, c); }
    b2Vec2 GetXAxis() const { return b2Vec2(c, s); }
    b2Vec2 GetYAxis() const { return b2Vec2(-s, c); }
};

inline b2Vec2 b2Mul(const b2Rot& q, const b2Vec2& v)
{
    return b2Vec2(q.c * v.x - q.s * v.y, q.s * v.x + q.c * v.y);
}

inline b2Vec2 b2MulT(const b2Rot& q, const b2Vec2& v)
{
    return b2Vec2(q.c * v.x + q.s * v.y, -q.s * v.x + q.c * v.y);
}

// q * r
inline b2Rot b2Mul(const b2Rot& q, const b2Rot& r)
{
    b2Rot out;
    out.s = q.s * r.c + q.c * r.s;
    out.c = q.c * r.c - q.s * r.s;
    return out;
}

// transpose(q) * r
inline b2Rot b2MulT(const b2Rot& q, const b2Rot& r)
{
    b2Rot out;
    out.s = q.c * r.s - q.s * r.c;
    out.c = q.c * r.c + q.s * r.s;
    return out;
}

// A rigid placement: transform * v = rotation * v + position.
struct b2Transform
{
    b2Vec2 p;
    b2Rot q;

    b2Transform() = default;
    b2Transform(const b2Vec2& position, const b2Rot& rotation) : p(position), q(rotation) {}

    void SetIdentity()
    {
        p.SetZero();
        q.SetIdentity();
    }
    void Set(const b2Vec2& position, float angle)
    {
        p = position;
        q.Set(angle);
    }
};

inline b2Vec2 b2Mul(const b2Transform& t, const b2Vec2& v)
{
    return b2Vec2(t.q.c * v.x - t.q.s * v.y + t.p.x, t.q.s * v.x + t.q.c * v.y + t.p.y);
}

// inverse(t) * v = rotation^T * (v - position)
inline b2Vec2 b2MulT(const b2Transform& t, const b2Vec2& v)
{
    const float px = v.x - t.p.x;
    const float py = v.y - t.p.y;
    return b2Vec2(t.q.c * px + t.q.s * py, -t.q.s * px + t.q.c * py);
}

// inverse(a) * b
inline b2Transform b2MulT(const b2Transform& a, const b2Transform& b)
{
    return b2Transform(b2MulT(a.q, b.p - a.p), b2MulT(a.q, b.q));
}

// The motion of a body over a step: its centre of mass and angle at the
// step's start (c0, a0) and end (c, a), and the centre in the body's frame.
struct b2Sweep
{
    b2Vec2 localCenter;
    b2Vec2 c0, c;
    float a0, a;
    float alpha0; // the fraction of the step that c0 and a0 stand at

    // The body's transform at fraction beta of the sweep.
    void GetTransform(b2Transform* transform, float beta) const
    {
        transform->p = (1.0f - beta) * c0 + beta * c;
        const float angle = (1.0f - beta) * a0 + beta * a;
        transform->q.Set(angle);
        transform->p -= b2Mul(transform->q, localCenter);
    }

    // Moves the start of the sweep forward to fraction alpha (> alpha0).
    void Advance(float alpha)
    {
        const float beta = (alpha - alpha0) / (1.0f - alpha0);
        c0 += beta * (c - c0);
        a0 += beta * (a - a0);
        alpha0 = alpha;
    }

    // Brings a0 into [0, 2 pi) and moves a by the same whole turns.
    void Normalize()
    {
        const float d = b2_twoPi * std::floor(a0 / b2_twoPi);
        a0 -= d;
        a -= d;
    }
};
