/*
 * Checks conversions between Euler angles, quaternions, matrices and axis-angle form, along with
 * interpolation and the direction helpers. Angles are in radians. Since different angles or
 * opposite quaternion signs can describe one rotation, round trips are compared as rotations and
 * not by component. Degenerate input gets its own cases: poles, half-turns, opposite or parallel
 * vectors, and zero lengths, for which the expected fallback result is fixed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Foundation/Math/Directions.h"
#include "Runtime/Foundation/Math/Rotations.h"

namespace
{
const float kPI = 3.1415927f;

void ExpectVectorNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Same rotation: q and -q are equal.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance)
{
    // For unit quaternions the dot product is the cosine of half the angle between them, so both
    // arguments must be normalised. The measure is flat near 1: a tolerance of 1e-5 still admits
    // about 0.009 radians.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, tolerance);
}
}

TEST(Rotations, EulerOrderIsZThenXThenY)
{
    Vector3f euler(0.3f, 0.5f, 0.7f);
    Quaternionf q = EulerToQuaternion(euler);
    Vector3f v(1, 2, 3);
    // The innermost call acts first, so v turns 0.7 about z, then 0.3 about x, then 0.5 about y.
    Vector3f expected = RotateVectorByQuat(AxisAngleToQuaternion(Vector3f::yAxis, 0.5f),
                                           RotateVectorByQuat(AxisAngleToQuaternion(Vector3f::xAxis, 0.3f),
                                                              RotateVectorByQuat(AxisAngleToQuaternion(Vector3f::zAxis, 0.7f), v)));
    ExpectVectorNear(RotateVectorByQuat(q, v), expected, 1e-5f);
}

TEST(Rotations, QuaternionToEulerCases)
{
    struct Case { const char* name; Quaternionf q; Vector3f euler; };
    // Negative angles wrap into 0 to 2 pi, so -90 degrees becomes 4.712389. With x at +90 degrees,
    // y and z turn about the same line and only y - z counts: 0 - 0.4 wraps to 2 pi - 0.4 with z
    // set to 0.
    const Case cases[] = {
        {"identity", Quaternionf(), Vector3f(0, 0, 0)},
        {"-0.5 about x wraps", AxisAngleToQuaternion(Vector3f::xAxis, -0.5f), Vector3f(2 * kPI - 0.5f, 0, 0)},
        {"+90 about x (pole)", AxisAngleToQuaternion(Vector3f::xAxis, kPI / 2), Vector3f(kPI / 2, 0, 0)},
        {"-90 about x (other pole)", AxisAngleToQuaternion(Vector3f::xAxis, -kPI / 2), Vector3f(4.712389f, 0, 0)},
        {"pole with z folds into y", EulerToQuaternion(Vector3f(kPI / 2, 0, 0.4f)), Vector3f(kPI / 2, 2 * kPI - 0.4f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectVectorNear(QuaternionToEuler(c.q), c.euler, 1e-4f);
    }
}

TEST(Rotations, PoleKeepsTheWholeRotation)
{
    Quaternionf q = EulerToQuaternion(Vector3f(kPI / 2, 0.3f, 0.9f));
    // The y angle should absorb the difference 0.3 - 0.9 = -0.6; the exact zero for z below shows
    // that the pole case was taken.
    Vector3f euler = QuaternionToEuler(q);
    EXPECT_NEAR(euler.x, kPI / 2, 1e-5f);
    EXPECT_EQ(euler.z, 0.0f);
    ExpectSameRotation(EulerToQuaternion(euler), q, 1e-5f);
}

TEST(Rotations, EulerRoundTripAwayFromPoles)
{
    // The x values stay inside plus or minus pi / 2, short of the poles, while y and z range wider
    // so that wrapping is exercised.
    for (float x : {-1.2f, -0.4f, 0.0f, 0.7f, 1.3f})
        for (float y : {-3.0f, -1.0f, 0.0f, 2.0f, 5.0f})
            for (float z : {-2.5f, 0.0f, 0.6f, 3.1f})
            {
                Quaternionf q = EulerToQuaternion(Vector3f(x, y, z));
                Vector3f euler = QuaternionToEuler(q);
                for (int axis = 0; axis < 3; ++axis)
                {
                    // The small negative margin allows for rounding around zero.
                    EXPECT_GE(euler[axis], -0.0001f);
                    EXPECT_LT(euler[axis], 2 * kPI);
                }
                ExpectSameRotation(EulerToQuaternion(euler), q, 1e-5f);
            }
}

TEST(Rotations, MatrixToQuaternionCoversEveryBranch)
{
    // Trace > 0, and half-turns about x, y and z (largest diagonal 0, 1, 2).
    const Quaternionf rotations[] = {
        Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)),
        AxisAngleToQuaternion(Vector3f::xAxis, kPI),
        AxisAngleToQuaternion(Vector3f::yAxis, kPI),
        AxisAngleToQuaternion(Vector3f::zAxis, kPI),
        Normalize(Quaternionf(0.7f, 0.6f, 0.1f, 0.05f)),
    };
    // A half-turn has trace -1 and so cannot use the positive-trace path. The last quaternion,
    // with trace near -0.99, reaches the same choice of diagonal without being an exact half-turn.
    for (const Quaternionf& q : rotations)
    {
        Matrix3x3f m;
        QuaternionToMatrix3x3(q, m);
        ExpectSameRotation(MatrixToQuaternion(m), q, 1e-5f);
        Matrix4x4f m4;
        QuaternionToMatrix4x4(q, m4);
        ExpectSameRotation(MatrixToQuaternion(m4), q, 1e-5f);
    }
}

TEST(Rotations, AxisAngleMatchesQuaternion)
{
    // The length of (1, 2, -2) is 3, so no component of the axis is zero and every matrix element
    // is tested with a non-trivial value.
    Vector3f axis = Normalize(Vector3f(1, 2, -2));
    Matrix3x3f fromAxis, fromQuaternion;
    fromAxis.SetAxisAngle(axis, 1.1f);
    QuaternionToMatrix3x3(AxisAngleToQuaternion(axis, 1.1f), fromQuaternion);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(fromAxis[i], fromQuaternion[i], 1e-6f);
}

TEST(Rotations, FromToRotationCases)
{
    struct Case { const char* name; Vector3f from, to; };
    // Opposite vectors leave the rotation axis open, so the checks ask only that from lands on to
    // and that the matrix is orthogonal.
    const Case cases[] = {
        {"general", Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-2, 1, 0.5f))},
        {"same", Vector3f::xAxis, Vector3f::xAxis},
        {"opposite", Normalize(Vector3f(0, 1, 1)), -Normalize(Vector3f(0, 1, 1))},
        {"opposite along x", Vector3f::xAxis, -Vector3f::xAxis},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        ExpectVectorNear(m.MultiplyVector3(c.from), c.to, 1e-5f);
        Matrix3x3f orthogonality = m;
        orthogonality.Transpose();
        // The transpose times the matrix must be the identity; in a 3x3 array the indices 0, 4 and
        // 8, where i % 4 is 0, are the diagonal.
        orthogonality = orthogonality * m;
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(orthogonality[i], (i % 4 == 0) ? 1.0f : 0.0f, 1e-5f);
    }
}

TEST(Rotations, LookRotation)
{
    Matrix3x3f m;
    // A forward vector of length 5 is accepted, and the resulting axes still have unit length.
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 5), Vector3f::yAxis, m));
    EXPECT_TRUE(CompareApproximately(m.GetColumn(0), Vector3f::xAxis));
    EXPECT_TRUE(CompareApproximately(m.GetColumn(1), Vector3f::yAxis));

    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f::yAxis, q));
    ExpectVectorNear(RotateVectorByQuat(q, Vector3f::zAxis), Vector3f::xAxis, 1e-6f);

    // A scale of 3 is put in first so that the identity found after the failure must have been
    // written by the call.
    m.SetScale(Vector3f(3, 3, 3));
    // Forward parallel to up leaves the sideways axis undefined, so the call returns false.
    EXPECT_FALSE(LookRotationToMatrix(Vector3f(0, 2, 0), Vector3f::yAxis, m));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], (i % 4 == 0) ? 1.0f : 0.0f);
    EXPECT_FALSE(LookRotationToMatrix(Vector3f::zero, Vector3f::yAxis, m));

    // Unlike the matrix version, the quaternion version leaves its output alone on failure; these
    // odd values would reveal a write.
    Quaternionf untouched(1, 2, 3, 4);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f::yAxis, Vector3f::yAxis, untouched));
    EXPECT_EQ(untouched, Quaternionf(1, 2, 3, 4));
}

TEST(Rotations, QuaternionSlerp)
{
    Quaternionf a = AxisAngleToQuaternion(Vector3f::yAxis, 0.0f);
    Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, 2.0f);
    ExpectSameRotation(Slerp(a, b, 0.25f), AxisAngleToQuaternion(Vector3f::yAxis, 0.5f), 1e-6f);

    Quaternionf q = Normalize(Quaternionf(0.2f, 0.3f, 0.4f, 0.8f));
    // Both ends are the same rotation, but a plain average would be zero and could not be
    // normalised, so the sign has to be reconciled first.
    Quaternionf flipped = Slerp(q, -q, 0.5f);
    EXPECT_TRUE(CompareApproximately(flipped, q, 1e-6f));

    // Nearly equal rotations: normalised linear interpolation.
    Quaternionf c = AxisAngleToQuaternion(Vector3f::zAxis, 0.1f);
    // The ends are 0.1 radians apart, with a dot product of cos(0.05), about 0.99875.
    Quaternionf expected = Normalize(a + (c - a) * 0.3f);
    EXPECT_TRUE(CompareApproximately(Slerp(a, c, 0.3f), expected, 1e-7f));

    EXPECT_NEAR(QuaternionAngularDistance(a, b), 2.0f, 1e-5f);
    // Near a dot product of 1 a rounding error of 6e-8 already corresponds to about 0.0007
    // radians, hence the wider tolerance.
    EXPECT_NEAR(QuaternionAngularDistance(q, -q), 0.0f, 1e-3f);
}

TEST(Directions, OrthoNormalVectorFastCases)
{
    // Many perpendicular vectors would do; these two lines also pin which one is returned, and the
    // parallel tangent case of OrthoNormalize relies on it.
    EXPECT_EQ(OrthoNormalVectorFast(Vector3f(0, 0, 1)), Vector3f(0, -1, 0));
    EXPECT_EQ(OrthoNormalVectorFast(Vector3f(1, 0, 0)), Vector3f(0, 1, 0));
    Vector3f n = Normalize(Vector3f(1, -2, 0.5f));
    Vector3f p = OrthoNormalVectorFast(n);
    EXPECT_NEAR(Dot(n, p), 0.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(p), 1.0f, 1e-6f);
}

TEST(Directions, OrthoNormalize)
{
    struct Case { const char* name; Vector3f normal, tangent, expectedNormal, expectedTangent; };
    // In the general case the part of (2, 5, 0) along the normal, (0, 5, 0), is removed, and the
    // remaining (2, 0, 0) is scaled to (1, 0, 0). A zero normal falls back to the x axis.
    const Case cases[] = {
        {"general", Vector3f(0, 3, 0), Vector3f(2, 5, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)},
        {"parallel tangent", Vector3f(0, 0, 2), Vector3f(0, 0, 7), Vector3f(0, 0, 1), OrthoNormalVectorFast(Vector3f(0, 0, 1))},
        {"zero normal", Vector3f(0, 0, 0), Vector3f(0, 4, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // OrthoNormalize changes both arguments in place, so it works on copies of the constant
        // case.
        Vector3f normal = c.normal, tangent = c.tangent;
        OrthoNormalize(normal, tangent);
        ExpectVectorNear(normal, c.expectedNormal, 1e-6f);
        ExpectVectorNear(tangent, c.expectedTangent, 1e-6f);
    }
}

TEST(Directions, NormalizeRobustCases)
{
    struct Case { Vector3f v, expected; float reciprocal; };
    // The reciprocal is 1 / length, 0.2 for (3, 4, 0), and 0 marks input too short to normalise,
    // which yields (0, 1, 0). The 1e30 case would overflow float if squared directly.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(3, 4, 0), Vector3f(0.6f, 0.8f, 0), 0.2f},
        {Vector3f(-3, -4, 0), Vector3f(-0.6f, -0.8f, 0), 0.2f},
        {Vector3f(0.000001f, 0, 0), Vector3f(0, 1, 0), 0.0f},
        {Vector3f(0, 0, -1e30f), Vector3f(0, 0, -1), 1e-30f},
    };
    for (const Case& c : cases)
    {
        // No valid reciprocal is negative, so -1 exposes a call that fails to set it.
        float reciprocal = -1.0f;
        ExpectVectorNear(NormalizeRobust(c.v, reciprocal), c.expected, 1e-6f);
        EXPECT_FLOAT_EQ(reciprocal, c.reciprocal);
    }
}

TEST(Directions, VectorSlerp)
{
    Vector3f half = Slerp(Vector3f(2, 0, 0), Vector3f(0, 4, 0), 0.5f);
    // Length and direction are interpolated separately: halfway between lengths 2 and 4 is 3, and
    // at 45 degrees x equals y, about 2.12. A straight line between the ends would give (1, 2, 0).
    EXPECT_NEAR(Magnitude(half), 3.0f, 1e-5f);
    EXPECT_NEAR(half.x, half.y, 1e-5f);
    EXPECT_NEAR(half.z, 0.0f, 1e-6f);

    // Opposite directions rotate about a perpendicular axis.
    Vector3f opposite = Slerp(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f);
    EXPECT_NEAR(Magnitude(opposite), 1.0f, 1e-5f);
    // Halfway through the half-turn nothing is left along x, yet the length stays 1, whereas
    // linear interpolation would pass through zero.
    EXPECT_NEAR(opposite.x, 0.0f, 1e-5f);

    // Tiny or parallel vectors interpolate linearly.
    ExpectVectorNear(Slerp(Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.25f), Vector3f(0, 1, 0), 1e-6f);
    // Parallel vectors have no angle to divide by, and the linear result is 1 + (3 - 1) * 0.5 = 2.
    ExpectVectorNear(Slerp(Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5f), Vector3f(2, 0, 0), 1e-6f);
}
