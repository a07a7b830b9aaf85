#pragma once
// Small fixtures for the over-life module tests: particle buffers filled
// with chosen values, the emitter frames the modules read, and curves in
// each MinMaxCurve state.
#include <gtest/gtest.h>

#include <initializer_list>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace ModuleTests
{
// n particles at rest at the origin, at `agePercent`, living 2 s, seeds
// 1000, 1001, ...
inline void FillParticles(ParticleBuffer& buffer, size_t n, float agePercent = 0.0f)
{
    buffer.SetSize(n);
    for (size_t i = 0; i < n; ++i)
    {
        buffer.position[i] = Vector3f::zero;
        buffer.velocity[i] = Vector3f::zero;
        buffer.animatedVelocity[i] = Vector3f::zero;
        buffer.rotation[i] = 0.0f;
        buffer.size[i] = 1.0f;
        buffer.color[i] = ColorRGBA32(255, 255, 255, 255);
        buffer.randomSeed[i] = uint32_t(1000 + i);
        buffer.agePercent[i] = agePercent;
        buffer.invStartLifetime[i] = 0.5f;
    }
}

// The emitter at `position` turned by `degrees` about `axis`.
inline void PlaceEmitter(ParticleSystemRuntimeState& state, const Vector3f& axis, float degrees,
                         const Vector3f& position = Vector3f::zero)
{
    state.localToWorld.SetTR(position, AxisAngleToQuaternion(axis, degrees * 3.14159265f / 180.0f));
    state.localToWorld.InvertAffine(state.worldToLocal);
}

inline void SetKeys(AnimationCurve& curve, std::initializer_list<Keyframe> keys)
{
    curve.Assign(keys.begin(), keys.end());
}

inline void MakeTwoScalars(MinMaxCurve& c, float low, float high)
{
    c.minMaxState = kMinMaxTwoScalars;
    SetKeys(c.minCurve, {Keyframe(0.0f, low)});
    SetKeys(c.maxCurve, {Keyframe(0.0f, high)});
    c.SetScalar(1.0f);
}

// A curve through the keys (times ascending), scaled by `scalar`.
inline void MakeCurve(MinMaxCurve& c, std::initializer_list<Keyframe> keys, float scalar = 1.0f)
{
    c.minMaxState = kMinMaxCurve;
    SetKeys(c.maxCurve, keys);
    c.SetScalar(scalar);
}

inline void MakeTwoCurves(MinMaxCurve& c, std::initializer_list<Keyframe> low, std::initializer_list<Keyframe> high,
                          float scalar = 1.0f)
{
    c.minMaxState = kMinMaxTwoCurves;
    SetKeys(c.minCurve, low);
    SetKeys(c.maxCurve, high);
    c.SetScalar(scalar);
}

inline void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const char* what = "")
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}
} // namespace ModuleTests
