#pragma once
// Matrix4x4f: 16 floats, column-major (element at row r, column c is
// m_Data[4c + r]). Columns 0-2 hold an affine transform's basis, column 3 its
// translation; points are column vectors multiplied on the right (M * p).
// Projections map view space (looking down -z) to OpenGL clip space (depth
// -w..+w). Plain value type; the array functions may run on any thread.

#include <cstddef>

#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() : m_Data{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // The 3x3 in the upper left, translation 0, row 3 (0, 0, 0, 1).
    explicit Matrix4x4f(const Matrix3x3f& m);
    explicit Matrix4x4f(const float data[16]);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    float Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    float operator[](int index) const { return m_Data[index]; }

    // Serialized form: "e<row><column>" floats row by row ("e00", "e01", ...),
    // while memory holds the matrix column by column.
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int n = 0; n < 16; ++n)
            transfer.Transfer(m_Data[(n % 4) * 4 + n / 4], kNames[n]);
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& translation);
    // M = M * S: scales columns 0, 1, 2 (all four rows).
    Matrix4x4f& Scale(const Vector3f& scale);
    // M = M * T: column 3 += t.x * column 0 + t.y * column 1 + t.z * column 2.
    Matrix4x4f& Translate(const Vector3f& translation);
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& Transpose();
    Matrix4x4f& operator*=(const Matrix4x4f& m);

    // T * R.
    Matrix4x4f& SetTR(const Vector3f& translation, const Quaternionf& rotation);
    // T * R * S.
    Matrix4x4f& SetTRS(const Vector3f& translation, const Quaternionf& rotation, const Vector3f& scale);
    // (T * R)^-1.
    Matrix4x4f& SetTRInverse(const Vector3f& translation, const Quaternionf& rotation);

    // Vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Note the order: top before bottom (the camera's off-centre projection passes them so).
    Matrix4x4f& SetFrustum(float left, float right, float top, float bottom, float zNear, float zFar);

    // General inverse by Gauss-Jordan elimination with partial pivoting; source
    // and destination may be the same. Only an exactly zero pivot fails: then
    // destination is all zeros and the result false.
    static bool InvertFull(const Matrix4x4f& source, Matrix4x4f& destination);
    // Inverse of an affine matrix; fails (zeros, false) when det^2 < 1e-25.
    bool InvertAffine(Matrix4x4f& destination) const;

    // Every element within `tolerance` of the identity's.
    bool IsIdentity(float tolerance = 0.00001f) const;
    // Full determinant, in double precision.
    double GetDeterminant() const;

    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    Vector3f GetAxis(int column) const { return Vector3f(m_Data[column * 4], m_Data[column * 4 + 1], m_Data[column * 4 + 2]); }
    void SetPosition(const Vector3f& p) { m_Data[12] = p.x; m_Data[13] = p.y; m_Data[14] = p.z; }

    // Affine point: 3x3 * p + translation (no division by w).
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // Direction: 3x3 * v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
};

// out = a * b (full 4x4 product, four lanes at a time). out may alias neither input.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// Affine product: 3x3 part a*b, translation a.t + a3x3 * b.t, row 3 (0, 0, 0, 1).
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b);

// All 16 absolute differences <= tolerance.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = 0.00001f);

// Rotation matrix of a unit quaternion with translation 0 and row 3 (0, 0, 0, 1).
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);

// out[i] = m3x3 * in[i] over `count` contiguous vectors.
void TransformDirectionArray(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
// As above with byte strides between consecutive vectors.
void TransformDirectionArrayStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count);
// out[i] = m3x3 * in[i] + translation, with byte strides.
void TransformPointArrayStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride, size_t count);

// Scale classification of an affine matrix's basis columns.
enum TransformScaleType
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};
TransformScaleType ComputeTransformScaleType(const Matrix4x4f& m, float epsilon);
