#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Foundation/Geometry/FrustumGeometry.h"
#include "Runtime/Foundation/Geometry/PolygonClipping.h"

namespace
{
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A 90-degree, square OpenGL-style view frustum from 1 to 10 along -z.
void PerspectiveCorners(Vector3f corners[8])
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    Matrix4x4f clipToWorld;
    ASSERT_TRUE(Matrix4x4f::InvertFull(projection, clipToWorld));
    CalculateFrustumCorners(clipToWorld, corners);
}

const Plane kKeepPositiveX(Vector3f(1, 0, 0), 0.0f);
} // namespace

TEST(FrustumGeometry, CornersOfAPerspectiveFrustumLieAtTheNearAndFarDistancesInTableOrder)
{
    Vector3f corners[8];
    PerspectiveCorners(corners);
    const Vector3f expected[8] = {{-1, -1, -1},   {1, -1, -1},  {1, 1, -1},  {-1, 1, -1},
                                  {-10, -10, -10}, {10, -10, -10}, {10, 10, -10}, {-10, 10, -10}};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        ExpectNear(corners[i], expected[i], 1e-3f);
    }

    // The identity's frustum is the clip cube, in the box's corner order.
    Vector3f cube[8], boxCorners[8];
    CalculateFrustumCorners(Matrix4x4f(), cube);
    MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)).GetVertices(boxCorners);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cube[i], boxCorners[i]) << i;

    // A matrix whose w vanishes gives the origin.
    Matrix4x4f flat;
    flat.Get(3, 3) = 0.0f;
    CalculateFrustumCorners(flat, cube);
    EXPECT_EQ(cube[6], Vector3f(0, 0, 0));
}

TEST(FrustumGeometry, InterpolationCutsSlicesAndKeepsTheWholeFrustumAtZeroAndOne)
{
    Vector3f corners[8], slice[8];
    PerspectiveCorners(corners);
    InterpolateFrustumCorners(corners, slice, 0.0f, 1.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(slice[i], corners[i]) << i;
    InterpolateFrustumCorners(corners, slice, 0.5f, 0.5f);
    for (int i = 0; i < 4; ++i)
    {
        ExpectNear(slice[i], (corners[i] + corners[i + 4]) * 0.5f);
        EXPECT_EQ(slice[i], slice[i + 4]) << i;
    }
}

TEST(FrustumGeometry, SphereOfASliceTriesTheFarEdgeThenTheNearEdgeThenTheCircumsphere)
{
    Vector3f centre;
    float radius = 0;
    // A perspective frustum: the sphere on the far diagonal 5-7 holds the near corners.
    Vector3f corners[8];
    PerspectiveCorners(corners);
    CalculateBoundingSphereOfSlice(corners, centre, radius);
    ExpectNear(centre, Vector3f(0, 0, -10), 1e-3f);
    EXPECT_NEAR(radius, std::sqrt(200.0f), 1e-3f);

    // Corners 5 and 7 close to the middle of the edge 0-3: the sphere on that edge.
    Vector3f narrowFar[8];
    narrowFar[0] = Vector3f(-1, -1, 0);
    narrowFar[3] = Vector3f(-1, 1, 0);
    narrowFar[5] = Vector3f(-0.9f, -0.1f, 0.1f);
    narrowFar[7] = Vector3f(-1.1f, 0.1f, 0.1f);
    CalculateBoundingSphereOfSlice(narrowFar, centre, radius);
    ExpectNear(centre, Vector3f(-1, 0, 0));
    EXPECT_NEAR(radius, 1.0f, 1e-5f);

    // A cube: neither edge sphere holds the other edge; the sphere through 0, 3, 5, 7.
    Vector3f cube[8];
    MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)).GetVertices(cube);
    CalculateBoundingSphereOfSlice(cube, centre, radius);
    ExpectNear(centre, Vector3f(0, 0, 0));
    EXPECT_NEAR(radius, std::sqrt(3.0f), 1e-4f);

    const Vector3f points[4] = {{3, 2, 1}, {1, 2, 1}, {2, 3, 1}, {2, 2, 2}};
    CalculateCircumsphere(points, centre, radius);
    ExpectNear(centre, Vector3f(2, 2, 1));
    EXPECT_NEAR(radius, 1.0f, 1e-4f);
}

TEST(FrustumGeometry, PyramidCornersFollowTheFrame)
{
    Matrix4x4f frame;
    frame.SetPosition(Vector3f(1, 2, 3));
    Vector3f pyramid[5];
    CalculatePyramidCorners(frame, pyramid, 2.0f, 4.0f);
    const Vector3f expected[5] = {{1, 2, 3}, {0.5f, 1.5f, 5}, {1.5f, 1.5f, 5}, {1.5f, 2.5f, 5}, {0.5f, 2.5f, 5}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pyramid[i], expected[i]) << i;
}

TEST(PolygonClipping, KeepsThePositiveSideAndCollectsTheCutPoints)
{
    struct Case
    {
        const char* what;
        std::vector<Vector3f> polygon;
        bool result;
        std::vector<Vector3f> clipped;
        std::vector<Vector3f> cuts;
    };
    const Case cases[] = {
        {"in front: unchanged, from the second vertex", {{1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, true,
         {{2, 0, 0}, {1, 1, 0}, {1, 0, 0}}, {}},
        {"on the plane counts as inside", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, true,
         {{2, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {}},
        {"behind", {{-1, 0, 0}, {-2, 0, 0}, {-1, 1, 0}}, false, {}, {}},
        {"two vertices", {{1, 0, 0}, {2, 0, 0}}, false, {}, {}},
        {"a square cut through its middle", {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, true,
         {{0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, -1, 0}, {0, 1, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vector3f out[8], cap[8];
        cap[0] = Vector3f(9, 9, 9);
        uint8_t outCount = 99;
        uint8_t capCount = 1;  // counts up from its value on entry
        EXPECT_EQ(ClipPolygonByPlane(uint8_t(c.polygon.size()), c.polygon.data(), kKeepPositiveX, outCount, out,
                                     capCount, cap),
                  c.result);
        ASSERT_EQ(outCount, c.clipped.size());
        for (size_t i = 0; i < c.clipped.size(); ++i)
            ExpectNear(out[i], c.clipped[i]);
        ASSERT_EQ(capCount, 1 + c.cuts.size());
        EXPECT_EQ(cap[0], Vector3f(9, 9, 9));
        for (size_t i = 0; i < c.cuts.size(); ++i)
            ExpectNear(cap[1 + i], c.cuts[i]);
    }
}

TEST(PolygonClipping, ProjectedBoundsOfClippedPolygonsAreLimitedToTheScreen)
{
    // A square half behind the plane, and a large square further away.
    const Vector3f vertices[] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
                                 {0.25f, -5, 2},    {5, -5, 2},       {5, 5, 2},       {0.25f, 5, 2}};
    const uint8_t counts[] = {4, 4};
    MinMaxAABB bounds;
    CalculateClippedPolygonsProjectedBounds(vertices, counts, 1, kKeepPositiveX, Matrix4x4f(), bounds);
    ExpectNear(bounds.m_Min, Vector3f(0, -0.5f, 0));
    ExpectNear(bounds.m_Max, Vector3f(0.5f, 0.5f, 0));

    bounds = MinMaxAABB();
    CalculateClippedPolygonsProjectedBounds(vertices, counts, 2, kKeepPositiveX, Matrix4x4f(), bounds);
    ExpectNear(bounds.m_Min, Vector3f(0, -1, 0));
    ExpectNear(bounds.m_Max, Vector3f(1, 1, 2));  // z is not limited

    // Through a projection the points are divided by w.
    Matrix4x4f halve;
    halve.Get(3, 3) = 2.0f;
    bounds = MinMaxAABB();
    CalculateClippedPolygonsProjectedBounds(vertices, counts, 1, kKeepPositiveX, halve, bounds);
    ExpectNear(bounds.m_Max, Vector3f(0.25f, 0.25f, 0));
}

TEST(FrustumGeometry, ClippingToABoxAndExtruding)
{
    Vector3f corners[8];
    MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)).GetVertices(corners);
    const Vector3f down(0, -1, 0);

    // Entirely inside: each corner once per face it belongs to (three), each
    // followed by its exit point against the direction (up to the top).
    dynamic_array<Vector3f> out;
    const MinMaxAABB box(Vector3f(-2, -2, -2), Vector3f(2, 3, 2));
    ClipFrustumToBoxAndExtrude(corners, down, box, out);
    ASSERT_EQ(out.size(), 48u);
    int seen[8] = {};
    for (size_t i = 0; i < out.size(); i += 2)
    {
        const Vector3f& q = out[i];
        const Vector3f& exit = out[i + 1];
        for (int c = 0; c < 8; ++c)
            seen[c] += q == corners[c];
        EXPECT_EQ(exit, Vector3f(q.x, 3, q.z));
    }
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(seen[c], 3) << c;

    // Entirely outside: nothing.
    out.clear();
    ClipFrustumToBoxAndExtrude(corners, down, MinMaxAABB(Vector3f(5, 5, 5), Vector3f(6, 6, 6)), out);
    EXPECT_EQ(out.size(), 0u);

    // Cut by the box's top at y = 0: what is left is the lower half,
    // including the cut face, every point at or below the top.
    out.clear();
    ClipFrustumToBoxAndExtrude(corners, down, MinMaxAABB(Vector3f(-2, -2, -2), Vector3f(2, 0, 2)), out);
    ASSERT_FALSE(out.size() == 0);
    bool cutFaceSeen = false;
    for (size_t i = 0; i < out.size(); i += 2)
    {
        EXPECT_LE(out[i].y, 1e-6f);
        EXPECT_NEAR(out[i + 1].y, 0.0f, 1e-6f);
        cutFaceSeen = cutFaceSeen || (std::fabs(out[i].y) < 1e-6f && std::fabs(out[i].x) == 1 && std::fabs(out[i].z) == 1);
    }
    EXPECT_TRUE(cutFaceSeen);

    // Against a sideways direction every exit lies on the box's low x side.
    out.clear();
    const Vector3f sideways(1, 0, 0);
    const Vector3f thin[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    ClipFrustumToBoxAndExtrude(thin, sideways, MinMaxAABB(Vector3f(-3, -3, -3), Vector3f(3, 3, 3)), out);
    ASSERT_EQ(out.size(), 48u);
    for (size_t i = 1; i < out.size(); i += 2)
        EXPECT_EQ(out[i], Vector3f(-3, out[i - 1].y, out[i - 1].z));
}
