#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Rotations.h"
#include "Runtime/UI/CanvasRenderData.h"

namespace
{
// The eight moved corners, the definition the element bounds must match bit for bit.
MinMaxAABB CornerBounds(const MinMaxAABB& box, const Matrix4x4f& m)
{
    MinMaxAABB out;
    TransformMinMaxAABB(box, m, out);
    return out;
}

void ExpectSameBits(const MinMaxAABB& expected, const MinMaxAABB& actual)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Equal floats, or both NaN.
        const bool minSame = expected.m_Min[axis] == actual.m_Min[axis] ||
                             (std::isnan(expected.m_Min[axis]) && std::isnan(actual.m_Min[axis]));
        const bool maxSame = expected.m_Max[axis] == actual.m_Max[axis] ||
                             (std::isnan(expected.m_Max[axis]) && std::isnan(actual.m_Max[axis]));
        EXPECT_TRUE(minSame) << "min " << axis << ": " << expected.m_Min[axis] << " vs " << actual.m_Min[axis];
        EXPECT_TRUE(maxSame) << "max " << axis << ": " << expected.m_Max[axis] << " vs " << actual.m_Max[axis];
    }
}

TEST(CanvasRenderDataTest, TransformBoundsGivesTheCornersFloatsUnderRotationScaleAndMirroring)
{
    std::mt19937 random(98);
    std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f), angle(-180.0f, 180.0f), scale(-3.0f, 3.0f);
    for (int round = 0; round < 2000; ++round)
    {
        const Vector3f a(coordinate(random), coordinate(random), round % 3 == 0 ? 0.0f : coordinate(random));
        const Vector3f b(coordinate(random), coordinate(random), round % 3 == 0 ? 0.0f : coordinate(random));
        const MinMaxAABB box(Min(a, b), Max(a, b));
        Matrix4x4f m;
        m.SetTRS(Vector3f(coordinate(random), coordinate(random), coordinate(random)),
                 EulerToQuaternion(Vector3f(angle(random), angle(random), angle(random)) * (3.1415927f / 180.0f)),
                 Vector3f(scale(random), scale(random), round % 5 == 0 ? 0.0f : scale(random)));
        ExpectSameBits(CornerBounds(box, m), UI::TransformBounds(box, m));
    }
}

TEST(CanvasRenderDataTest, TransformBoundsOfValuesThatAreNotFiniteFollowsTheCorners)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 3e38f;
    struct Case
    {
        MinMaxAABB box;
        float translationX, scaleX;
    };
    const Case cases[] = {
        {MinMaxAABB(Vector3f(-inf, 0, 0), Vector3f(inf, 1, 0)), 0, 1},
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(huge, 1, 0)), 0, 10},  // overflows to infinity
        {MinMaxAABB(Vector3f(-huge, 0, 0), Vector3f(huge, 1, 0)), huge, 10},
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), nan, 1},
        {MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)), 0, inf},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.m_Data[0] = c.scaleX;
        m.m_Data[12] = c.translationX;
        ExpectSameBits(CornerBounds(c.box, m), UI::TransformBounds(c.box, m));
    }
    // A box with a NaN corner or inverted is empty, moved or not.
    Matrix4x4f identity;
    identity.SetIdentity();
    const MinMaxAABB empty = UI::TransformBounds(MinMaxAABB(Vector3f(nan, 0, 0), Vector3f(1, 1, 0)), identity);
    EXPECT_GT(empty.m_Min.x, empty.m_Max.x);
    EXPECT_GT(UI::TransformBounds(MinMaxAABB(), identity).m_Min.y, 0.0f);
}
} // namespace
