/*
 * Checks axis-aligned boxes in both forms, centre with extent and minimum with maximum, along with
 * the renderer bounds built on them. Queries are tested on the shared unit box with hand-worked
 * answers. Transforms are tested against a known quarter turn and by comparing the direct matrix
 * method with the one that goes through the corners. Renderer bounds treat a zero extent as having
 * no bounds, and the last test stores a box and a quaternion and reads them back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/RendererBounds.h"
#include "Runtime/Foundation/Tests/Curves/ByteStreamTransfer.h"
#include "Runtime/Foundation/Tests/Geometry/GeometryTestSupport.h"
#include "Runtime/Foundation/Math/Rotations.h"

namespace
{
// Compares centre and extent separately, so a box of the right size in the wrong place still
// fails.
void ExpectBoxNear(const AABB& a, const AABB& b, float tolerance)
{
    EXPECT_TRUE(CompareApproximately(a.m_Center, b.m_Center, tolerance));
    EXPECT_TRUE(CompareApproximately(a.m_Extent, b.m_Extent, tolerance));
}
}

TEST(AABB, ClosestPointAndDistance)
{
    struct Case { const char* name; Vector3f point, closest; float sqrDistance; };
    // The unit box reaches from -1 to 1 on each axis. For the corner case the point is 1 away on x
    // and 2 away on y, so the squared distance is 1 + 4 = 5.
    const Case cases[] = {
        {"outside on x", Vector3f(2, 0, 0), Vector3f(1, 0, 0), 1.0f},
        {"outside on a corner", Vector3f(2, -3, 1), Vector3f(1, -1, 1), 5.0f},
        {"inside", Vector3f(0.25f, -0.5f, 0.1f), Vector3f(0.25f, -0.5f, 0.1f), 0.0f},
        {"on a face", Vector3f(1, 0.5f, 0), Vector3f(1, 0.5f, 0), 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f closest;
        // Starts at a value no squared distance can have, so an inside point only passes if 0 is
        // really written.
        float sqrDistance = -1.0f;
        CalculateClosestPoint(c.point, kUnitBox, closest, sqrDistance);
        EXPECT_EQ(closest, c.closest);
        EXPECT_EQ(sqrDistance, c.sqrDistance);
        EXPECT_EQ(AABB::SqrDistanceToPoint(c.point, kUnitBox), c.sqrDistance);
        // Points on a face count as inside, matching their distance of 0.
        EXPECT_EQ(kUnitBox.IsInside(c.point), c.sqrDistance == 0.0f);
    }
}

TEST(AABB, InsidePointIsReturnedBitIdentical)
{
    // With this centre, subtracting it from the point and adding it back may round. An inside
    // point has to be returned as given, not rebuilt from the centre.
    AABB box(Vector3f(0.1f, 0.2f, 0.3f), Vector3f(1, 1, 1));
    Vector3f point(0.7f, 0.3f, -0.1f);
    Vector3f closest;
    float sqrDistance;
    CalculateClosestPoint(point, box, closest, sqrDistance);
    // Comparing bytes is stricter than comparing floats, which would accept 0 for -0.
    EXPECT_EQ(0, std::memcmp(&closest, &point, sizeof(point)));
}

TEST(AABB, VertexOrders)
{
    // Spans (0, 0, 0) to (2, 4, 6). The corner index works as bits: bit 0 picks the far x, bit 1
    // the far y and bit 2 the far z, so index 5 is (2, 0, 6).
    AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    Vector3f corners[8];
    box.GetVertices(corners);
    EXPECT_EQ(corners[0], Vector3f(0, 0, 0));
    EXPECT_EQ(corners[1], Vector3f(2, 0, 0));
    EXPECT_EQ(corners[2], Vector3f(0, 4, 0));
    EXPECT_EQ(corners[5], Vector3f(2, 0, 6));
    EXPECT_EQ(corners[7], Vector3f(2, 4, 6));

    MinMaxAABB minMax(Vector3f(0, 0, 0), Vector3f(2, 4, 6));
    // This form walks around each z face instead, so corners 2 and 3, and likewise 6 and 7, are
    // swapped compared with the other box type. Code that indexes corners cannot mix the two.
    minMax.GetVertices(corners);
    const Vector3f expected[8] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 4, 0), Vector3f(0, 4, 0),
                                  Vector3f(0, 0, 6), Vector3f(2, 0, 6), Vector3f(2, 4, 6), Vector3f(0, 4, 6)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expected[i]) << i;
}

TEST(AABB, Containment)
{
    struct Case { AABB inner; bool contained; };
    // Touching from inside counts as contained: 0.5 + 0.5 reaches exactly 1, while 0.6 + 0.5
    // passes it. The last row sticks out by 0.01 on z only.
    const Case cases[] = {
        {kUnitBox, true},
        {AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1)), true},
        {AABB(Vector3f(0.6f, 0, 0), Vector3f(0.5f, 1, 1)), false},
        {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1.01f)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsContainedInAABB(c.inner, kUnitBox), c.contained);
}

TEST(AABB, RotationAboutZSwapsExtents)
{
    AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    Quaternionf quarterTurn = AxisAngleToQuaternion(Vector3f::zAxis, 1.5707964f);
    AABB out;
    // The turn takes the centre (1, 0, 0) to (0, 1, 0) and the offset moves it to (10, 1, 0). The
    // x and y extents trade places.
    TransformAABB(box, Vector3f(10, 0, 0), quarterTurn, out);
    ExpectBoxNear(out, AABB(Vector3f(10, 1, 0), Vector3f(2, 1, 3)), 1e-5f);

    AABB back;
    // Going back restores the original box only because a quarter turn maps axes onto axes. At
    // other angles each step encloses a tilted box, and the result grows.
    InverseTransformAABB(out, Vector3f(10, 0, 0), quarterTurn, back);
    ExpectBoxNear(back, box, 1e-5f);
}

TEST(AABB, MatrixTransformsAgreeWithCorners)
{
    AABB box(Vector3f(1, -2, 0.5f), Vector3f(0.5f, 2, 1));
    const Matrix4x4f identity;
    Matrix4x4f rotated, scaled, mirrored;
    rotated.SetTRS(Vector3f(3, 4, 5), EulerToQuaternion(Vector3f(0.3f, 1.1f, -0.7f)), Vector3f(1, 1, 1));
    scaled.SetTRS(Vector3f(-1, 0, 2), EulerToQuaternion(Vector3f(-0.5f, 0.2f, 2.0f)), Vector3f(2, 0.5f, 3));
    // The negative scale makes matrix entries change sign, so a method that adds them up without
    // taking absolute values would produce wrong extents.
    mirrored.SetTRS(Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f)), Vector3f(-1, 2, 1));
    for (const Matrix4x4f& m : {identity, rotated, scaled, mirrored})
    {
        AABB byMatrix, byCorners;
        TransformAABBByMatrix(box, m, byMatrix);
        TransformAABBByMatrixCorners(box, m, byCorners);
        ExpectBoxNear(byMatrix, byCorners, 1e-5f);
    }

    // With the identity the result must be exact, with no tolerance.
    MinMaxAABB minMax(Vector3f(-1, 2, -3), Vector3f(4, 5, 6)), out;
    TransformMinMaxAABB(minMax, identity, out);
    EXPECT_EQ(out.m_Min, minMax.m_Min);
    EXPECT_EQ(out.m_Max, minMax.m_Max);
}

TEST(AABB, EmptyMinMaxGrowsToThePoint)
{
    // A new box must hold nothing. If it began as a point at the origin, the minimum would stay at
    // (0, 0, 0) after the first point.
    MinMaxAABB box;
    box.Encapsulate(Vector3f(1, 2, 3));
    EXPECT_EQ(box.m_Min, Vector3f(1, 2, 3));
    EXPECT_EQ(box.m_Max, Vector3f(1, 2, 3));
    EXPECT_EQ(AABB::zero.m_Extent, Vector3f::zero);
}

TEST(RendererBounds, ZeroExtentMeansNoBounds)
{
    // Filled with 9s so that a failed call is seen to reset the output to zero and not merely
    // leave it alone.
    AABB out(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
    EXPECT_FALSE(RendererWorldAABBResult(AABB(Vector3f(1, 2, 3), Vector3f::zero), out));
    EXPECT_EQ(out.m_Center, Vector3f::zero);
    EXPECT_EQ(out.m_Extent, Vector3f::zero);
    EXPECT_TRUE(RendererWorldAABBResult(kUnitBox, out));
    EXPECT_EQ(out.m_Extent, kUnitBox.m_Extent);

    Matrix4x4f identity;
    // Sets the output to a real box again, for the same reason.
    out = kUnitBox;
    EXPECT_FALSE(RendererBoundsInLocalSpace(AABB(Vector3f(1, 0, 0), Vector3f::zero), identity, identity, out));
    EXPECT_EQ(out.m_Center, Vector3f::zero);
}

TEST(RendererBounds, LocalSpaceOfAChildRenderer)
{
    // The game object sits at (10, 0, 0) scaled by 2; its renderer at (12, 0, 0) unscaled.
    Matrix4x4f objectToWorld, worldToLocal, rendererWorld;
    objectToWorld.SetTRS(Vector3f(10, 0, 0), Quaternionf(), Vector3f(2, 2, 2));
    // The inversion reports failure through its result, and the rest of the test depends on a
    // valid inverse.
    ASSERT_TRUE(Matrix4x4f::InvertFull(objectToWorld, worldToLocal));
    rendererWorld.SetTranslate(Vector3f(12, 0, 0));
    AABB out;
    // In world space the box is centred at (12, 1, 0) with extent 2. Relative to the object that
    // is (2, 1, 0), and dividing by its scale of 2 gives centre (1, 0.5, 0) and extent 1.
    ASSERT_TRUE(RendererBoundsInLocalSpace(AABB(Vector3f(0, 1, 0), Vector3f(2, 2, 2)), rendererWorld, worldToLocal, out));
    EXPECT_TRUE(CompareApproximately(out.m_Center, Vector3f(1, 0.5f, 0)));
    EXPECT_TRUE(CompareApproximately(out.m_Extent, Vector3f(1, 1, 1)));
}

TEST(AABB, SerializedFormRoundTrips)
{
    AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    std::vector<uint8_t> bytes;
    ByteStreamTransfer<false, true> writer(bytes);
    box.Transfer(writer);
    ASSERT_EQ(bytes.size(), 24u);
    // The bits of 1.0f are 0x3f800000, and the centre's x is written first.
    EXPECT_EQ(bytes[0], 0x3f); // 1.0f, most significant byte first when swapped
    AABB read;
    ByteStreamTransfer<true, true> reader(bytes);
    read.Transfer(reader);
    EXPECT_EQ(read.m_Center, box.m_Center);
    EXPECT_EQ(read.m_Extent, box.m_Extent);

    Quaternionf q(0.1f, 0.2f, 0.3f, 0.9f), qRead;
    std::vector<uint8_t> qBytes;
    ByteStreamTransfer<false, false> qWriter(qBytes);
    q.Transfer(qWriter);
    ByteStreamTransfer<true, false> qReader(qBytes);
    qRead.Transfer(qReader);
    EXPECT_EQ(qBytes.size(), 16u);
    // Copying the bytes loses nothing, so the values are compared exactly.
    EXPECT_EQ(qRead, q);
}
