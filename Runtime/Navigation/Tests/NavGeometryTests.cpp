// The shared x-z geometry: segment clipping, point-in-polygon, triangle
// heights, overlap and nearest points.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Navigation/Runtime/NavGeometry.h"

namespace
{
// The unit square in the mesh's winding.
const float kSquare[] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0};

// tmin and tmax are fractions of the way from p0 to p1, and segMin and segMax name the edges
// crossed on entering and leaving.
TEST(NavGeometry, ClipSegmentByPolygon)
{
    struct Case
    {
        float p0[3], p1[3];
        bool hit;
        // In the second row the segment runs 3 units from x = -1 to x = 2, so it meets x = 0 at
        // 1/3 and x = 1 at 2/3. The third starts at z = 0.5 and covers 2.5, so it reaches z = 1 at
        // 0.5 / 2.5 = 0.2.
        float tmin, tmax;
        // Edge i starts at vertex i, which makes 0 the side x = 0, 1 the side z = 1, 2 the side x
        // = 1 and 3 the side z = 0. An end that lies inside the square crosses no edge and gives
        // -1.
        int segMin, segMax;
    };
    const Case cases[] = {
        {{0.2f, 0, 0.2f}, {0.8f, 0, 0.7f}, true, 0.0f, 1.0f, -1, -1},   // inside throughout
        {{-1, 0, 0.5f}, {2, 0, 0.5f}, true, 1.0f / 3, 2.0f / 3, 0, 2},  // enters over x = 0, leaves over x = 1
        {{0.5f, 0, 0.5f}, {0.5f, 0, 3}, true, 0.0f, 0.2f, -1, 1},      // starts inside, leaves over z = 1
        {{-1, 0, -0.5f}, {2, 0, -0.5f}, false, 0, 0, 0, 0},            // parallel to z = 0, outside
        {{-2, 0, 0.5f}, {-1, 0, 0.5f}, false, 0, 0, 0, 0},             // ends before the square
    };
    for (const Case& c : cases)
    {
        float tmin, tmax;
        int segMin, segMax;
        const bool hit = clipSegmentByPolygon2D(c.p0, c.p1, kSquare, 4, tmin, tmax, segMin, segMax);
        EXPECT_EQ(hit, c.hit) << c.p0[0] << "," << c.p0[2];
        // The rows that miss hold filler zeros, so the outputs are compared just when both sides
        // report a hit. A disagreement has already failed the check above.
        if (!hit || !c.hit)
            continue;
        EXPECT_NEAR(tmin, c.tmin, 1e-6f);
        EXPECT_NEAR(tmax, c.tmax, 1e-6f);
        EXPECT_EQ(segMin, c.segMin);
        EXPECT_EQ(segMax, c.segMax);
    }
}

TEST(NavGeometry, PointInConvexPolygonCountsEdgesAsInside)
{
    // The height of 5 shows that y plays no part in the test.
    const float onEdge[] = {0, 5, 0.5f};
    const float corner[] = {1, 0, 1};
    const float inside[] = {0.5f, 0, 0.5f};
    // A point 0.001 beyond x = 1 is already outside, so counting edges as inside must not grow
    // into a wide tolerance.
    const float outside[] = {1.001f, 0, 0.5f};
    EXPECT_TRUE(pointInConvexPolygon2D(onEdge, kSquare, 4));
    EXPECT_TRUE(pointInConvexPolygon2D(corner, kSquare, 4));
    EXPECT_TRUE(pointInConvexPolygon2D(inside, kSquare, 4));
    EXPECT_FALSE(pointInConvexPolygon2D(outside, kSquare, 4));
    // With a vertex count of zero the answer is true even for this outside point, so a caller that
    // may hold an empty polygon has to check the count itself.
    EXPECT_TRUE(pointInConvexPolygon2D(outside, kSquare, 0));
}

TEST(NavGeometry, HeightOnTriangleToleratesATinyMiss)
{
    // Plane y = x + 2z over the triangle (0,0), (1,0), (0,1).
    const float a[] = {0, 0, 0}, b[] = {1, 1, 0}, c[] = {0, 2, 1};
    struct Case
    {
        float p[3];
        bool hit;
        // The height comes from the plane, not from the point's own y: the first row gives 0.25 +
        // 2 * 0.25 = 0.75 although the point is at y = 9.
        float h;
    };
    const Case cases[] = {
        {{0.25f, 9, 0.25f}, true, 0.75f},
        {{-0.00005f, 0, 0.5f}, true, 0.99995f},  // just outside the x = 0 edge
        {{0.5f, 0, -0.00005f}, true, 0.4999f},   // just outside the z = 0 edge
        {{-0.01f, 0, 0.5f}, false, 0},
        {{0.6f, 0, 0.6f}, false, 0},
    };
    for (const Case& k : cases)
    {
        // The start value lies far from the expected heights, so a hit that forgot to write h
        // would fail below.
        float h = -100;
        EXPECT_EQ(heightOnTriangle(k.p, a, b, c, h), k.hit) << k.p[0] << "," << k.p[2];
        if (k.hit)
        {
            EXPECT_NEAR(h, k.h, 1e-4f);
        }
    }
    // Together with a and b this puts three corners on the line z = 0, a triangle with no area in
    // x-z. The query point is the corner a itself, and even that must miss.
    const float degenerate[] = {2, 0, 0};
    float h;
    EXPECT_FALSE(heightOnTriangle(a, a, b, degenerate, h)) << "collinear corners are never hit";
}

TEST(NavGeometry, PolygonsThatOnlyTouchDoNotOverlap)
{
    // Shares the whole side x = 1 with the square; contact without common area has to count as
    // separate.
    const float right[] = {1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
    const float overlapping[] = {0.9f, 0, 0, 0.9f, 0, 1, 2, 0, 1, 2, 0, 0};
    const float apart[] = {3, 0, 0, 3, 0, 1, 4, 0, 1, 4, 0, 0};
    EXPECT_FALSE(polygonsOverlap2D(kSquare, 4, right, 4));
    EXPECT_TRUE(polygonsOverlap2D(kSquare, 4, overlapping, 4));
    EXPECT_FALSE(polygonsOverlap2D(kSquare, 4, apart, 4));
    float lo, hi;
    // The axis is not of unit length, and the extents are plain dot products, here x + z. The
    // corners of right range from 1 + 0 = 1 to 2 + 1 = 3, with no division by the axis length.
    const float axis[] = {1, 0, 1};
    polygonExtentOnAxis(axis, right, 4, lo, hi);
    EXPECT_FLOAT_EQ(lo, 1);
    EXPECT_FLOAT_EQ(hi, 3);
}

TEST(NavGeometry, ClosestPointOnTriangleByRegion)
{
    const float a[] = {0, 0, 0}, b[] = {2, 0, 0}, c[] = {0, 0, 2};
    struct Case
    {
        float p[3];
        float expected[3];
    };
    // One row for the face, each corner and each edge, so every branch of the answer is reached.
    // For bc, the point (2, 0, 2) projects onto the middle of the edge, (1, 0, 1).
    const Case cases[] = {
        {{0.5f, 3, 0.5f}, {0.5f, 0, 0.5f}},  // over the face
        {{-1, 1, -1}, {0, 0, 0}},            // beyond a
        {{3, 0, -1}, {2, 0, 0}},             // beyond b
        {{1, 0, -1}, {1, 0, 0}},             // beyond edge ab
        {{-1, 0, 1}, {0, 0, 1}},             // beyond edge ac
        {{2, 0, 2}, {1, 0, 1}},              // beyond edge bc
        {{-1, 0, 5}, {0, 0, 2}},             // beyond c
    };
    for (const Case& k : cases)
    {
        float out[3];
        closestPointOnTriangle(k.p, a, b, c, out);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], k.expected[i], 1e-6f) << k.p[0] << "," << k.p[1] << "," << k.p[2];
    }
}

TEST(NavGeometry, SegmentDistancesClampTheirParameter)
{
    // The segment rises with x, so the 2D and 3D distances to it differ. For beyond, the 2D
    // parameter is 3 * 2 / 4 = 1.5, clamped to 1, which leaves 1 + 1 = 2 to the end point.
    const float a[] = {0, 0, 0}, b[] = {2, 2, 0};
    const float beyond[] = {3, 0, 1};
    float t;
    EXPECT_FLOAT_EQ(segmentDistanceSq2D(beyond, a, b, t), 2.0f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    const float above[] = {1, 5, 0};
    EXPECT_FLOAT_EQ(segmentDistanceSq2D(above, a, b, t), 0.0f) << "height is ignored in 2D";
    EXPECT_FLOAT_EQ(t, 0.5f);
    // In 3D the parameter is (1 * 2 + 5 * 2) / 8 = 1.5, clamped to 1, and the rest is 1 + 9 = 10.
    EXPECT_FLOAT_EQ(segmentDistanceSq(above, a, b, t), 10.0f);
    EXPECT_FLOAT_EQ(t, 1.0f);
    // A segment of no length must not divide by zero: t becomes 0 and the distance is the one to
    // the point a, 9 + 1 = 10.
    EXPECT_FLOAT_EQ(segmentDistanceSq2D(beyond, a, a, t), 10.0f);
    EXPECT_FLOAT_EQ(t, 0.0f);
}

TEST(NavGeometry, PolygonEdgeDistances)
{
    const float inside[] = {0.25f, 0, 0.5f};
    const float outside[] = {1.5f, 0, 0.5f};
    float distSq[4], t[4];
    EXPECT_TRUE(polygonEdgeDistancesSq2D(inside, kSquare, 4, distSq, t));
    // Edges: 0 x = 0, 1 z = 1, 2 x = 1, 3 z = 0.
    EXPECT_FLOAT_EQ(distSq[0], 0.0625f);
    EXPECT_FLOAT_EQ(t[0], 0.5f);
    EXPECT_FLOAT_EQ(distSq[1], 0.25f);
    EXPECT_FLOAT_EQ(distSq[2], 0.5625f);
    EXPECT_FLOAT_EQ(t[2], 0.5f);
    EXPECT_FLOAT_EQ(distSq[3], 0.25f);
    // The distances are filled in for an outside point too; the return value alone tells the side.
    // The point is 0.5 beyond x = 1, hence 0.25 for edge 2.
    EXPECT_FALSE(polygonEdgeDistancesSq2D(outside, kSquare, 4, distSq, t));
    EXPECT_FLOAT_EQ(distSq[2], 0.25f);
}

// Bit 0 of the corner number picks the side along x, bit 1 along y and bit 2 along z. Corner 5 has
// bits 0 and 2 set and so lies at (11, 18, 33).
TEST(NavGeometry, BoxCornersFollowTheBitNumbering)
{
    const float center[] = {10, 20, 30}, half[] = {1, 2, 3};
    const float x[] = {1, 0, 0}, y[] = {0, 1, 0}, z[] = {0, 0, 1};
    float corners[24];
    boxCorners(center, half, x, y, z, corners);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_FLOAT_EQ(corners[k * 3 + 0], (k & 1) ? 11 : 9);
        EXPECT_FLOAT_EQ(corners[k * 3 + 1], (k & 2) ? 22 : 18);
        EXPECT_FLOAT_EQ(corners[k * 3 + 2], (k & 4) ? 33 : 27);
    }
}
}  // namespace
