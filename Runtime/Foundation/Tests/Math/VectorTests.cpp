/*
 * Checks vector, quaternion and rectangle arithmetic against hand-worked results, exactly except
 * for the rotation, whose rounded angle calls for a tolerance.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"

TEST(Vector, BasicOperations)
{
    Vector3f a(1, 2, 3), b(4, 5, 6);
    EXPECT_EQ(Dot(a, b), 32.0f);
    EXPECT_EQ(Cross(Vector3f::xAxis, Vector3f::yAxis), Vector3f::zAxis);
    EXPECT_EQ(Min(a, Vector3f(0, 9, 3)), Vector3f(0, 2, 3));
    // A length of 0.000001 counts as too short to normalize, so the second argument comes back.
    EXPECT_EQ(NormalizeSafe(Vector3f(0, 0, 0.000001f), Vector3f::yAxis), Vector3f::yAxis);
    EXPECT_EQ(Magnitude(Vector3f(3, 4, 0)), 5.0f);

    Vector2f p(1, 2);
    EXPECT_EQ(Scale(p, Vector2f(3, 4)), Vector2f(3, 8));
    EXPECT_EQ(Lerp(p, Vector2f(3, 4), 0.5f), Vector2f(2, 3));

    // The rotation of a vector by a quaternion follows the right-hand rule.
    Vector3f rotated = RotateVectorByQuat(AxisAngleToQuaternion(Vector3f::zAxis, 1.5707964f), Vector3f::xAxis);
    EXPECT_TRUE(CompareApproximately(rotated, Vector3f::yAxis, 1e-6f));
}

TEST(Rect, EdgesAndContainment)
{
    // Arguments are x, y, width, height: xMax is -50 + 100 = 50. The minimum edges count as
    // inside, the maximum x edge does not.
    Rectf r(-50, -25, 100, 50);
    EXPECT_EQ(r.GetXMax(), 50.0f);
    EXPECT_EQ(r.GetCenter(), Vector2f(0, 0));
    EXPECT_TRUE(r.Contains(Vector2f(-50, -25)));
    EXPECT_FALSE(r.Contains(Vector2f(50, 0)));
}
