/*
 * Checks the 4x4 and 3x3 matrix types against hand-computed elements and against identities such
 * as a matrix times its inverse. Expected matrices are either written row by row through FromRows
 * or composed from simpler setters, then compared element by element within a tolerance. Exact
 * comparison is kept for values that floats hold without rounding. Failed inversions are checked
 * too, since they must report false and leave a zeroed result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Foundation/Math/Matrix4x4.h"

namespace
{
Matrix4x4f FromRows(std::initializer_list<float> rowMajor)
{
    Matrix4x4f m;
    int i = 0;
    for (float v : rowMajor)
    {
        // The list reads like a matrix on paper while storage runs down the columns: the value at
        // i = 6 goes to row 1, column 2, which is m[9].
        m.Get(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    // The tolerance is absolute and i is the storage index, so a failure at element 12 concerns
    // row 0, column 3.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "element " << i;
}

bool IsAllZero(const Matrix4x4f& m)
{
    for (float v : m.m_Data)
        if (v != 0.0f)
            return false;
    return true;
}
}

TEST(Matrix4x4, StorageIsColumnMajorWithTranslationInColumnThree)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[13], 2.0f);
    EXPECT_EQ(m[14], 3.0f);
    // Points pick up the translation, (1,1,1) becoming (2,3,4), while MultiplyVector3 ignores it.
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(2, 3, 4));
    EXPECT_EQ(m.MultiplyVector3(Vector3f(1, 1, 1)), Vector3f(1, 1, 1));
}

TEST(Matrix4x4, ScaleAndTranslatePostMultiply)
{
    Matrix4x4f rotation;
    QuaternionToMatrix4x4(AxisAngleToQuaternion(Vector3f::zAxis, 0.7f), rotation);
    Matrix4x4f s, t;
    s.SetScale(Vector3f(2, 3, 4));
    t.SetTranslate(Vector3f(5, -6, 7));

    // Scale and Translate work in place and multiply on the right, so they act before the existing
    // rotation. The uneven scale matters: a uniform one would give the same result on either side.
    Matrix4x4f scaled = rotation;
    scaled.Scale(Vector3f(2, 3, 4));
    ExpectMatrixNear(scaled, rotation * s, 1e-6f);

    Matrix4x4f translated = rotation;
    translated.Translate(Vector3f(5, -6, 7));
    ExpectMatrixNear(translated, rotation * t, 1e-5f);
}

TEST(Matrix4x4, TRSEqualsProductOfParts)
{
    Vector3f position(1, 2, 3), scale(2, -1, 0.5f);
    Quaternionf rotation = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
    Matrix4x4f t, r, s, trs;
    t.SetTranslate(position);
    QuaternionToMatrix4x4(rotation, r);
    s.SetScale(scale);
    trs.SetTRS(position, rotation, scale);
    // With column vectors the rightmost factor acts first: scale, then rotation, then translation.
    ExpectMatrixNear(trs, t * r * s, 1e-5f);

    Matrix4x4f tr, trInverse;
    tr.SetTR(position, rotation);
    trInverse.SetTRInverse(position, rotation);
    EXPECT_TRUE((tr * trInverse).IsIdentity(1e-5f));
}

TEST(Matrix4x4, BasisSetters)
{
    Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9), p(10, 11, 12);
    Matrix4x4f m;
    // The axes are deliberately not orthonormal; reading them back unchanged shows that the setter
    // stores columns as given and does not normalise.
    m.SetPositionAndOrthoNormalBasis(p, x, y, z);
    EXPECT_EQ(m.GetAxis(0), x);
    EXPECT_EQ(m.GetAxis(2), z);
    EXPECT_EQ(m.GetPosition(), p);
    EXPECT_EQ(m.Get(3, 3), 1.0f);

    Matrix4x4f t;
    // Here the vectors become rows: Get(1, 0) is y.x = 4 and Get(0, 1) is x.y = 2.
    t.SetBasisTransposed(x, y, z);
    EXPECT_EQ(t.Get(1, 0), 4.0f);
    EXPECT_EQ(t.Get(0, 1), 2.0f);
    EXPECT_EQ(t.GetPosition(), Vector3f::zero);
}

TEST(Matrix4x4, PerspectiveOfSixtyDegrees)
{
    Matrix4x4f m;
    // With aspect 1, m[0] and m[5] are both 1 / tan(30 degrees) = 1.7320508. The depth terms are
    // -(1000.3 / 999.7) for m[10] and -(2 * 1000 * 0.3 / 999.7) for m[14]; m[11] = -1 makes w the
    // distance in front of the camera.
    m.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    EXPECT_NEAR(m[0], 1.7320508f, 1e-6f);
    EXPECT_NEAR(m[5], 1.7320508f, 1e-6f);
    EXPECT_NEAR(m[10], -1.0006001f, 1e-6f);
    EXPECT_NEAR(m[14], -0.6001800f, 1e-6f);
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_EQ(m[15], 0.0f);
}

TEST(Matrix4x4, ProjectionsMapTheirVolumeToClipSpace)
{
    // A point on the near plane lands at depth -w, on the far plane at +w.
    struct Case { const char* name; Matrix4x4f m; };
    Matrix4x4f ortho, frustum, cotan;
    ortho.SetOrtho(-2, 2, -1, 1, 1, 10);
    // SetFrustum is given the upper vertical bound before the lower one, whereas SetOrtho above
    // gets the lower first.
    frustum.SetFrustum(-1, 1, 1, -1, 1, 10);
    cotan.SetPerspectiveCotan(1.0f, 1.0f, 10.0f);
    for (const Case& c : {Case{"ortho", ortho}, Case{"frustum", frustum}, Case{"cotan", cotan}})
    {
        for (float depth : {1.0f, 10.0f})
        {
            const Matrix4x4f& m = c.m;
            // The camera looks down -z, so a point at a given depth has z = -depth; x and y are 0
            // and drop out. For ortho at depth 10, z = 20/9 - 11/9 = 1 and w = 1.
            float z = m.Get(2, 2) * -depth + m.Get(2, 3);
            float w = m.Get(3, 2) * -depth + m.Get(3, 3);
            EXPECT_NEAR(z / w, depth == 1.0f ? -1.0f : 1.0f, 1e-5f) << c.name;
        }
    }
    EXPECT_EQ(ortho[0], 0.5f);
    EXPECT_EQ(ortho[5], 1.0f);
    Matrix4x4f offCentre;
    offCentre.SetFrustum(0, 2, 3, 1, 1, 10);
    // Off-centre terms are sum over difference of the bounds: (2 + 0) / (2 - 0) = 1 and (3 + 1) /
    // (3 - 1) = 2. Swapping the vertical bounds would turn the second into -2.
    EXPECT_EQ(offCentre[8], 1.0f);
    EXPECT_EQ(offCentre[9], 2.0f);
}

TEST(Matrix4x4, InvertFullCases)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        bool invertible;
    };
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(3, -2, 1), Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f)), Vector3f(2, 0.5f, 3));
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    const Case cases[] = {
        {"identity", Matrix4x4f(), true},
        {"trs", trs, true},
        {"projection", projection, true},
        {"permutation (zero first pivot)", FromRows({0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}), true},
        {"general", FromRows({2, 1, 0, 3, 1, 3, 2, 1, 0, 1, 4, 2, 1, 0, 1, 5}), true},
        {"two equal rows", FromRows({1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3}), false},
        {"zero", Matrix4x4f().SetZero(), false},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f inverse;
        // Starting from a non-zero matrix means that an all-zero result after failure must have
        // been written by InvertFull.
        inverse.SetIdentity();
        ASSERT_EQ(Matrix4x4f::InvertFull(c.m, inverse), c.invertible) << c.name;
        if (c.invertible)
            ExpectMatrixNear(c.m * inverse, Matrix4x4f(), 1e-5f);
        else
            EXPECT_TRUE(IsAllZero(inverse)) << c.name;
    }
}

TEST(Matrix4x4, InvertFullInPlace)
{
    Matrix4x4f m = FromRows({2, 1, 0, 3, 1, 3, 2, 1, 0, 1, 4, 2, 1, 0, 1, 5});
    // The copy is needed because input and output are the same object below, and the product check
    // wants the old values.
    Matrix4x4f original = m;
    ASSERT_TRUE(Matrix4x4f::InvertFull(m, m));
    ExpectMatrixNear(original * m, Matrix4x4f(), 1e-5f);
}

TEST(Matrix4x4, InvertAffineThreshold)
{
    struct Case { float scale; bool invertible; };
    // The determinant is the scale cubed: 1e-9 gives about 1e-27 and is refused although not zero,
    // while 0.001 gives about 1e-9 and is accepted.
    for (Case c : {Case{1e-9f, false}, Case{0.001f, true}, Case{1.0f, true}, Case{0.0f, false}})
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f)), Vector3f(c.scale, c.scale, c.scale));
        Matrix4x4f inverse;
        ASSERT_EQ(m.InvertAffine(inverse), c.invertible) << c.scale;
        if (c.invertible)
            ExpectMatrixNear(m * inverse, Matrix4x4f(), 1e-4f);
        else
            EXPECT_TRUE(IsAllZero(inverse));
    }
}

TEST(Matrix4x4, DeterminantIsInDoublePrecision)
{
    Matrix4x4f m = FromRows({2, 1, 0, 3, 1, 3, 2, 1, 0, 1, 4, 2, 1, 0, 1, 5});
    // Expanding along the first row gives 2 * 45 - 1 * 18 + 0 - 3 * 11 = 39.
    EXPECT_DOUBLE_EQ(m.GetDeterminant(), 39.0);
    Matrix4x4f s;
    s.SetScale(Vector3f(2, 3, 4));
    EXPECT_DOUBLE_EQ(s.GetDeterminant(), 24.0);
}

TEST(Matrix4x4, AffineProductAndComparisons)
{
    Matrix4x4f a, b, out;
    a.SetTRS(Vector3f(1, 2, 3), Normalize(Quaternionf(0.2f, 0.1f, 0.0f, 1.0f)), Vector3f(1, 2, 3));
    b.SetTRS(Vector3f(-4, 5, 6), Normalize(Quaternionf(0.0f, 0.3f, 0.4f, 1.0f)), Vector3f(2, 2, 1));
    // The 3x4 product can match the full one because both inputs have the last row 0, 0, 0, 1.
    MultiplyMatrices3x4(a, b, out);
    ExpectMatrixNear(out, a * b, 1e-5f);

    Matrix4x4f nearIdentity;
    // The 0.001 error sits between the tolerances used below, so both outcomes are exercised.
    nearIdentity[5] += 0.001f;
    EXPECT_TRUE(nearIdentity.IsIdentity(0.002f));
    EXPECT_FALSE(nearIdentity.IsIdentity(0.0001f));
    EXPECT_TRUE(CompareApproximately(nearIdentity, Matrix4x4f(), 0.002f));
    EXPECT_FALSE(CompareApproximately(nearIdentity, Matrix4x4f(), 0.0009f));

    Matrix4x4f transposed = a;
    transposed.Transpose();
    EXPECT_EQ(transposed.Get(0, 3), a.Get(3, 0));
    EXPECT_EQ(transposed.Get(3, 0), a.Get(0, 3));
}

TEST(Matrix4x4, ThreeByThreeInverse)
{
    Matrix3x3f m;
    m.SetScale(Vector3f(2, 4, 8));
    ASSERT_TRUE(m.Invert());
    // Reciprocals of powers of two are exact in float, which permits EXPECT_EQ.
    EXPECT_EQ(m[0], 0.5f);
    EXPECT_EQ(m[4], 0.25f);
    EXPECT_EQ(m[8], 0.125f);

    Matrix3x3f shear;
    shear[3] = 1.0f; // element (0, 1)
    // The inverse of this shear has -1 at (0, 1), and the transpose moves it to (1, 0).
    ASSERT_TRUE(shear.InvertTranspose());
    EXPECT_EQ(shear.Get(1, 0), -1.0f);
    EXPECT_EQ(shear.Get(0, 1), 0.0f);

    Matrix3x3f singular;
    singular.SetScale(Vector3f(1, 0, 1));
    EXPECT_FALSE(singular.Invert());
    for (float v : singular.m_Data)
        EXPECT_EQ(v, 0.0f);
}

TEST(Matrix4x4, ArrayTransformsHonourStrides)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, 2, 3), Quaternionf(), Vector3f(2, 2, 2));
    struct Vertex { Vector3f position; float padding; };
    // The padding makes the stride 16 bytes instead of 12, so ignoring it would misplace the
    // second vertex. The value 9 would show up in out if whole vertices were copied.
    Vertex in[2] = {{Vector3f(1, 0, 0), 9}, {Vector3f(0, 1, 0), 9}};
    Vertex out[2] = {};
    TransformPointArrayStrided(m, in, sizeof(Vertex), out, sizeof(Vertex), 2);
    // Scale 2 plus translation (1,2,3) takes (1,0,0) to (3,2,3); the direction version leaves the
    // translation out.
    EXPECT_EQ(out[0].position, Vector3f(3, 2, 3));
    EXPECT_EQ(out[1].position, Vector3f(1, 4, 3));
    EXPECT_EQ(out[0].padding, 0.0f);
    TransformDirectionArrayStrided(m, in, sizeof(Vertex), out, sizeof(Vertex), 2);
    EXPECT_EQ(out[1].position, Vector3f(0, 2, 0));

    Vector3f directions[2] = {Vector3f(1, 1, 1), Vector3f(0, 0, 1)};
    Vector3f results[2];
    TransformDirectionArray(m, directions, results, 2);
    EXPECT_EQ(results[0], Vector3f(2, 2, 2));
    EXPECT_EQ(results[1], Vector3f(0, 0, 2));
}

TEST(Matrix4x4, ScaleTypeClassification)
{
    struct Case { Vector3f scale; TransformScaleType expected; };
    // A scale of zero counts as non-uniform, even though its three components are equal.
    const Case cases[] = {
        {Vector3f(1, 1, 1), kNoScaleTransform},
        {Vector3f(2, 2, 2), kUniformScaleTransform},
        {Vector3f(1, 2, 1), kNonUniformScaleTransform},
        {Vector3f(0, 0, 0), kNonUniformScaleTransform},
    };
    // The rotation spreads the scale over off-diagonal elements, so looking at the diagonal alone
    // would misclassify these matrices.
    Quaternionf rotation = Normalize(Quaternionf(0.4f, -0.3f, 0.2f, 0.8f));
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(5, 6, 7), rotation, c.scale);
        EXPECT_EQ(ComputeTransformScaleType(m, 0.00001f), c.expected) << c.scale.x << "," << c.scale.y;
    }
}
