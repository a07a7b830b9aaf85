#pragma once
// Shared by the skeleton and humanoid runtime tests: the procedural
// humanoid with a local and a global pose of its skeleton in one
// allocator, and comparisons of vectors and of rotations up to sign.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Runtime/Float4Math.h"
#include "Runtime/Animation/Runtime/HumanNames.h"
#include "Runtime/Animation/Tests/ClipCompiler/HumanoidBuilder.h"

namespace humanoidtest
{
using torvane::math::float4;

constexpr float kPositionTolerance = 1e-5f;

inline void ExpectNear3(const float4& actual, const float4& expected, float tolerance = kPositionTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The angle in radians between two rotations, whatever their signs.
inline float RotationAngle(const float4& a, const float4& b)
{
    const float4 d = torvane::math::QuatMul(torvane::math::QuatConj(a), b);
    const double vector = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    return float(2.0 * std::atan2(vector, std::fabs(double(d.w))));
}

inline void ExpectSameRotation(const float4& actual, const float4& expected, float tolerance = 1e-4f)
{
    EXPECT_LT(RotationAngle(actual, expected), tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ") vs (" << expected.x << ", "
        << expected.y << ", " << expected.z << ", " << expected.w << ")";
}

inline float4 AxisAngle(const float4& axis, float radians)
{
    const float4 unit = torvane::math::Normalize3(axis);
    const float s = std::sin(radians * 0.5f);
    return float4{unit.x * s, unit.y * s, unit.z * s, std::cos(radians * 0.5f)};
}

inline bool Finite(const float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// A humanoid with its default pose as local pose and the matching global pose.
struct Humanoid
{
    torvane::memory::ChainedAllocator allocator;
    torvane::Human* human = nullptr;
    torvane::SkeletonPose* local = nullptr;
    torvane::SkeletonPose* global = nullptr;

    explicit Humanoid(const cliptest::HumanoidOptions& options = {})
    {
        human = cliptest::BuildHumanoid(options, allocator);
        local = torvane::CreateSkeletonPose(Skeleton(), allocator);
        global = torvane::CreateSkeletonPose(Skeleton(), allocator);
        torvane::CopySkeletonPose(*human->m_SkeletonPose, *local);
        UpdateGlobal();
    }
    const torvane::Skeleton& Skeleton() const { return *human->m_Skeleton; }
    SInt32 Node(int bone) const { return human->m_HumanBoneIndex[size_t(bone)]; }
    void UpdateGlobal() { torvane::SkeletonPoseLocalToGlobal(Skeleton(), *local, *global); }
    const float4& Position(int bone) const { return global->m_X[Node(bone)].t; }
    float4& LocalRotation(int bone) { return local->m_X[Node(bone)].q; }
    torvane::Axes& AxesOf(int bone) { return Skeleton().m_AxesArray[Skeleton().m_Node[Node(bone)].m_AxesId]; }
};
} // namespace humanoidtest
