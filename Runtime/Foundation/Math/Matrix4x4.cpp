/*
 * Builds, combines and inverts 4x4 transforms stored column by column, with the position in the
 * last column and points taken as column vectors, so in a product the right factor acts first.
 * SetTR, SetTRS and SetTRInverse start from a quaternion matrix and then add scale or position.
 * InvertFull handles a general matrix by elimination on an augmented copy, while InvertAffine and
 * MultiplyMatrices3x4 ignore the bottom row and expect 0, 0, 0, 1 there. Both inversions write
 * zeros and return false on failure. The strided array functions share one template that steps
 * through memory in bytes.
 */
#include "Runtime/Foundation/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <xmmintrin.h>

namespace
{
const float kPI = 3.1415927f;
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            Get(row, column) = (row < 3 && column < 3) ? m.Get(row, column) : (row == column ? 1.0f : 0.0f);
}

Matrix4x4f::Matrix4x4f(const float data[16])
{
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = Matrix4x4f();
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& v : m_Data)
        v = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale)
{
    SetZero();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& scale)
{
    // Scaling the first three columns equals multiplying by a scale matrix on the right, so the
    // scaling acts before the transform already held.
    for (int row = 0; row < 4; ++row)
    {
        Get(row, 0) *= scale.x;
        Get(row, 1) *= scale.y;
        Get(row, 2) *= scale.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Equals multiplying by a translation on the right, so t is measured along the matrix's own
    // axes: with x scaled by 2, t = (1, 0, 0) moves the position by 2.
    for (int row = 0; row < 4; ++row)
        Get(row, 3) += t.x * Get(row, 0) + t.y * Get(row, 1) + t.z * Get(row, 2);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetBasis(x, y, z);
    Transpose();
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const Vector3f* columns[3] = {&x, &y, &z};
    for (int column = 0; column < 3; ++column)
    {
        for (int row = 0; row < 3; ++row)
            Get(row, column) = (*columns[column])[row];
        Get(3, column) = 0.0f;
    }
    SetPosition(position);
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int row = 0; row < 4; ++row)
        for (int column = row + 1; column < 4; ++column)
            std::swap(Get(row, column), Get(column, row));
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& m)
{
    Matrix4x4f product;
    MultiplyMatrices4x4(*this, m, product);
    *this = product;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& t, const Quaternionf& q)
{
    QuaternionToMatrix4x4(q, *this);
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix4x4(q, *this);
    // Scaling the rotation's columns gives T * R * S: a point is scaled, then rotated, then moved.
    // The position is set last because the quaternion conversion overwrites the entire matrix.
    for (int row = 0; row < 3; ++row)
    {
        Get(row, 0) *= s.x;
        Get(row, 1) *= s.y;
        Get(row, 2) *= s.z;
    }
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& t, const Quaternionf& q)
{
    // The conjugate of a unit quaternion is the inverse rotation. Translate then multiplies on the
    // right, so -t acts before the rotation and undoes SetTR in reverse order.
    QuaternionToMatrix4x4(Conjugate(q), *this);
    Translate(-t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    float halfAngle = fovYDegrees * 0.5f / 360.0f * 2.0f * kPI;
    float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Must follow SetPerspectiveCotan, which writes the plain cotangent here. An angle of 90
    // degrees gives a cotangent of 1, and aspect 2 makes this element 0.5.
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    SetZero();
    // The view runs along -z, and element 11 makes -z the divisor. Near 1 and far 3 give elements
    // 10 and 14 the values -2 and -3, so z = -1 becomes (2 - 3) / 1 = -1 and z = -3 becomes (6 -
    // 3) / 3 = 1.
    float deltaZ = zNear - zFar;
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / deltaZ;
    m_Data[14] = 2.0f * zNear * zFar / deltaZ;
    m_Data[11] = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    // Near 1 and far 3 give -1 here and -2 for element 14, so z = -1 maps to -1 and z = -3 to 1,
    // with no division by depth.
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[12] = -(left + right) / (right - left);
    m_Data[13] = -(bottom + top) / (top - bottom);
    m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f * zNear / (right - left);
    // The off-centre shift sits in the z column, so the later division by -z leaves it constant
    // over depth; symmetric bounds make it zero. The parameters put top before bottom, unlike
    // SetOrtho.
    m_Data[8] = (left + right) / (right - left);
    m_Data[5] = 2.0f * zNear / (top - bottom);
    m_Data[9] = (top + bottom) / (top - bottom);
    m_Data[10] = -(zFar + zNear) / (zFar - zNear);
    m_Data[14] = -2.0f * zFar * zNear / (zFar - zNear);
    m_Data[11] = -1.0f;
    return *this;
}

namespace
{
// One augmented row: the source row (0-3) and the identity row (4-7).
typedef float AugmentedRow[8];

// Moves the row with the largest absolute value in `column` to the front of
// rows[first..3], comparing from the last row upwards; exchanges only when the
// later row is strictly larger.
void PivotColumn(AugmentedRow* rows[4], int first, int column)
{
    // Only pointers move. The largest value is carried upwards: 2, 7, 7, -9 becomes -9, 2, 7, 7. A
    // largest pivot keeps the factors in EliminateColumn at or below 1 in size.
    for (int i = 3; i > first; --i)
        if (std::fabs((*rows[i])[column]) > std::fabs((*rows[i - 1])[column]))
            std::swap(rows[i], rows[i - 1]);
}

// Eliminates `column` from rows[pivot+1..3] using rows[pivot]. The left half is
// reduced from column + 1; for the first two columns the right half only where
// the pivot row is not zero (the last column reduces it everywhere).
void EliminateColumn(AugmentedRow* rows[4], int pivot, int column)
{
    bool skipZeros = column < 2;
    const float* p = *rows[pivot];
    for (int i = pivot + 1; i < 4; ++i)
    {
        float* r = *rows[i];
        float factor = r[column] / p[column];
        // The entry in `column` itself is left uncleared, since nothing reads the part below the
        // diagonal again.
        for (int j = column + 1; j < 4; ++j)
            r[j] -= factor * p[j];
        for (int j = 4; j < 8; ++j)
            if (!skipZeros || p[j] != 0.0f)
                r[j] -= factor * p[j];
    }
}

// right half of r -= factor * right half of by.
void SubtractRightHalf(float* r, const float* by, float factor)
{
    for (int j = 4; j < 8; ++j)
        r[j] -= factor * by[j];
}

void DivideRightHalf(float* r, float divisor)
{
    for (int j = 4; j < 8; ++j)
        r[j] /= divisor;
}
}

bool Matrix4x4f::InvertFull(const Matrix4x4f& source, Matrix4x4f& destination)
{
    // All work is done on this copy, so source and destination may be the same matrix, as in
    // Matrix3x3f::Invert.
    AugmentedRow storage[4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            storage[i][j] = source.Get(i, j);
            storage[i][j + 4] = (i == j) ? 1.0f : 0.0f;
        }
    AugmentedRow* rows[4] = {&storage[0], &storage[1], &storage[2], &storage[3]};

    bool singular = false;
    for (int column = 0; column < 3 && !singular; ++column)
    {
        PivotColumn(rows, column, column);
        // Only a pivot of exactly zero counts as singular. The last pivot is tested after the
        // loop, because row 3 has nothing below it to eliminate.
        if ((*rows[column])[column] == 0.0f)
            singular = true;
        else
            EliminateColumn(rows, column, column);
    }
    if (singular || (*rows[3])[3] == 0.0f)
    {
        destination.SetZero();
        return false;
    }

    float* r0 = *rows[0];
    float* r1 = *rows[1];
    float* r2 = *rows[2];
    float* r3 = *rows[3];
    // Back substitution from the last row up: each row first loses the shares of the finished rows
    // below it, then is divided by its own pivot. Subtracting a row before its division would
    // spread unfinished values. The left half is only read.
    DivideRightHalf(r3, r3[3]);
    SubtractRightHalf(r2, r3, r2[3]);
    DivideRightHalf(r2, r2[2]);
    SubtractRightHalf(r1, r3, r1[3]);
    SubtractRightHalf(r0, r3, r0[3]);
    SubtractRightHalf(r1, r2, r1[2]);
    DivideRightHalf(r1, r1[1]);
    SubtractRightHalf(r0, r2, r0[2]);
    SubtractRightHalf(r0, r1, r0[1]);
    DivideRightHalf(r0, r0[0]);

    // Read through `rows`, as the exchanges moved the pointers and left `storage` in its old
    // order.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            destination.Get(i, j) = (*rows[i])[j + 4];
    return true;
}

bool Matrix4x4f::InvertAffine(Matrix4x4f& destination) const
{
    const Matrix4x4f& m = *this;
    // The six triple products, positive and negative summed apart to limit cancellation.
    float positive = 0.0f, negative = 0.0f, t;
    t = m.Get(0, 0) * m.Get(1, 1) * m.Get(2, 2); (t >= 0.0f ? positive : negative) += t;
    t = m.Get(1, 0) * m.Get(2, 1) * m.Get(0, 2); (t >= 0.0f ? positive : negative) += t;
    t = m.Get(2, 0) * m.Get(0, 1) * m.Get(1, 2); (t >= 0.0f ? positive : negative) += t;
    t = -m.Get(2, 0) * m.Get(1, 1) * m.Get(0, 2); (t >= 0.0f ? positive : negative) += t;
    t = -m.Get(1, 0) * m.Get(0, 1) * m.Get(2, 2); (t >= 0.0f ? positive : negative) += t;
    t = -m.Get(0, 0) * m.Get(2, 1) * m.Get(1, 2); (t >= 0.0f ? positive : negative) += t;
    float determinant = positive + negative;

    // Rejects determinants below about 3.2e-13 in size. A uniform scale of 0.0001 gives 1e-12 and
    // passes; 0.00005 gives 1.25e-13 and fails.
    float determinantSquared = determinant * determinant;
    if ((double)determinantSquared < 1e-25)
    {
        destination.SetZero();
        return false;
    }

    // Filled apart from the source, so destination may be this very matrix. The 3x3 elements are
    // the transposed cofactors divided by the determinant.
    Matrix4x4f result;
    float invDet = 1.0f / determinant;
    result.Get(0, 0) = (m.Get(1, 1) * m.Get(2, 2) - m.Get(2, 1) * m.Get(1, 2)) * invDet;
    result.Get(1, 0) = -(m.Get(1, 0) * m.Get(2, 2) - m.Get(2, 0) * m.Get(1, 2)) * invDet;
    result.Get(2, 0) = (m.Get(1, 0) * m.Get(2, 1) - m.Get(2, 0) * m.Get(1, 1)) * invDet;
    result.Get(0, 1) = -(m.Get(0, 1) * m.Get(2, 2) - m.Get(2, 1) * m.Get(0, 2)) * invDet;
    result.Get(1, 1) = (m.Get(0, 0) * m.Get(2, 2) - m.Get(2, 0) * m.Get(0, 2)) * invDet;
    result.Get(2, 1) = -(m.Get(0, 0) * m.Get(2, 1) - m.Get(2, 0) * m.Get(0, 1)) * invDet;
    result.Get(0, 2) = (m.Get(0, 1) * m.Get(1, 2) - m.Get(1, 1) * m.Get(0, 2)) * invDet;
    result.Get(1, 2) = -(m.Get(0, 0) * m.Get(1, 2) - m.Get(1, 0) * m.Get(0, 2)) * invDet;
    result.Get(2, 2) = (m.Get(0, 0) * m.Get(1, 1) - m.Get(1, 0) * m.Get(0, 1)) * invDet;
    // Needs the finished 3x3 part, because the inverse moves by minus the old position taken
    // through it. Scale 2 at position (4, 0, 0) gives scale 0.5 and position (-2, 0, 0).
    result.SetPosition(-result.MultiplyVector3(m.GetPosition()));
    destination = result;
    return true;
}

bool Matrix4x4f::IsIdentity(float tolerance) const
{
    return CompareApproximately(*this, Matrix4x4f(), tolerance);
}

double Matrix4x4f::GetDeterminant() const
{
    // Products are formed in double to lose less in the subtractions. Each of the six 2x2 minors
    // serves two of the four terms; the diagonal 2, 3, 4, 1 gives s5 = 4 and 2 * (3 * 4) = 24.
    auto e = [this](int r, int c) { return (double)Get(r, c); };
    // Expansion along row 0 with 2x2 minors of rows 2 and 3.
    double s0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    double s1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    double s2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    double s3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    double s4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    double s5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    return e(0, 0) * (e(1, 1) * s5 - e(1, 2) * s4 + e(1, 3) * s3)
         - e(0, 1) * (e(1, 0) * s5 - e(1, 2) * s2 + e(1, 3) * s1)
         + e(0, 2) * (e(1, 0) * s4 - e(1, 1) * s2 + e(1, 3) * s0)
         - e(0, 3) * (e(1, 0) * s3 - e(1, 1) * s1 + e(1, 2) * s0);
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // a is loaded in full before the first store, and each column of b is read before that column
    // is written, so out may be a or b. The unaligned loads and stores ask for no 16-byte
    // alignment.
    __m128 a0 = _mm_loadu_ps(a.m_Data + 0);
    __m128 a1 = _mm_loadu_ps(a.m_Data + 4);
    __m128 a2 = _mm_loadu_ps(a.m_Data + 8);
    __m128 a3 = _mm_loadu_ps(a.m_Data + 12);
    for (int column = 0; column < 4; ++column)
    {
        const float* bc = b.m_Data + column * 4;
        __m128 sum = _mm_mul_ps(a0, _mm_set1_ps(bc[0]));
        sum = _mm_add_ps(sum, _mm_mul_ps(a1, _mm_set1_ps(bc[1])));
        sum = _mm_add_ps(sum, _mm_mul_ps(a2, _mm_set1_ps(bc[2])));
        sum = _mm_add_ps(sum, _mm_mul_ps(a3, _mm_set1_ps(bc[3])));
        _mm_storeu_ps(out.m_Data + column * 4, sum);
    }
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // A temporary, because the loops read a and b element by element and out may be one of them.
    Matrix4x4f result;
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            result.Get(row, column) = a.Get(row, 0) * b.Get(0, column) + a.Get(row, 1) * b.Get(1, column) + a.Get(row, 2) * b.Get(2, column);
    result.SetPosition(a.MultiplyPoint3(b.GetPosition()));
    out = result;
}

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > tolerance)
            return false;
    return true;
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(q, rotation);
    out = Matrix4x4f(rotation);
}

void TransformDirectionArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformDirectionArrayStrided(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

namespace
{
template <bool kIsPoint>
void TransformStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    const unsigned char* src = static_cast<const unsigned char*>(in);
    unsigned char* dst = static_cast<unsigned char*>(out);
    for (size_t i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Copied bytewise, so vectors inside interleaved data need no alignment. Each is read
        // before its result is stored, so in and out may be the same array with equal strides.
        // Bytes between output elements stay untouched.
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        Vector3f r = kIsPoint ? m.MultiplyPoint3(v) : m.MultiplyVector3(v);
        std::memcpy(dst, &r, sizeof(r));
    }
}
}

void TransformDirectionArrayStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    TransformStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformPointArrayStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count)
{
    TransformStrided<true>(m, in, inStride, out, outStride, count);
}

TransformScaleType ComputeTransformScaleType(const Matrix4x4f& m, float epsilon)
{
    float lengths[3] = {Magnitude(m.GetAxis(0)), Magnitude(m.GetAxis(1)), Magnitude(m.GetAxis(2))};
    float minLength = std::min(lengths[0], std::min(lengths[1], lengths[2]));
    float maxLength = std::max(lengths[0], std::max(lengths[1], lengths[2]));
    // Equal unit lengths would pass the uniform test too, so this one comes first. Lengths carry
    // no sign, hence a mirrored unit basis also counts as unscaled.
    if (minLength >= 1.0f - epsilon && maxLength <= 1.0f + epsilon)
        return kNoScaleTransform;
    // Lengths 2, 2, 2 have the ratio 1 and are uniform; 1, 1, 2 have the ratio 2 and are not. A
    // zero-length axis skips the division and counts as non-uniform.
    if (minLength != 0.0f && maxLength / minLength < 1.0f + epsilon)
        return kUniformScaleTransform;
    return kNonUniformScaleTransform;
}
