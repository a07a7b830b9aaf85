/*
 * Converts rotations by way of the 3x3 matrix: a quaternion becomes a matrix before its angles are
 * read, and a look rotation builds its frame before a quaternion is extracted. The quaternion
 * blending and distance functions skip the matrix and treat q and -q as the same rotation. Nothing
 * here keeps state between calls.
 */
#include "Runtime/Foundation/Math/Rotations.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kTwoPI = 6.2831855f;

// Corrects by one turn at most, which is enough for asin and atan2 results: -1.5708 becomes about
// 4.7124. Values down to -0.0001 pass unchanged, so rounding noise around zero does not jump to
// almost a full turn.
float WrapAngle(float angle)
{
    if (angle < -0.0001f)
        return angle + kTwoPI;
    if (angle > 6.2830853f)
        return angle - kTwoPI;
    return angle;
}
}

Quaternionf MatrixToQuaternion(const Matrix3x3f& m)
{
    Quaternionf q;
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // With a positive trace, s is above 1 and the division below is well conditioned. The identity
    // has trace 3, so s = 2, w = 1 and x, y, z are 0.
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        static const int kNext[3] = {1, 2, 0};
        // Starting from the largest diagonal element keeps s away from zero. A half turn about x
        // has diagonal (1, -1, -1), giving i = 0, s = 2, q.x = 1 and w = 0.
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    return Normalize(q);
}

Quaternionf MatrixToQuaternion(const Matrix4x4f& m)
{
    return MatrixToQuaternion(Matrix3x3f(m));
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    Quaternionf qx = AxisAngleToQuaternion(Vector3f::xAxis, euler.x);
    Quaternionf qy = AxisAngleToQuaternion(Vector3f::yAxis, euler.y);
    Quaternionf qz = AxisAngleToQuaternion(Vector3f::zAxis, euler.z);
    return qy * qx * qz;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    // For qy * qx * qz, m[7] is -sin(x). The atan2 arguments below all carry a factor cos(x),
    // which nearly vanishes beyond this limit, so y and z could no longer be told apart.
    if (m[7] < 0.999f && m[7] > -0.999f)
    {
        euler.x = WrapAngle(std::asin(-m[7]));
        euler.y = WrapAngle(std::atan2(m[6], m[8]));
        euler.z = WrapAngle(std::atan2(m[1], m[4]));
        return true;
    }
    if (m[7] <= -0.999f)
    {
        euler.x = 1.5707964f;
        // At x = +90 degrees the matrix depends only on y - z, and that difference is stored in y.
        // At -90 degrees it depends on y + z, hence the negated m[3] in the other branch.
        euler.y = WrapAngle(std::atan2(m[3], m[0]));
    }
    else
    {
        euler.x = 4.712389f;
        euler.y = WrapAngle(std::atan2(-m[3], m[0]));
    }
    euler.z = 0.0f;
    return false;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out)
{
    float viewLength = Magnitude(view);
    if (viewLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    Vector3f z = view / viewLength;
    // The view direction is kept exactly and up only settles the roll about it. A zero up also
    // gives a zero cross product and takes the same exit as a parallel one.
    Vector3f x = Cross(up, z);
    float xLength = Magnitude(x);
    if (xLength < 0.00001f)
    {
        out.SetIdentity();
        return false;
    }
    x /= xLength;
    Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 0.000001f)
        return false;
    out.SetColumn(0, x);
    out.SetColumn(1, y);
    out.SetColumn(2, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, m))
        return false;
    out = MatrixToQuaternion(m);
    return true;
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    if (d < 0.0f)
    {
        // Negating all four components leaves the rotation unchanged but selects the shorter arc.
        q2 = -q2;
        d = -d;
    }
    // As the angle nears zero so does its sine, and the division below would lose precision or
    // divide by zero.
    if (d < 0.95f)
    {
        float angle = std::acos(d);
        float sinAngle = std::sin(angle);
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) * (1.0f / sinAngle);
    }
    return Normalize(q1 + (q2 - q1) * t);
}

float QuaternionAngularDistance(const Quaternionf& q1, const Quaternionf& q2)
{
    // Rounding can push the dot product of unit quaternions just above 1, where acos returns NaN.
    return 2.0f * std::acos(std::min(std::fabs(Dot(q1, q2)), 1.0f));
}
