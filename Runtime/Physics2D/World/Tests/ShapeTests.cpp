/*
 * Checks the collision shapes on their own, without a world: hull building, point tests, ray
 * casts, bounding boxes, chain children, cloning and mass. Much of it is table driven: a test sets
 * up a few shapes, then runs rows of input and expected output through the common shape interface.
 * Expected values are worked out by hand in the shape's own space and then moved by the row's
 * transform where it has one. Bounding boxes and clones also depend on the global polygon skin, so
 * one test reads that value and another changes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Physics2D/World/BlockAllocator.h"
#include "Runtime/Physics2D/World/ChainShape.h"
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/Tests/WorldTestSupport.h"

namespace
{
using physics2d_test::MakeBox;
using physics2d_test::MakeTransform;
using physics2d_test::WorldTest;

class ShapeTest : public WorldTest
{
};

// Copies the used part of the fixed-size vertex array, so that slots past the count never enter a
// comparison.
std::vector<b2Vec2> Vertices(const b2PolygonShape& polygon)
{
    return std::vector<b2Vec2>(polygon.m_vertices, polygon.m_vertices + polygon.m_count);
}

// Exact equality is meant here: the fallback is a set of constants, not a computed hull. Normal i
// belongs to the edge from vertex i to vertex i + 1, so the first one, (0, -1), faces down from
// the bottom edge.
void ExpectFallbackBox(const b2PolygonShape& polygon)
{
    const std::vector<b2Vec2> box = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    EXPECT_EQ(box, Vertices(polygon));
    const std::vector<b2Vec2> normals = {{0.0f, -1.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}};
    EXPECT_EQ(normals, std::vector<b2Vec2>(polygon.m_normals, polygon.m_normals + 4));
    EXPECT_EQ(b2Vec2(0.0f, 0.0f), polygon.m_centroid);
}

TEST_F(ShapeTest, PolygonSetTable)
{
    struct Case
    {
        const char* name;
        std::vector<b2Vec2> points;
        std::vector<b2Vec2> expected; // empty: the 2 x 2 fallback box
    };
    const float r = 1.0f;
    std::vector<b2Vec2> octagonAndTwoMore;
    for (int i = 0; i < 8; ++i)
    {
        const float angle = i * b2_pi / 4.0f;
        octagonAndTwoMore.push_back(b2Vec2(r * std::cos(angle), r * std::sin(angle)));
    }
    // These two lie far outside the octagon, so if they were taken into account they would be
    // bound to show up as hull corners.
    octagonAndTwoMore.push_back(b2Vec2(10.0f, 10.0f));
    octagonAndTwoMore.push_back(b2Vec2(-10.0f, -10.0f));
    // The hull of the octagon starts at its right-most point (1, 0).
    const std::vector<b2Vec2> octagonHull(octagonAndTwoMore.begin(), octagonAndTwoMore.begin() + 8);

    // Either way round: anticlockwise from the lower right-most corner.
    const std::vector<b2Vec2> square = {{2.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 2.0f}, {0.0f, 0.0f}};
    // Points closer than 0.05 are merged before the hull is built. In the second row (3, 0.049)
    // merges into (3, 0), which leaves two points and so the fallback, while 0.051 keeps all
    // three. The hull starts at the largest x, and at the lowest y among equals, so expected lists
    // must begin there.
    const Case cases[] = {
        {"two points", {{0.0f, 0.0f}, {3.0f, 1.0f}}, {}},
        {"three with two within 0.05", {{0.0f, 0.0f}, {3.0f, 0.0f}, {3.0f, 0.049f}}, {}},
        {"three collinear", {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}}, {}},
        {"ten points use the first eight", octagonAndTwoMore, octagonHull},
        {"anticlockwise square", {{0.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 2.0f}}, square},
        {"clockwise square", {{0.0f, 0.0f}, {0.0f, 2.0f}, {2.0f, 2.0f}, {2.0f, 0.0f}}, square},
        {"a collinear middle point is dropped", {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, 1.0f}},
         {{2.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}}},
        {"three points a little over 0.05 apart stay", {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.051f}},
         {{1.0f, 0.0f}, {1.0f, 0.051f}, {0.0f, 0.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2PolygonShape polygon;
        // The full count is passed, ten in one row; the cut to eight is up to Set.
        polygon.Set(c.points.data(), static_cast<int>(c.points.size()));
        if (c.expected.empty())
        {
            ExpectFallbackBox(polygon);
            continue;
        }
        const std::vector<b2Vec2> vertices = Vertices(polygon);
        // Stops here on a size mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(c.expected.size(), vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            EXPECT_FLOAT_EQ(c.expected[i].x, vertices[i].x) << i;
            EXPECT_FLOAT_EQ(c.expected[i].y, vertices[i].y) << i;
        }
        // Counter-clockwise, with unit outward normals.
        for (int i = 0; i < polygon.m_count; ++i)
        {
            const b2Vec2 edge = polygon.m_vertices[(i + 1) % polygon.m_count] - polygon.m_vertices[i];
            const b2Vec2 next = polygon.m_vertices[(i + 2) % polygon.m_count] - polygon.m_vertices[i];
            // Strictly positive means a left turn at each corner, so this also fails if a
            // collinear point is left in the hull.
            EXPECT_GT(b2Cross(edge, next), 0.0f) << i;
            EXPECT_NEAR(1.0f, polygon.m_normals[i].Length(), 1e-6f);
            EXPECT_NEAR(0.0f, b2Dot(polygon.m_normals[i], edge), 1e-6f);
        }
    }
}

TEST_F(ShapeTest, PolygonCentroidIsTheAreaCentre)
{
    // For a triangle the area centre is the mean of its corners: (0 + 3 + 0) / 3 = 1 on both axes.
    const b2PolygonShape triangle = physics2d_test::MakePolygon({{0.0f, 0.0f}, {3.0f, 0.0f}, {0.0f, 3.0f}});
    EXPECT_FLOAT_EQ(1.0f, triangle.m_centroid.x);
    EXPECT_FLOAT_EQ(1.0f, triangle.m_centroid.y);
    // The arguments are half width, half height and then the centre, so this box spans 1 to 3 in x
    // and 0.5 to 1.5 in y.
    const b2PolygonShape box = MakeBox(1.0f, 0.5f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(2.0f, box.m_centroid.x);
    EXPECT_FLOAT_EQ(1.0f, box.m_centroid.y);
}

TEST_F(ShapeTest, TestPointTable)
{
    const b2PolygonShape box = MakeBox(1.0f, 1.0f);
    b2CircleShape circle;
    circle.m_radius = 1.0f;
    b2EdgeShape edge;
    edge.Set(b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f));
    b2ChainShape chain;
    const b2Vec2 chainPoints[] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    chain.CreateChain(chainPoints, 3);

    // The box is square, so after the quarter turn it still covers 4 to 6 in x: 5.5 is inside and
    // 6.5 is not.
    const b2Transform moved = MakeTransform(5.0f, 0.0f, 0.5f * b2_pi);
    struct Case
    {
        const b2Shape* shape;
        b2Transform xf;
        b2Vec2 point;
        bool inside;
    };
    // Boundaries count as inside for polygons and circles. (0.8, 0.61) is just out, as 0.64 +
    // 0.3721 = 1.0121 exceeds the squared radius 1. Edges and chains enclose no area, so even a
    // point on the segment is reported as outside.
    const Case cases[] = {
        {&box, MakeTransform(0, 0), {1.0f, 0.3f}, true},    // on an edge
        {&box, MakeTransform(0, 0), {1.0f, 1.0f}, true},    // on a corner
        {&box, MakeTransform(0, 0), {1.001f, 0.0f}, false}, // the skin does not count
        {&box, moved, {5.5f, 0.5f}, true},
        {&box, moved, {6.5f, 0.0f}, false},
        {&circle, MakeTransform(0, 0), {0.0f, 1.0f}, true}, // on the circle
        {&circle, MakeTransform(0, 0), {0.8f, 0.61f}, false},
        {&edge, MakeTransform(0, 0), {0.0f, 0.0f}, false},  // on the segment
        {&chain, MakeTransform(0, 0), {1.0f, 0.5f}, false},
    };
    // Counts by index so that a failure prints the row number, as these rows have no names.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].inside, cases[i].shape->TestPoint(cases[i].xf, cases[i].point)) << i;
}

TEST_F(ShapeTest, RayCastTable)
{
    const b2PolygonShape box = MakeBox(1.0f, 1.0f);
    b2CircleShape circle;
    circle.m_radius = 1.0f;
    circle.m_p.Set(1.0f, 0.0f);
    b2EdgeShape edge;
    edge.Set(b2Vec2(-1.0f, 0.0f), b2Vec2(1.0f, 0.0f));
    b2ChainShape chain;
    const b2Vec2 chainPoints[] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 2.0f}};
    chain.CreateChain(chainPoints, 3);

    // A fraction is measured along the way from p1 to p2, not in units of length. Rows that expect
    // a miss fill fraction and normal with dummies that the loop does not look at.
    struct Case
    {
        const char* name;
        const b2Shape* shape;
        int child;
        b2Transform xf;
        b2Vec2 p1, p2;
        float maxFraction;
        bool hit;
        float fraction;
        b2Vec2 normal;
    };
    // The first ray is 4 long and meets the face x = -1 after 2, hence 0.5; the same ray with a
    // maximum of 0.4 stops short and misses. Rays that start inside a polygon or circle report no
    // hit. An edge is hit from both sides, and its normal is turned to face the start of the ray.
    const Case cases[] = {
        {"polygon from the left", &box, 0, MakeTransform(0, 0), {-3.0f, 0.0f}, {1.0f, 0.0f}, 1.0f, true, 0.5f,
         {-1.0f, 0.0f}},
        // A diamond with its top at (4, sqrt 2): the ray meets its upper right face.
        {"polygon moved and turned", &box, 0, MakeTransform(4, 0, 0.25f * b2_pi), {4.3f, 5.0f}, {4.3f, 0.0f}, 1.0f,
         true, (5.0f - (std::sqrt(2.0f) - 0.3f)) / 5.0f, {std::sqrt(0.5f), std::sqrt(0.5f)}},
        {"polygon beyond the maximum fraction", &box, 0, MakeTransform(0, 0), {-3.0f, 0.0f}, {1.0f, 0.0f}, 0.4f,
         false, 0, {}},
        {"polygon from inside", &box, 0, MakeTransform(0, 0), {0.0f, 0.0f}, {5.0f, 0.0f}, 1.0f, false, 0, {}},
        {"polygon parallel outside", &box, 0, MakeTransform(0, 0), {-3.0f, 2.0f}, {3.0f, 2.0f}, 1.0f, false, 0, {}},
        {"circle from the right", &circle, 0, MakeTransform(0, 0), {4.0f, 0.0f}, {0.0f, 0.0f}, 1.0f, true, 0.5f,
         {1.0f, 0.0f}},
        {"circle from inside", &circle, 0, MakeTransform(0, 0), {1.0f, 0.0f}, {4.0f, 0.0f}, 1.0f, false, 0, {}},
        {"circle missed", &circle, 0, MakeTransform(0, 0), {-2.0f, 2.0f}, {4.0f, 2.0f}, 1.0f, false, 0, {}},
        {"edge from above", &edge, 0, MakeTransform(0, 0), {0.0f, 2.0f}, {0.0f, -2.0f}, 1.0f, true, 0.5f,
         {0.0f, 1.0f}},
        {"edge from behind", &edge, 0, MakeTransform(0, 0), {0.5f, -1.0f}, {0.5f, 3.0f}, 1.0f, true, 0.25f,
         {0.0f, -1.0f}},
        {"edge past its end", &edge, 0, MakeTransform(0, 0), {1.5f, -1.0f}, {1.5f, 3.0f}, 1.0f, false, 0, {}},
        {"edge parallel", &edge, 0, MakeTransform(0, 0), {-3.0f, 0.0f}, {3.0f, 0.0f}, 1.0f, false, 0, {}},
        {"chain child 1 from the right", &chain, 1, MakeTransform(0, 0), {3.0f, 1.0f}, {-1.0f, 1.0f}, 1.0f, true,
         0.5f, {1.0f, 0.0f}},
        {"chain child 0 misses child 1", &chain, 0, MakeTransform(0, 0), {3.0f, 1.0f}, {-1.0f, 1.0f}, 1.0f, false,
         0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2RayCastInput input{c.p1, c.p2, c.maxFraction};
        b2RayCastOutput output{};
        // Checked before the output is read, because the fraction and normal mean something only
        // after a hit. A failure here ends the whole table, not just this row.
        ASSERT_EQ(c.hit, c.shape->RayCast(&output, input, c.xf, c.child));
        if (!c.hit)
            continue;
        EXPECT_NEAR(c.fraction, output.fraction, 1e-5f);
        EXPECT_NEAR(c.normal.x, output.normal.x, 1e-5f);
        EXPECT_NEAR(c.normal.y, output.normal.y, 1e-5f);
    }
}

TEST_F(ShapeTest, ChildCountsAndBoxes)
{
    const b2PolygonShape box = MakeBox(1.0f, 1.0f);
    b2EdgeShape edge;
    edge.Set(b2Vec2(0.0f, 0.0f), b2Vec2(2.0f, 1.0f));
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    circle.m_p.Set(1.0f, 1.0f);
    b2ChainShape chain;
    const b2Vec2 chainPoints[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 1.0f}, {3.0f, 1.0f}};
    chain.CreateChain(chainPoints, 4);

    EXPECT_EQ(1, box.GetChildCount());
    EXPECT_EQ(1, edge.GetChildCount());
    EXPECT_EQ(1, circle.GetChildCount());
    // Four points make three segments, and each segment is a child.
    EXPECT_EQ(3, chain.GetChildCount());

    // Read from the tunable rather than written as a number, so the boxes below follow the current
    // value.
    const float skin = b2PolygonRadius;
    const b2Transform xf = MakeTransform(10.0f, 0.0f);
    b2AABB aabb;
    box.ComputeAABB(&aabb, xf, 0);
    EXPECT_EQ(b2Vec2(9.0f - skin, -1.0f - skin), aabb.lowerBound);
    EXPECT_EQ(b2Vec2(11.0f + skin, 1.0f + skin), aabb.upperBound);
    edge.ComputeAABB(&aabb, xf, 0);
    EXPECT_EQ(b2Vec2(10.0f - skin, 0.0f - skin), aabb.lowerBound);
    EXPECT_EQ(b2Vec2(12.0f + skin, 1.0f + skin), aabb.upperBound);
    circle.ComputeAABB(&aabb, xf, 0);
    // The local centre (1, 1) lands on (11, 1), and the radius 0.5 is the whole margin: a circle
    // gets no extra skin.
    EXPECT_EQ(b2Vec2(10.5f, 0.5f), aabb.lowerBound);
    EXPECT_EQ(b2Vec2(11.5f, 1.5f), aabb.upperBound);
    // A chain child's box is the segment's, not grown by the skin.
    chain.ComputeAABB(&aabb, xf, 1);
    EXPECT_EQ(b2Vec2(11.0f, 0.0f), aabb.lowerBound);
    EXPECT_EQ(b2Vec2(12.0f, 1.0f), aabb.upperBound);
}

TEST_F(ShapeTest, ChainChildEdgesTakeTheirNeighboursAsGhostVertices)
{
    b2ChainShape chain;
    const b2Vec2 points[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 1.0f}, {3.0f, 1.0f}};
    chain.CreateChain(points, 4);
    // Differs from the default skin, so the check below proves that the edge takes the chain's
    // radius rather than the global one.
    chain.m_radius = 0.02f;

    b2EdgeShape first, middle, last;
    chain.GetChildEdge(&first, 0);
    chain.GetChildEdge(&middle, 1);
    chain.GetChildEdge(&last, 2);

    // Child 1 runs from points[1] to points[2], with the points on either side as ghosts. Contacts
    // use these to slide over a joint between segments without catching on it.
    EXPECT_EQ(b2Shape::e_edge, middle.GetType());
    EXPECT_EQ(0.02f, middle.m_radius);
    EXPECT_EQ(points[1], middle.m_vertex1);
    EXPECT_EQ(points[2], middle.m_vertex2);
    EXPECT_TRUE(middle.m_hasVertex0);
    EXPECT_EQ(points[0], middle.m_vertex0);
    EXPECT_TRUE(middle.m_hasVertex3);
    EXPECT_EQ(points[3], middle.m_vertex3);

    // An open chain has nothing before its first segment or after its last, so the flag on that
    // side must be off; the vertex itself is then meaningless.
    EXPECT_FALSE(first.m_hasVertex0);
    EXPECT_TRUE(first.m_hasVertex3);
    EXPECT_EQ(points[2], first.m_vertex3);
    EXPECT_TRUE(last.m_hasVertex0);
    EXPECT_EQ(points[1], last.m_vertex0);
    EXPECT_FALSE(last.m_hasVertex3);

    // The chain's own ghost vertices stand in at its ends.
    chain.m_prevVertex.Set(-1.0f, 1.0f);
    chain.m_hasPrevVertex = true;
    // Refills the same edge object, so the flag has to change from false to true.
    chain.GetChildEdge(&first, 0);
    EXPECT_TRUE(first.m_hasVertex0);
    EXPECT_EQ(b2Vec2(-1.0f, 1.0f), first.m_vertex0);
}

TEST_F(ShapeTest, CloneCopiesIntoTheBlockAllocatorAndAChainTakesTheCurrentSkin)
{
    b2BlockAllocator allocator;
    b2ChainShape chain;
    const b2Vec2 points[] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 1.0f}};
    chain.CreateChain(points, 3);
    chain.m_nextVertex.Set(3.0f, 3.0f);
    chain.m_hasNextVertex = true;

    // Changed after the chain was built, so the chain's own radius and the current skin now differ
    // and the clone shows which one was used.
    b2PolygonRadius = 0.05f;
    b2Shape* clone = chain.Clone(&allocator);
    ASSERT_EQ(b2Shape::e_chain, clone->GetType());
    b2ChainShape* chainClone = static_cast<b2ChainShape*>(clone);
    EXPECT_EQ(0.05f, chainClone->m_radius);
    ASSERT_EQ(3, chainClone->m_count);
    // The clone needs its own vertex array; sharing one would have both shapes release the same
    // memory.
    EXPECT_NE(chain.m_vertices, chainClone->m_vertices);
    EXPECT_EQ(points[2], chainClone->m_vertices[2]);
    EXPECT_TRUE(chainClone->m_hasNextVertex);
    EXPECT_EQ(b2Vec2(3.0f, 3.0f), chainClone->m_nextVertex);
    // Clone builds the shape inside the block allocator, so plain delete is not allowed. The
    // destructor goes first, to release the vertices, and then the block is returned with the size
    // it was allocated with.
    chainClone->~b2ChainShape();
    allocator.Free(chainClone, sizeof(b2ChainShape));

    b2PolygonShape box = MakeBox(1.0f, 2.0f);
    box.m_radius = 0.3f;
    b2Shape* boxClone = box.Clone(&allocator);
    // Unlike the chain, a polygon clone keeps its own radius: 0.3, not the 0.05 set above.
    EXPECT_EQ(0.3f, boxClone->m_radius);
    EXPECT_EQ(4, static_cast<b2PolygonShape*>(boxClone)->m_count);
    EXPECT_EQ(box.m_vertices[2], static_cast<b2PolygonShape*>(boxClone)->m_vertices[2]);
    boxClone->~b2Shape();
    // The size must be that of the concrete class, not of b2Shape, because the allocator picks its
    // free list by size.
    allocator.Free(boxClone, sizeof(b2PolygonShape));
}

TEST_F(ShapeTest, MassTable)
{
    // A 2 x 1 box around (2, 1), density 2: mass 4; inertia about its centre
    // m (w^2 + h^2) / 12 = 5/3, moved to the origin: + m |c|^2 = 20.
    const b2PolygonShape box = MakeBox(1.0f, 0.5f, 2.0f, 1.0f);
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    circle.m_p.Set(1.0f, 0.0f);
    b2EdgeShape edge;
    edge.Set(b2Vec2(0.0f, 0.0f), b2Vec2(2.0f, 2.0f));
    b2ChainShape chain;
    const b2Vec2 points[] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    chain.CreateChain(points, 2);
    // Area pi r^2 at density 1, about 0.785. The inertia is taken about the body origin, m (r^2 /
    // 2 + |p|^2) = 0.785 x 1.125, or about 0.884.
    const float circleMass = b2_pi * 0.25f;

    struct Case
    {
        const char* name;
        const b2Shape* shape;
        float density;
        b2MassData expected;
    };
    // Shapes without area weigh nothing whatever the density. An edge still reports its midpoint
    // as the centre, whereas a chain reports the origin.
    const Case cases[] = {
        {"box", &box, 2.0f, {4.0f, {2.0f, 1.0f}, 5.0f / 3.0f + 20.0f}},
        {"circle", &circle, 1.0f, {circleMass, {1.0f, 0.0f}, circleMass * (0.5f * 0.25f + 1.0f)}},
        {"edge", &edge, 3.0f, {0.0f, {1.0f, 1.0f}, 0.0f}},
        {"chain", &chain, 3.0f, {0.0f, {0.0f, 0.0f}, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2MassData mass;
        c.shape->ComputeMass(&mass, c.density);
        EXPECT_NEAR(c.expected.mass, mass.mass, 1e-5f);
        EXPECT_NEAR(c.expected.center.x, mass.center.x, 1e-5f);
        EXPECT_NEAR(c.expected.center.y, mass.center.y, 1e-5f);
        EXPECT_NEAR(c.expected.I, mass.I, 1e-4f);
    }
}
} // namespace
