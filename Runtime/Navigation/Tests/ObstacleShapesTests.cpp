// Obstacle shapes: world extents, hulls and offsets, the carve hull, and
// horizontal slices of boxes and capsules with a circle's overlap of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Runtime/Navigation/Runtime/ObstacleShapes.h"

namespace
{
// The bits of k choose the signs: bit 0 for x, bit 1 for y, bit 2 for z, so k = 5 is (+x, -y, +z).
// Corners whose indices differ in one bit share an edge, an order to keep for the slicing
// functions that take this array.
std::vector<Vector3f> UprightBoxCorners(const Vector3f& center, const Vector3f& half)
{
    std::vector<Vector3f> corners;
    for (int k = 0; k < 8; ++k)
        corners.push_back(center + Vector3f((k & 1) ? half.x : -half.x, (k & 2) ? half.y : -half.y,
                                            (k & 4) ? half.z : -half.z));
    return corners;
}

// Normals point outward, so a positive value means outside that plane. A point exactly on a plane
// counts as inside, and a hull without planes would contain everything.
bool HullContains(const NavCarveHull& hull, const Vector3f& p)
{
    for (int i = 0; i < hull.planeCount; ++i)
    {
        if (Dot(hull.planes[i].normal, p) + hull.planes[i].distance > 0.0f)
            return false;
    }
    return true;
}

// The axes must be unit length and perpendicular. The bounds are derived from them, so a rotated
// box gets the enclosing upright bounds and not its own extents.
NavMeshCarveShape BoxShape(const Vector3f& center, const Vector3f& extents, const Vector3f& x = Vector3f::xAxis,
                           const Vector3f& y = Vector3f::yAxis, const Vector3f& z = Vector3f::zAxis)
{
    NavMeshCarveShape shape;
    shape.shape = kNavMeshCarveShapeBox;
    shape.center = center;
    shape.extents = extents;
    shape.xAxis = x;
    shape.yAxis = y;
    shape.zAxis = z;
    const Vector3f world = CalcBoxWorldExtents(extents, x, y, z);
    shape.bounds = MinMaxAABB(center - world, center + world);
    return shape;
}

TEST(ObstacleShapes, WorldExtents)
{
    // Capsule of radius 0.5 and height 3 (half length 1) lying along x.
    const Vector3f capsule = CalcCapsuleWorldExtents(Vector3f(0.5f, 1.5f, 0.25f), Vector3f(1, 0, 0));
    // Along the axis the extent is half length plus radius, 1 + 0.5 = 1.5, and across it just the
    // radius.
    EXPECT_FLOAT_EQ(capsule.x, 1.5f);
    EXPECT_FLOAT_EQ(capsule.y, 0.5f);
    EXPECT_FLOAT_EQ(capsule.z, 0.5f);
    float r, s;
    // The half length would be 0.25 - 0.5, which is negative, and is held at 0.
    CapsuleRadiusAndHalfLength(Vector3f(0.5f, 0.25f, 0.25f), r, s);
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(s, 0.0f) << "a capsule lower than its width is a sphere";
    const float c = std::sqrt(0.5f);
    // Each world extent sums the box extents weighted by the absolute axis components: x is 1 * c
    // + 2 * 0 + 3 * c = 4c, about 2.83.
    const Vector3f box = CalcBoxWorldExtents(Vector3f(1, 2, 3), Vector3f(c, 0, c), Vector3f(0, 1, 0), Vector3f(-c, 0, c));
    EXPECT_NEAR(box.x, 4 * c, 1e-6f);
    EXPECT_NEAR(box.y, 2, 1e-6f);
    EXPECT_NEAR(box.z, 4 * c, 1e-6f);
}

TEST(ObstacleShapes, ConvexHullDropsInnerAndCollinearPoints)
{
    // The corners of a 2 x 2 square, with two edge midpoints, the centre and a repeated corner
    // that must all go. The output has room for count + 1 points.
    NavPoint2 points[] = {{0, 0}, {2, 0}, {1, 0}, {2, 2}, {0, 2}, {1, 1}, {0, 1}, {2, 2}};
    NavPoint2 hull[9];
    const int n = ConvexHull2D(points, 8, hull);
    ASSERT_EQ(n, 4);
    // A turn above 0 at every corner shows one winding direction throughout and no point left on a
    // straight side, which would give 0.
    for (int i = 0; i < n; ++i)
        EXPECT_GT(NavTurn2D(hull[i], hull[(i + 1) % n], hull[(i + 2) % n]), 0.0f) << "corner " << i;
}

TEST(ObstacleShapes, ConvexHullOfNearlyCollinearPointsStaysInsideItsBuffer)
{
    // Ground points clipped along one hull plane: three of them lie on a
    // line up to rounding, which once kept one in both chains and wrote
    // past the count + 1 points the caller gives.
    const char* coordinates[][2] = {{"-0x1.aab5a8p+0", "-0x1.4550a4p-1"}, {"-0x1.8346b4p+0", "-0x1.90618ap-1"},
                                    {"-0x1p+1", "-0x1p+1"},               {"-0x1p+1", "-0x1.0e2a94p-1"},
                                    {"-0x1.236c76p+0", "-0x1.236c76p+0"}, {"-0x1.dd6ecp-3", "-0x1p+1"}};
    // The coordinates are hexadecimal floats, so strtof yields the exact bits. Rounded decimals
    // could lose the near-collinearity that the case depends on.
    NavPoint2 points[6];
    for (int i = 0; i < 6; ++i)
        points[i] = NavPoint2{std::strtof(coordinates[i][0], nullptr), std::strtof(coordinates[i][1], nullptr)};
    NavPoint2 hull[12];
    const NavPoint2 untouched{123.0f, 456.0f};
    std::fill(hull, hull + 12, untouched);
    const int n = ConvexHull2D(points, 6, hull);
    EXPECT_LE(n, 6);
    EXPECT_GE(n, 3);
    // Slots 0 to 6 are the count + 1 points the function may write. The larger buffer holds marker
    // values behind them, so a write too far shows up as a changed slot.
    for (int i = 7; i < 12; ++i)
        EXPECT_TRUE(hull[i].x == untouched.x && hull[i].z == untouched.z) << "slot " << i;
}

TEST(ObstacleShapes, SimplifyRemovesNearCollinearVertices)
{
    NavPoint2 polygon[] = {{0, 0}, {0, 1}, {0.02f, 2}, {2, 2}, {2, 0}, {1, 0.5f}};
    // The polygon is shortened in place, so index 1 now holds the former third vertex. The vertex
    // (1, 0.5) stays, being 0.5 away from the bottom side and well over the tolerance of 0.1.
    const int n = SimplifyPolygon2D(polygon, 6, 0.1f);
    ASSERT_EQ(n, 5) << "only the vertex 0.01 off the left side goes";
    EXPECT_FLOAT_EQ(polygon[1].x, 0.02f);
    EXPECT_FLOAT_EQ(polygon[1].z, 2.0f);
}

TEST(ObstacleShapes, OffsetMitresASquareAndBevelsASharpCorner)
{
    const NavPoint2 square[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Two slots per corner, the most that bevelling can need. Here each right angle is mitred to a
    // single point, as (0, 0) becomes (-0.5, -0.5).
    NavPoint2 grown[8];
    ASSERT_EQ(OffsetPolygon2D(square, 4, 0.5f, grown), 4);
    const NavPoint2 expected[] = {{-0.5f, -0.5f}, {-0.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, -0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(grown[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(grown[i].z, expected[i].z, 1e-5f) << i;
    }
    // A thin triangle: the two sharp corners at (0, 0) and (10, 0) turn by
    // far more than 90 degrees and get two points each, the blunt apex one.
    const NavPoint2 thin[] = {{0, 0}, {5, 0.5f}, {10, 0}};
    NavPoint2 out[6];
    ASSERT_EQ(OffsetPolygon2D(thin, 3, 0.5f, out), 5);
    // The output follows the input order: two points for (0, 0), one for the apex, two for (10,
    // 0). The apex rises by slightly more than the offset, from 0.5 to about 1.0025, because its
    // mitre reaches past the sloping sides.
    EXPECT_LT(out[0].x, 0.0f);
    EXPECT_LT(out[1].x, 0.0f);
    EXPECT_NEAR(out[2].x, 5.0f, 1e-5f);
    EXPECT_GT(out[2].z, 1.0f) << "the apex mitred outward";
    EXPECT_GT(out[3].x, 10.0f);
    EXPECT_GT(out[4].x, 10.0f);
}

TEST(ObstacleShapes, CarveHullOfAnUprightBox)
{
    const Vector3f tileCenter(8, 0, 8);
    const NavMeshCarveShape shape = BoxShape(Vector3f(10, 1, 10), Vector3f(1, 1, 1));
    NavCarveHull hull;
    ASSERT_TRUE(BuildCarveHull(shape, tileCenter, 2.0f, 0.5f, hull));
    ASSERT_EQ(hull.planeCount, 6) << "four sides, up and down";
    // The hull is expressed relative to the tile centre, so test points have to be shifted the
    // same way: (10, 1, 10) becomes (2, 1, 2).
    const Vector3f local = shape.center - tileCenter;
    EXPECT_TRUE(HullContains(hull, local));
    EXPECT_TRUE(HullContains(hull, local + Vector3f(1.49f, 0, 1.49f))) << "grown by walkableRadius, mitred";
    EXPECT_FALSE(HullContains(hull, local + Vector3f(1.51f, 0, 0)));
    // Downward the hull reaches the half height 1 plus walkableHeight 2, so it ends 3 below the
    // centre. Upward nothing is added, and it ends at 1.
    EXPECT_TRUE(HullContains(hull, local + Vector3f(0, -2.99f, 0))) << "reaches walkableHeight below the box";
    EXPECT_FALSE(HullContains(hull, local + Vector3f(0, -3.01f, 0)));
    EXPECT_FALSE(HullContains(hull, local + Vector3f(0, 1.01f, 0)));
}

TEST(ObstacleShapes, CarveHullOfATiltedBoxAddsTheHorizontalBounds)
{
    const float c = std::sqrt(0.5f);
    // Rotated 45 degrees about x.
    const NavMeshCarveShape shape =
        BoxShape(Vector3f(0, 0, 0), Vector3f(1, 1, 2), Vector3f(1, 0, 0), Vector3f(0, c, c), Vector3f(0, -c, c));
    NavCarveHull hull;
    ASSERT_TRUE(BuildCarveHull(shape, Vector3f::zero, 2.0f, 0.5f, hull));
    ASSERT_GE(hull.planeCount, 8);
    // The horizontal bounds come last, bottom before top, after the planes of the tilted box
    // itself.
    const NavCarvePlane& bottom = hull.planes[hull.planeCount - 2];
    const NavCarvePlane& top = hull.planes[hull.planeCount - 1];
    EXPECT_EQ(bottom.normal, Vector3f(0, -1, 0));
    // For the normal (0, -1, 0) the inside is y >= distance. The tilted box reaches down to -3c,
    // about -2.12, so the plane lies at about -4.12.
    EXPECT_FLOAT_EQ(bottom.distance, shape.bounds.m_Min.y - 2.0f);
    EXPECT_EQ(top.normal, Vector3f(0, 1, 0));
    EXPECT_FLOAT_EQ(top.distance, -shape.bounds.m_Max.y);

    NavMeshCarveShape sphere;
    sphere.shape = kNavMeshCarveShapeCapsule;
    sphere.extents = Vector3f(1, 1, 1);
    ASSERT_TRUE(BuildCarveHull(sphere, Vector3f::zero, 2.0f, 0.5f, hull));
    EXPECT_EQ(hull.planeCount, 8 + 2) << "an octagon, up and down";
    // The grown radius is 1 + 0.5 = 1.5, and the two points leave room for the octagon's deviation
    // from a circle. Even an octagon drawn around that circle has its corners at 1.5 / cos(22.5
    // degrees), about 1.62, short of 1.7.
    EXPECT_TRUE(HullContains(hull, Vector3f(1.45f, 0, 0)));
    EXPECT_FALSE(HullContains(hull, Vector3f(1.7f, 0, 0)));
}

TEST(ObstacleShapes, BoxSliceFromEdgeCrossingsAlone)
{
    const std::vector<Vector3f> corners = UprightBoxCorners(Vector3f(0, 0, 0), Vector3f(1, 1, 2));
    NavPoint2 points[kNavBoxSliceMaxPoints];
    // No corner lies between y = -0.5 and 0.5, so all points come from the four vertical edges,
    // each cut at both limits.
    EXPECT_EQ(SliceBoxCorners(corners.data(), 8, -0.5f, 0.5f, points), 8) << "two crossings on each vertical edge";
    NavSegment2 segments[kNavBoxSliceMaxPoints];
    NavPoint2 hull[kNavBoxSliceMaxPoints];
    ASSERT_EQ(BoxSliceSegments(corners.data(), 8, -0.5f, 0.5f, 0.25f, segments, hull), 4);
    for (int i = 0; i < 4; ++i)
    {
        // Each side of the 2 x 4 slice, pushed out by the radius.
        const float midX = std::fabs(segments[i].a.x + segments[i].b.x) * 0.5f;
        const float midZ = std::fabs(segments[i].a.z + segments[i].b.z) * 0.5f;
        // Taking absolute values folds opposite sides together, so the midpoints are (1.25, 0) or
        // (0, 2.25): the half sizes 1 and 2 plus the radius 0.25.
        const bool xSide = std::fabs(midX - 1.25f) < 1e-5f && midZ < 1e-5f;
        const bool zSide = midX < 1e-5f && std::fabs(midZ - 2.25f) < 1e-5f;
        EXPECT_TRUE(xSide || zSide) << midX << "," << midZ;
    }
    EXPECT_EQ(SliceBoxCorners(corners.data(), 8, 1.5f, 3.0f, points), 0);
    EXPECT_EQ(BoxSliceSegments(corners.data(), 8, 1.5f, 3.0f, 0.25f, segments, hull), 0);
    EXPECT_EQ(SliceBoxCorners(corners.data(), 7, -0.5f, 0.5f, points), 0) << "only whole boxes";
}

TEST(ObstacleShapes, BoxSlicePenetration)
{
    const std::vector<Vector3f> corners = UprightBoxCorners(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        Vector3f point;
        bool overlap;
        float depth;
    };
    const Case cases[] = {
        {Vector3f(0.5f, 0, 0), true, 0.5f + 0.25f},  // inside: distance to the side plus the radius
        {Vector3f(1.1f, 0, 0), true, 0.15f},
        {Vector3f(1.3f, 0, 0), false, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Starts at -1 so that the last case proves a miss writes 0 and does not leave the depth
        // untouched. In the second case the circle's centre is 0.1 outside, which leaves 0.25 -
        // 0.1 = 0.15.
        float depth = -1;
        EXPECT_EQ(BoxSlicePenetration(corners.data(), 8, c.point, 0.25f, -0.5f, 0.5f, depth), c.overlap) << c.point.x;
        EXPECT_NEAR(depth, c.depth, 1e-5f) << c.point.x;
    }
    float depth;
    EXPECT_FALSE(BoxSlicePenetration(corners.data(), 8, Vector3f::zero, 0.25f, 2, 3, depth)) << "slice above the box";
}

TEST(ObstacleShapes, CapsuleSlices)
{
    // Upright capsule, radius 1, cylinder from y = -1 to y = 1.
    const Vector3f center(0, 0, 0), extents(1, 2, 1), up(0, 1, 0);
    NavPoint2 centres[2];
    float radius = 0;
    // The slice starts at y = 1.6, above the cylinder, and cuts only the upper cap. That cap is
    // centred at y = 1, so the cut is 0.6 up and its radius is sqrt(1 - 0.36) = 0.8.
    ASSERT_EQ(SliceCapsule(center, extents, up, 1.6f, 3.0f, centres, radius), 1);
    EXPECT_NEAR(radius, std::sqrt(1.0f - 0.36f), 1e-6f);
    EXPECT_EQ(SliceCapsule(center, extents, up, 2.01f, 3.0f, centres, radius), 0) << "farther than r above";
    EXPECT_EQ(SliceCapsule(center, extents, up, -5.0f, -2.01f, centres, radius), 0) << "farther than r below";
    // A slice through the cylinder part gives two centres and the full radius, even for an upright
    // capsule.
    ASSERT_EQ(SliceCapsule(center, extents, up, -0.5f, 0.5f, centres, radius), 2);
    EXPECT_FLOAT_EQ(radius, 1.0f);

    // Lying along x: its slice through the middle is a stadium from -1 to 1.
    ASSERT_EQ(SliceCapsule(center, extents, Vector3f(1, 0, 0), -0.5f, 0.5f, centres, radius), 2);
    // The half length is 2 - 1 = 1, so the centres of the two end caps lie at x = -1 and x = 1.
    EXPECT_FLOAT_EQ(centres[0].x, -1.0f);
    EXPECT_FLOAT_EQ(centres[1].x, 1.0f);

    float depth;
    EXPECT_TRUE(CapsuleSlicePenetration(center, extents, Vector3f(1, 0, 0), Vector3f(1.5f, 0, 0.8f), 0.5f, -0.5f,
                                        0.5f, depth));
    // The nearest point of the axis is the end at (1, 0), hypot(0.5, 0.8) or about 0.943 away, so
    // the depth is 1.5 - 0.943, about 0.557.
    EXPECT_NEAR(depth, 1.0f + 0.5f - std::hypot(0.5f, 0.8f), 1e-5f);
    // A distance of 1.6 exceeds the summed radii of 1.5. In the next check the point is on the
    // axis, but the slice begins at 2.5, above the capsule's top at y = 2.
    EXPECT_FALSE(CapsuleSlicePenetration(center, extents, up, Vector3f(1.6f, 0, 0), 0.5f, -0.5f, 0.5f, depth));
    EXPECT_FALSE(CapsuleSlicePenetration(center, extents, up, Vector3f::zero, 0.5f, 2.5f, 3.0f, depth));
}
}  // namespace
