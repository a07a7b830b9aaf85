/*
 * Fills and combines 3x3 matrices that act on column vectors. The setters overwrite all nine
 * elements and return the matrix, so calls can be chained. Inversion has no arithmetic of its own:
 * it goes through the 4x4 elimination and back, and InvertTranspose builds on that.
 */
#include "Runtime/Foundation/Math/Matrix3x3.h"

#include <utility>

#include "Runtime/Foundation/Math/Matrix4x4.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            Get(row, column) = m.Get(row, column);
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = Matrix3x3f();
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& v : m_Data)
        v = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetAxisAngle(const Vector3f& axis, float angle)
{
    // The axis is not normalised here. Axis z with a quarter turn gives c = 0, s = 1 and a first
    // column of (0, 1, 0), so x turns to y.
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    float x = axis.x, y = axis.y, z = axis.z;
    Get(0, 0) = c + t * x * x;
    Get(1, 0) = t * x * y + s * z;
    Get(2, 0) = t * x * z - s * y;
    Get(0, 1) = t * x * y - s * z;
    Get(1, 1) = c + t * y * y;
    Get(2, 1) = t * y * z + s * x;
    Get(0, 2) = t * x * z + s * y;
    Get(1, 2) = t * y * z - s * x;
    Get(2, 2) = c + t * z * z;
    return *this;
}

// Moller and Hughes: no trigonometry, with a dedicated half-turn for opposite vectors.
Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float e = Dot(from, to);
    if ((double)e > 0.999999)
        return SetIdentity();

    if ((double)e < -0.999999)
    {
        Vector3f n(0.0f, from.z, -from.y);
        if ((double)(from.y * from.y + from.z * from.z) < 0.000001)
            n = Vector3f(-from.z, 0.0f, from.x);
        n = Normalize(n);
        Vector3f w = Cross(n, from);
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                Get(row, column) = 2.0f * w[row] * w[column] - (row == column ? 1.0f : 0.0f);
        return *this;
    }

    Vector3f v = Cross(from, to);
    // Equals 1 / (1 + e) for unit vectors, since |v|² = 1 - e². Parallel vectors would divide by
    // zero, so the branches above take them first.
    float h = (1.0f - e) / Dot(v, v);
    Get(0, 0) = e + h * v.x * v.x;
    Get(1, 0) = h * v.x * v.y + v.z;
    Get(2, 0) = h * v.x * v.z - v.y;
    Get(0, 1) = h * v.x * v.y - v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(2, 1) = h * v.y * v.z + v.x;
    Get(0, 2) = h * v.x * v.z + v.y;
    Get(1, 2) = h * v.y * v.z - v.x;
    Get(2, 2) = e + h * v.z * v.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

bool Matrix3x3f::Invert()
{
    // Bordering with an identity row and column leaves the 3x3 inverse unchanged. InvertFull
    // copies its input first, so one matrix can be both source and destination.
    Matrix4x4f full(*this);
    bool ok = Matrix4x4f::InvertFull(full, full);
    *this = Matrix3x3f(full);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    bool ok = Invert();
    Transpose();
    return ok;
}

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b)
{
    Matrix3x3f out;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            out.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) + a.Get(row, 2) * b.Get(2, column);
    return out;
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& m)
{
    // Nothing divides by the length of q. With w = z = 0.7071, zz and wz are 1 and the first
    // column is (0, 1, 0), a quarter turn about z.
    float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
    float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(1, 0) = xy + wz;
    m.Get(2, 0) = xz - wy;
    m.Get(0, 1) = xy - wz;
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(2, 1) = yz + wx;
    m.Get(0, 2) = xz + wy;
    m.Get(1, 2) = yz - wx;
    m.Get(2, 2) = 1.0f - (xx + yy);
}
