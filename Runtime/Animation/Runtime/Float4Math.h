#pragma once
// Four-lane arithmetic of the animation evaluation: float4 values as SSE
// registers (positions, scales and weights use the first three lanes and
// carry the fourth along; quaternions are x, y, z, w), the Hamilton product,
// hemisphere alignment, and the reciprocal and reciprocal square root as
// the processor's estimate refined by two Newton steps. Every evaluation
// routine computes with these, so that a value blended on one thread is bit
// for bit the value blended on another.
//
// The vector helpers below (Dot3 to PolyCos) serve the skeleton and
// humanoid routines: three-lane vectors whose fourth lane the results set
// to 0, rotation of a vector by a unit quaternion, the shortest arc between
// two directions, transform composition, and the sine and cosine polynomial
// in turns that the muscle and limb code fixes.
//
// Zero inputs: Reciprocal and ReciprocalSqrt of 0 are not numbers (the
// estimate is infinite and the Newton step multiplies it by 0); callers
// that can meet 0 use QuatNormalize, which answers the identity rotation
// for a quaternion too short to normalise.
//
// Threading: pure functions.
#include <emmintrin.h>

#include <cmath>

#include "Runtime/Animation/Runtime/Xform.h"

namespace torvane::math
{
// Below this squared length a quaternion has no direction left to keep.
constexpr float kQuatNormalizeEpsilon = 1e-12f;

inline __m128 Load(const float4& v) { return _mm_load_ps(&v.x); }
inline float4 Store(__m128 v)
{
    float4 result;
    _mm_store_ps(&result.x, v);
    return result;
}

inline float4 QuatIdentity() { return float4{0.0f, 0.0f, 0.0f, 1.0f}; }

inline float4 operator+(const float4& a, const float4& b) { return Store(_mm_add_ps(Load(a), Load(b))); }
inline float4 operator-(const float4& a, const float4& b) { return Store(_mm_sub_ps(Load(a), Load(b))); }
inline float4 operator-(const float4& a) { return Store(_mm_sub_ps(_mm_setzero_ps(), Load(a))); }
// Lane by lane.
inline float4 operator*(const float4& a, const float4& b) { return Store(_mm_mul_ps(Load(a), Load(b))); }
inline float4 operator*(const float4& a, float s) { return Store(_mm_mul_ps(Load(a), _mm_set1_ps(s))); }
inline float4 operator*(float s, const float4& a) { return a * s; }

// The sum of the four lane products, added as (x + z) + (y + w).
inline float Dot(const float4& a, const float4& b)
{
    const __m128 products = _mm_mul_ps(Load(a), Load(b));
    const __m128 pairs = _mm_add_ps(products, _mm_movehl_ps(products, products));
    return _mm_cvtss_f32(_mm_add_ss(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 1, 1, 1))));
}

// Dot(a[i], b[i]) in lane i, each sum added in Dot's order (the same bits),
// for four pairs at the cost of about two.
inline __m128 Dots(const __m128 (&a)[4], const __m128 (&b)[4])
{
    const __m128 p0 = _mm_mul_ps(a[0], b[0]);
    const __m128 p1 = _mm_mul_ps(a[1], b[1]);
    const __m128 p2 = _mm_mul_ps(a[2], b[2]);
    const __m128 p3 = _mm_mul_ps(a[3], b[3]);
    // (x + z, y + w) of two products side by side in each.
    const __m128 pairs01 = _mm_add_ps(_mm_movelh_ps(p0, p1), _mm_movehl_ps(p1, p0));
    const __m128 pairs23 = _mm_add_ps(_mm_movelh_ps(p2, p3), _mm_movehl_ps(p3, p2));
    return _mm_add_ps(_mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(2, 0, 2, 0)),
                      _mm_shuffle_ps(pairs01, pairs23, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Lane `kLane` of v in every lane (one instruction: the shuffle that
// leaves its source as it is).
template<int kLane>
inline __m128 BroadcastLane(__m128 v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(kLane, kLane, kLane, kLane)));
}

// The estimate and two Newton steps r' = r (2 - x r).
inline __m128 Reciprocal(__m128 x)
{
    const __m128 two = _mm_set1_ps(2.0f);
    __m128 r = _mm_rcp_ps(x);
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(x, r)));
    return _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(x, r)));
}
inline float Reciprocal(float x) { return _mm_cvtss_f32(Reciprocal(_mm_set1_ps(x))); }

// The estimate and two Newton steps r' = r (1.5 - 0.5 x r r).
inline __m128 ReciprocalSqrt(__m128 x)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 threeHalves = _mm_set1_ps(1.5f);
    const __m128 halfX = _mm_mul_ps(half, x);
    __m128 r = _mm_rsqrt_ps(x);
    r = _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(halfX, _mm_mul_ps(r, r))));
    return _mm_mul_ps(r, _mm_sub_ps(threeHalves, _mm_mul_ps(halfX, _mm_mul_ps(r, r))));
}
inline float ReciprocalSqrt(float x) { return _mm_cvtss_f32(ReciprocalSqrt(_mm_set1_ps(x))); }

// q scaled to unit length; the identity when its squared length is below
// the epsilon or not a number (a zero sum, zero data, all-zero weights).
inline float4 QuatNormalize(const float4& q)
{
    const float lengthSquared = Dot(q, q);
    if (!(lengthSquared >= kQuatNormalizeEpsilon))
        return QuatIdentity();
    return q * ReciprocalSqrt(lengthSquared);
}

inline float4 QuatConj(const float4& q) { return float4{-q.x, -q.y, -q.z, q.w}; }

// The Hamilton product: a x b rotates by b first, then by a.
inline float4 QuatMul(const float4& a, const float4& b)
{
    return float4{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                  a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                  a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
                  a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Below this length a vector has no direction left to keep.
constexpr float kVectorEpsilon = 1e-12f;

inline float Dot3(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length3(const float4& v) { return std::sqrt(Dot3(v, v)); }
inline float4 Cross(const float4& a, const float4& b)
{
    return float4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// v scaled to unit length; zero when v is shorter than the epsilon.
inline float4 Normalize3(const float4& v)
{
    const float length = Length3(v);
    if (!(length >= kVectorEpsilon))
        return float4{};
    return float4{v.x / length, v.y / length, v.z / length, 0.0f};
}
inline float4 Vector3(const float4& v) { return float4{v.x, v.y, v.z, 0.0f}; }

// v turned by the unit quaternion q: v + w t + q.xyz x t with t = 2 q.xyz x v.
inline float4 QuatMulVec(const float4& q, const float4& v)
{
    const float4 axis{q.x, q.y, q.z, 0.0f};
    const float4 t = Cross(axis, v) * 2.0f;
    const float4 result = Vector3(v) + t * q.w + Cross(axis, t);
    return float4{result.x, result.y, result.z, 0.0f};
}

// The shortest rotation taking direction a to direction b:
// normalize(a x b, a.b + sqrt(|a|^2 |b|^2)). A zero direction or opposite
// directions leave nothing to normalise and give the identity.
inline float4 QuatArc(const float4& a, const float4& b)
{
    const float4 axis = Cross(a, b);
    return QuatNormalize(float4{axis.x, axis.y, axis.z, Dot3(a, b) + std::sqrt(Dot3(a, a) * Dot3(b, b))});
}

// The child's transform in the parent's space composed into the parent's:
// t = P.t + rotate(P.q, P.s L.t), q = normalize(P.q L.q), s = P.s L.s.
inline xform XformMul(const xform& parent, const xform& local)
{
    xform global;
    global.t = Vector3(parent.t + QuatMulVec(parent.q, parent.s * local.t));
    global.q = QuatNormalize(QuatMul(parent.q, local.q));
    global.s = parent.s * local.s;
    return global;
}

// The inverse of XformMul: the child's transform relative to the parent.
// A parent scale lane of 0 cannot be divided out; that lane gets
// translation 0 and scale 1 instead of infinities.
inline xform XformInvMul(const xform& parent, const xform& global)
{
    const float4 t = QuatMulVec(QuatConj(parent.q), global.t - parent.t);
    auto divide = [](float value, float by, float fallback) { return by == 0.0f ? fallback : value / by; };
    xform local;
    local.t = float4{divide(t.x, parent.s.x, 0.0f), divide(t.y, parent.s.y, 0.0f), divide(t.z, parent.s.z, 0.0f), 0.0f};
    local.q = QuatNormalize(QuatMul(QuatConj(parent.q), global.q));
    local.s = float4{divide(global.s.x, parent.s.x, 1.0f), divide(global.s.y, parent.s.y, 1.0f),
                     divide(global.s.z, parent.s.z, 1.0f), divide(global.s.w, parent.s.w, 1.0f)};
    return local;
}

// The same without scale: t = P.t + rotate(P.q, L.t), q = normalize(P.q L.q),
// s = 1. Root motion transforms carry no scale.
inline xform XformMulNoScale(const xform& parent, const xform& local)
{
    xform global;
    global.t = Vector3(parent.t + QuatMulVec(parent.q, local.t));
    global.q = QuatNormalize(QuatMul(parent.q, local.q));
    return global;
}
// inverse(P) x G without scale: t = rotate(conj(P.q), G.t - P.t),
// q = normalize(conj(P.q) G.q), s = 1.
inline xform XformInvMulNoScale(const xform& parent, const xform& global)
{
    xform local;
    local.t = QuatMulVec(QuatConj(parent.q), global.t - parent.t);
    local.q = QuatNormalize(QuatMul(QuatConj(parent.q), global.q));
    return local;
}
// The inverse with scale: t = rotate(conj(q), -t) / s, q = conj(q), s = 1 / s;
// a scale lane of 0 gives translation 0 and scale 1 there, as XformInvMul.
inline xform XformInverse(const xform& x)
{
    return XformInvMul(x, xform());
}
// The transform seen in the x mirror: (-t.x, t.y, t.z), (q.x, -q.y, -q.z, q.w).
inline xform XformMirror(const xform& x)
{
    xform result = x;
    result.t.x = -x.t.x;
    result.q = float4{x.q.x, -x.q.y, -x.q.z, x.q.w};
    return result;
}
// The turn of q about y: normalize(0, q.y, 0, q.w); the identity when it has none.
inline float4 QuatTwistY(const float4& q)
{
    return QuatNormalize(float4{0.0f, q.y, 0.0f, q.w});
}

// The odd polynomial v (6.2831855 - 41.283184 v^2 + 76.03546 v^4), close to
// sin(2 pi v) on [-0.25, 0.25] (within 4e-4).
inline float TurnPolynomial(float v)
{
    const float v2 = v * v;
    return v * (6.2831855f - 41.283184f * v2 + 76.03546f * v2 * v2);
}
// Sine and cosine of an angle in radians through the turn polynomial; the
// angle in turns is folded into [-0.25, 0.25] (nearest integer, ties to even).
inline float PolySin(float radians)
{
    const float u = radians * 0.15915494f - 0.25f;
    return TurnPolynomial(0.25f - std::fabs(u - std::nearbyint(u)));
}
inline float PolyCos(float radians)
{
    const float u = radians * 0.15915494f;
    return TurnPolynomial(0.25f - std::fabs(u - std::nearbyint(u)));
}

// q, or -q when it lies in the other hemisphere from the reference.
inline float4 QuatAlign(const float4& q, const float4& reference)
{
    return Dot(q, reference) < 0.0f ? -q : q;
}

// The rotation q taken w of the way from the identity: normalize(w x, w y, w z, q.w).
inline float4 QuatWeight(const float4& q, float w)
{
    return QuatNormalize(float4{w * q.x, w * q.y, w * q.z, q.w});
}
} // namespace torvane::math
