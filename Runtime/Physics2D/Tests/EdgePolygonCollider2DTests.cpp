/*
 * Checks how polygon paths are cut into convex Box2D polygons and how edge points become one
 * chain. The polygon tests set paths, call Recreate and compare the total area of the pieces,
 * since the exact cut is left open. The edge tests read the fixture right after SetPoints, which
 * rebuilds by itself. The rest covers defaults, fitting without a renderer, the old field name and
 * a stream round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Physics2D/World/ChainShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace
{
using EdgePolygonCollider2DTest = Physics2DTest;
using Path = Polygon2DPaths::Path;

// Places the points anticlockwise on a circle, starting at (radius, 0). The first point is not
// repeated at the end.
Path RegularPath(int sides, float radius)
{
    Path path;
    for (int k = 0; k < sides; ++k)
        path.emplace_back(radius * std::cos(6.2831853f * k / sides), radius * std::sin(6.2831853f * k / sides));
    return path;
}

// The convex pieces of a polygon collider: vertex counts and total area.
struct Pieces
{
    std::vector<int> counts;
    float area = 0.0f;
};

// Adds up half the cross product of each edge's end points, which gives a positive area for the
// anticlockwise order Box2D keeps. Overlapping pieces would count twice and gaps would be missing,
// so the total reveals a bad cut. Every fixture must hold a polygon, as the cast is unchecked.
Pieces PiecesOf(const Collider2D& collider)
{
    Pieces pieces;
    for (const b2Fixture* fixture : collider.GetFixtures())
    {
        const auto& polygon = *static_cast<const b2PolygonShape*>(fixture->GetShape());
        pieces.counts.push_back(polygon.m_count);
        for (int i = 0; i < polygon.m_count; ++i)
            pieces.area += 0.5f * b2Cross(polygon.m_vertices[i], polygon.m_vertices[(i + 1) % polygon.m_count]);
    }
    return pieces;
}

TEST_F(EdgePolygonCollider2DTest, PolygonPathsBecomeConvexFixtures)
{
    Path square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    Path clockwise(square.rbegin(), square.rend());
    Path welded;  // 0.003 apart: every point welds onto the first
    for (int k = 0; k < 4; ++k)
        welded.emplace_back(0.003f * k, 0.0f);
    // The fixture count is a range because several cuts are valid. For 20 points, k pieces of at
    // most 8 vertices need 20 + 2(k - 1) <= 8k, so at least 3. The area there is 20 triangles of
    // half of 9 times sin(18 degrees), about 27.8. A first path that is too short leaves the whole
    // collider without a shape, even with a good square after it.
    const struct Case
    {
        const char* name;
        std::vector<Path> paths;
        int status;
        size_t minFixtures, maxFixtures;
        float area;
    } cases[] = {
        {"anticlockwise square", {square}, Collider2D::kShapesMade, 1, 1, 4.0f},
        {"clockwise square", {clockwise}, Collider2D::kShapesMade, 1, 1, 4.0f},
        {"two overlapping squares: the overlap is a hole", {square, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
         Collider2D::kShapesMade, 2, 8, 4.0f + 4.0f - 2.0f * 1.0f},
        {"20-point path", {RegularPath(20, 3.0f)}, Collider2D::kShapesMade, 3, 4, 10.0f * 9.0f * std::sin(6.2831853f / 20)},
        {"3 collinear points", {{{0, 0}, {1, 0}, {2, 0}}}, Collider2D::kNoShape, 0, 0, 0.0f},
        {"points 0.003 apart", {welded}, Collider2D::kNoShape, 0, 0, 0.0f},
        {"first path too short", {{{0, 0}, {1, 0}}, square}, Collider2D::kNoShape, 0, 0, 0.0f},
        {"no path", {}, Collider2D::kNoShape, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PolygonCollider2D& polygon = Add<PolygonCollider2D>(NewGameObject());
        polygon.SetPaths(c.paths);
        polygon.Recreate(false, nullptr);
        EXPECT_EQ(c.status, polygon.GetShapeStatus());
        const Pieces pieces = PiecesOf(polygon);
        EXPECT_GE(pieces.counts.size(), c.minFixtures);
        EXPECT_LE(pieces.counts.size(), c.maxFixtures);
        // Box2D polygons hold at most eight vertices.
        for (int count : pieces.counts)
            EXPECT_LE(count, 8);
        EXPECT_NEAR(c.area, pieces.area, 1e-3f);
    }
}

TEST_F(EdgePolygonCollider2DTest, ClockwiseAndAnticlockwisePathsGiveTheSamePieces)
{
    Path path = RegularPath(12, 2.0f);
    PolygonCollider2D& forward = Add<PolygonCollider2D>(NewGameObject());
    forward.SetPaths({path});
    forward.Recreate(false, nullptr);
    PolygonCollider2D& backward = Add<PolygonCollider2D>(NewGameObject());
    backward.SetPaths({Path(path.rbegin(), path.rend())});
    backward.Recreate(false, nullptr);
    const Pieces a = PiecesOf(forward), b = PiecesOf(backward);
    // Compares the counts in order, so the pieces must also come out in the same sequence for both
    // windings.
    EXPECT_EQ(a.counts, b.counts);
    EXPECT_NEAR(a.area, b.area, 1e-4f);
}

TEST_F(EdgePolygonCollider2DTest, EdgeChainsDropNearPointsAndCollapse)
{
    const struct Case
    {
        const char* name;
        std::vector<Vector2f> points;
        Vector3f scale;
        int status;
        int chainPoints;
    } cases[] = {
        {"default", {{-0.5f, 0}, {0.5f, 0}}, {1, 1, 1}, Collider2D::kShapesMade, 2},
        {"middle point 0.001 away", {{0, 0}, {0.001f, 0}, {1, 0}}, {1, 1, 1}, Collider2D::kShapesMade, 2},
        {"scaled to 0 along its line", {{0, 0}, {1, 0}, {2, 0}}, {0, 1, 1}, Collider2D::kNoShape, 0},
        {"one point", {{0, 0}}, {1, 1, 1}, Collider2D::kNoShape, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kyvex::GameObject& gameObject = NewGameObject();
        TransformOf(gameObject).SetLocalScale(c.scale);
        EdgeCollider2D& edge = Add<EdgeCollider2D>(gameObject);
        if (c.points.size() >= 2)
            ASSERT_TRUE(edge.SetPoints(c.points.data(), int(c.points.size())));
        else
        {
            EXPECT_FALSE(edge.SetPoints(c.points.data(), int(c.points.size())));
            // The refused case ends here; its status and chainPoints entries are not read.
            continue;
        }
        EXPECT_EQ(c.status, edge.GetShapeStatus());
        // chainPoints of 0 stands for no fixture at all.
        ASSERT_EQ(c.chainPoints ? 1u : 0u, edge.GetFixtures().size());
        if (c.chainPoints)
        {
            EXPECT_EQ(c.chainPoints, static_cast<const b2ChainShape*>(edge.GetFixtures()[0]->GetShape())->m_count);
        }
    }
}

TEST_F(EdgePolygonCollider2DTest, SetPointsRefusesFewerThanTwoAndKeepsTheOldPoints)
{
    EdgeCollider2D& edge = Add<EdgeCollider2D>(NewGameObject());
    const Vector2f three[3] = {{0, 0}, {1, 1}, {2, 0}};
    ASSERT_TRUE(edge.SetPoints(three, 3));
    // Far from the old points, so a partial overwrite would show.
    const Vector2f one[1] = {{5, 5}};
    EXPECT_FALSE(edge.SetPoints(one, 1));
    EXPECT_FALSE(edge.SetPoints(nullptr, 0));
    ASSERT_EQ(3u, edge.GetPoints().size());
    EXPECT_EQ(1.0f, edge.GetPoints()[1].y);
    // The refused calls must leave the built chain alone as well as the stored points.
    EXPECT_EQ(3, static_cast<const b2ChainShape*>(edge.GetFixtures().at(0)->GetShape())->m_count);
}

TEST_F(EdgePolygonCollider2DTest, DefaultsAreTheTwoPointEdgeAndThePentagonFromStraightUp)
{
    const EdgeCollider2D& edge = New<EdgeCollider2D>();
    ASSERT_EQ(2u, edge.GetPoints().size());
    EXPECT_EQ(-0.5f, edge.GetPoints()[0].x);
    EXPECT_EQ(0.5f, edge.GetPoints()[1].x);
    const PolygonCollider2D& polygon = New<PolygonCollider2D>();
    ASSERT_EQ(1u, polygon.GetPaths().size());
    const Path& pentagon = polygon.GetPaths()[0];
    ASSERT_EQ(5u, pentagon.size());
    EXPECT_NEAR(0.0f, pentagon[0].x, 1e-6f);
    EXPECT_NEAR(1.0f, pentagon[0].y, 1e-6f);
    // Starting from the top, a positive x means the path turns right, the opposite way to
    // RegularPath.
    EXPECT_GT(pentagon[1].x, 0.0f);  // the next point follows clockwise
}

TEST_F(EdgePolygonCollider2DTest, FittingWithoutARendererKeepsTheEdgeAndRestoresThePentagon)
{
    Kyvex::GameObject& gameObject = NewGameObject();
    EdgeCollider2D& edge = Add<EdgeCollider2D>(gameObject);
    const Vector2f points[3] = {{0, 0}, {1, 1}, {2, 0}};
    edge.SetPoints(points, 3);
    // With no renderer to fit, the edge keeps its three points, while the polygon below drops its
    // triangle for the default pentagon.
    edge.ResetUsingContext();
    EXPECT_EQ(3u, edge.GetPoints().size());
    PolygonCollider2D& polygon = Add<PolygonCollider2D>(NewGameObject());
    polygon.SetPaths({{{0, 0}, {3, 0}, {3, 3}}});
    polygon.ResetUsingContext();
    ASSERT_EQ(1u, polygon.GetPaths().size());
    ASSERT_EQ(5u, polygon.GetPaths()[0].size());
    EXPECT_NEAR(1.0f, polygon.GetPaths()[0][0].y, 1e-6f);
}

// A polygon collider stored under the old field name.
struct StoredOldPolygon
{
    Polygon2DPaths paths;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Writes the paths under the old name, which the reader has to map to the current field.
        transfer.Transfer(paths, "m_Poly");
    }
};

TEST_F(EdgePolygonCollider2DTest, OldPolyFieldLoadsIntoPoints)
{
    StoredOldPolygon stored;
    // Two paths with different values, so that a lost or swapped path would be noticed.
    stored.paths.SetPaths({{{0, 0}, {3, 0}, {3, 3}}, {{5, 5}, {6, 5}, {6, 6}}});
    PolygonCollider2D& polygon = New<PolygonCollider2D>();
    SafeReadWithRenames(stored, polygon);
    ASSERT_EQ(2u, polygon.GetPaths().size());
    EXPECT_EQ(3.0f, polygon.GetPaths()[0][1].x);
    EXPECT_EQ(6.0f, polygon.GetPaths()[1][2].y);
}

TEST_F(EdgePolygonCollider2DTest, PointsRoundTripThroughTheStream)
{
    PolygonCollider2D& polygon = New<PolygonCollider2D>();
    // The empty second path must survive too; dropping it would make the path lists differ.
    polygon.SetPaths({{{0, 0}, {1, 0}, {1, 1}}, {}});
    EdgeCollider2D& edge = New<EdgeCollider2D>();
    const Vector2f points[3] = {{1, 2}, {3, 4}, {5, 6}};
    edge.SetPoints(points, 3);
    // The copies start with the default pentagon and two-point edge, so equality below can only
    // come from the data read.
    PolygonCollider2D& polygonCopy = New<PolygonCollider2D>();
    EdgeCollider2D& edgeCopy = New<EdgeCollider2D>();
    ReadStream(WriteStream(polygon), polygonCopy);
    ReadStream(WriteStream(edge), edgeCopy);
    EXPECT_EQ(polygon.GetPaths(), polygonCopy.GetPaths());
    EXPECT_EQ(edge.GetPoints(), edgeCopy.GetPoints());
}
} // namespace
