/*
 * Runs the contact routines for circles, polygons and edges on small placed shapes and compares
 * the manifolds with values worked out by hand. A test fills a b2Manifold, whose data lie in the
 * shapes' local frames, checks its point count, and usually passes it on through ToWorld to check
 * the normal and separations in world space. MaxSeparation adds an independent measure by which
 * the choice of reference face is judged. Polygons and edges carry a skin of b2PolygonRadius
 * (0.01), so expected separations are deeper than the bare outlines suggest.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Physics2D/World/ChainShape.h"
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/Collision.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/Tests/WorldTestSupport.h"

namespace
{
using physics2d_test::MakeBox;
using physics2d_test::MakeCircle;
using physics2d_test::MakeTransform;
using physics2d_test::WorldTest;

class ManifoldTest : public WorldTest
{
};

// The transforms and radii must be the ones the manifold was made with, since it stores local
// points and a local normal. An empty manifold leaves the result unfilled, so callers read the
// normal and separations only once pointCount is known to be above zero.
b2WorldManifold ToWorld(const b2Manifold& manifold, const b2Transform& xfA, float radiusA, const b2Transform& xfB,
                        float radiusB)
{
    b2WorldManifold world;
    world.Initialize(&manifold, xfA, radiusA, xfB, radiusB);
    return world;
}

// Compares x and y separately, so the tolerance bounds each component and not the distance. A
// failure is recorded and the test goes on.
void ExpectNear(const b2Vec2& expected, const b2Vec2& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

TEST_F(ManifoldTest, CircleRoutinesTable)
{
    const b2CircleShape unit = MakeCircle(1.0f);
    const b2CircleShape half = MakeCircle(0.5f);
    const b2PolygonShape box = MakeBox(1.0f, 1.0f);
    const float skin = b2PolygonRadius;
    // Both components of the unit vector at 45 degrees, which is the direction from the box's
    // corner (1, 1) to a centre at (1.3, 1.3).
    const float root = std::sqrt(0.5f);

    // For rows with a pointCount of 0 the loop stops after the count, so their type, normals,
    // point and separation are placeholders.
    struct Case
    {
        const char* name;
        bool polygon; // box against the half circle, else unit against unit
        b2Transform xfB;
        int pointCount;
        b2Manifold::Type type;
        b2Vec2 localNormal;
        b2Vec2 localPoint;
        b2Vec2 worldNormal;
        float separation;
    };
    // Touching counts as contact: at distance 2 two unit circles give one point, at 2.001 none.
    // The box reaches 0.5 + 0.01 beyond its outline. By the corner the centre is 0.3 * sqrt(2) =
    // 0.424 away, a contact with separation -0.086; at (1.4, 1.4) it is 0.566 away, and at (0,
    // 1.52) it is 0.52 above the face, both out of reach. For a centre inside, the face with the
    // largest separation wins: the bottom at -0.2, not the right one at -0.9.
    const Case cases[] = {
        {"circles exactly touching", false, MakeTransform(2, 0), 1, b2Manifold::e_circles, {0, 0}, {0, 0}, {1, 0}, 0},
        {"circles overlapping", false, MakeTransform(0, 1.5f), 1, b2Manifold::e_circles, {0, 0}, {0, 0}, {0, 1},
         -0.5f},
        {"circles apart", false, MakeTransform(2.001f, 0), 0, b2Manifold::e_circles, {}, {}, {}, 0},
        {"centre on a face", true, MakeTransform(1, 0.3f), 1, b2Manifold::e_faceA, {1, 0}, {1, 0}, {1, 0},
         -0.5f - skin},
        {"centre inside", true, MakeTransform(0.1f, -0.8f), 1, b2Manifold::e_faceA, {0, -1}, {0, -1}, {0, -1},
         -0.2f - 0.5f - skin},
        {"over a face", true, MakeTransform(0.2f, 1.4f), 1, b2Manifold::e_faceA, {0, 1}, {0, 1}, {0, 1},
         0.4f - 0.5f - skin},
        {"by a corner", true, MakeTransform(1.3f, 1.3f), 1, b2Manifold::e_faceA, {root, root}, {1, 1}, {root, root},
         0.3f * std::sqrt(2.0f) - 0.5f - skin},
        {"beyond a corner's reach", true, MakeTransform(1.4f, 1.4f), 0, b2Manifold::e_faceA, {}, {}, {}, 0},
        {"beyond a face's reach", true, MakeTransform(0, 1.52f), 0, b2Manifold::e_faceA, {}, {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2Manifold manifold;
        // An impossible count, so that a routine returning early without writing pointCount fails
        // the rows that expect 0.
        manifold.pointCount = -1;
        if (c.polygon)
            b2CollidePolygonAndCircle(&manifold, &box, MakeTransform(0, 0), &half, c.xfB);
        else
            b2CollideCircles(&manifold, &unit, MakeTransform(0, 0), &unit, c.xfB);
        // Fatal, because the checks below read points[0], which holds nothing useful in an empty
        // manifold. It ends the whole test, later rows included.
        ASSERT_EQ(c.pointCount, manifold.pointCount);
        if (c.pointCount == 0)
            continue;
        EXPECT_EQ(c.type, manifold.type);
        ExpectNear(c.localNormal, manifold.localNormal);
        // For a face contact this is the middle of the face, not the spot below the circle: the
        // centre at (1, 0.3) still gives (1, 0). For a corner contact it is the corner itself.
        ExpectNear(c.localPoint, manifold.localPoint);
        // One point at most can arise here, so there are no features to tell apart and the key
        // stays 0. The point's localPoint is the circle's centre in B's own frame.
        EXPECT_EQ(0u, manifold.points[0].id.key);
        EXPECT_EQ(b2Vec2(0, 0), manifold.points[0].localPoint);

        const b2WorldManifold world =
            ToWorld(manifold, MakeTransform(0, 0), c.polygon ? box.m_radius : 1.0f, c.xfB, c.polygon ? 0.5f : 1.0f);
        ExpectNear(c.worldNormal, world.normal);
        EXPECT_NEAR(c.separation, world.separations[0], 1e-5f);
    }
}

// The largest separation over poly1's faces of poly2's vertices (the
// separating-axis measure, computed by brute force in world space).
float MaxSeparation(const b2PolygonShape& poly1, const b2Transform& xf1, const b2PolygonShape& poly2,
                    const b2Transform& xf2)
{
    // Starts below any real separation so that the first face replaces it. The result is negative
    // when the outlines overlap. Skins are left out; they would shift the measure equally from
    // either side, so comparing two results is unaffected.
    float best = -1e30f;
    for (int i = 0; i < poly1.m_count; ++i)
    {
        // The normal is a direction and is only rotated, while vertices take the full transform.
        // For two 2 x 2 boxes whose centres are (1.99, 0.5) apart, the right face gives 0.99 - 1 =
        // -0.01, the top -1.5, the bottom -2.5 and the left -3.99, so the result is -0.01.
        const b2Vec2 n = b2Mul(xf1.q, poly1.m_normals[i]);
        const b2Vec2 v = b2Mul(xf1, poly1.m_vertices[i]);
        // The vertex deepest behind this face decides its value; the largest of these values over
        // the faces is the axis of least overlap.
        float least = 1e30f;
        for (int j = 0; j < poly2.m_count; ++j)
            least = std::min(least, b2Dot(n, b2Mul(xf2, poly2.m_vertices[j]) - v));
        best = std::max(best, least);
    }
    return best;
}

TEST_F(ManifoldTest, APolygonPairsWorldManifoldMatchesHandValues)
{
    // A 1 x 1 box sunk 0.1 into the top of a 2 x 2 box, the whole scene
    // turned by 30 degrees and moved.
    const b2PolygonShape big = MakeBox(1.0f, 1.0f);
    const b2PolygonShape small = MakeBox(0.5f, 0.5f);
    const b2Transform scene = MakeTransform(3.0f, -2.0f, b2_pi / 6.0f);
    const b2Transform xfA = scene;
    b2Transform xfB = scene;
    // The offset is given in the scene's frame. There the big box's top is at y = 1 and the small
    // box's bottom at 1.4 - 0.5 = 0.9, which is the 0.1 of overlap. Both boxes share the scene's
    // rotation, so their faces stay parallel.
    xfB.p = b2Mul(scene, b2Vec2(0.0f, 1.4f));

    b2Manifold manifold;
    b2CollidePolygons(&manifold, &big, xfA, &small, xfB);
    ASSERT_EQ(2, manifold.pointCount);
    EXPECT_EQ(b2Manifold::e_faceA, manifold.type);
    // Local values do not change with the scene's turn and shift; only the world values below do.
    ExpectNear(b2Vec2(0, 1), manifold.localNormal);
    ExpectNear(b2Vec2(0, 1), manifold.localPoint);

    const b2WorldManifold world = ToWorld(manifold, xfA, big.m_radius, xfB, small.m_radius);
    ExpectNear(b2Mul(scene.q, b2Vec2(0, 1)), world.normal);
    // Midway between the surfaces, skins included: y = (1.01 + 0.89) / 2.
    ExpectNear(b2Mul(scene, b2Vec2(-0.5f, 0.95f)), world.points[0]);
    ExpectNear(b2Mul(scene, b2Vec2(0.5f, 0.95f)), world.points[1]);
    // The overlap of 0.1 plus one skin of 0.01 from each box.
    EXPECT_NEAR(-0.12f, world.separations[0], 1e-5f);
    EXPECT_NEAR(-0.12f, world.separations[1], 1e-5f);
    // Reference face 1 of A against vertices 3 and 0 of B.
    for (int i = 0; i < 2; ++i)
    {
        // The feature order matches the point order: vertex 3 is the small box's bottom left
        // corner, checked above at x = -0.5, and vertex 0 the bottom right one at x = 0.5.
        const b2ContactFeature cf = manifold.points[i].id.cf;
        EXPECT_EQ(1, cf.indexA);
        EXPECT_EQ(i == 0 ? 3 : 0, cf.indexB);
        EXPECT_EQ(b2ContactFeature::e_face, cf.typeA);
        EXPECT_EQ(b2ContactFeature::e_vertex, cf.typeB);
    }

    // Apart by more than the skins: nothing.
    xfB.p = b2Mul(scene, b2Vec2(0.0f, 1.53f));
    // The bare gap is 1.53 - 0.5 - 1 = 0.03, more than the two skins' 0.02. The manifold still
    // holds the two points from before, so the routine has to reset the count itself.
    b2CollidePolygons(&manifold, &big, xfA, &small, xfB);
    EXPECT_EQ(0, manifold.pointCount);
}

// Point ids are what lets impulses be carried from one step's contact to the next. If small motion
// changed the keys or swapped the two points, a resting stack would lose its warm start.
TEST_F(ManifoldTest, StackedBoxesKeepTheirPointIdsFromStepToStep)
{
    const b2PolygonShape box = MakeBox(0.5f, 0.5f);
    const b2Transform ground = MakeTransform(0, 0);
    b2Manifold previous;
    b2CollidePolygons(&previous, &box, ground, &box, MakeTransform(0.0f, 0.99f));
    ASSERT_EQ(2, previous.pointCount);
    // The box settles and drifts a little between steps.
    const b2Transform steps[] = {MakeTransform(0.001f, 0.988f, 0.0005f), MakeTransform(-0.002f, 0.985f, -0.001f),
                                 MakeTransform(0.003f, 0.987f, 0.002f)};
    for (const b2Transform& xf : steps)
    {
        b2Manifold manifold;
        b2CollidePolygons(&manifold, &box, ground, &box, xf);
        ASSERT_EQ(2, manifold.pointCount);
        EXPECT_EQ(previous.type, manifold.type);
        EXPECT_EQ(previous.points[0].id.key, manifold.points[0].id.key);
        EXPECT_EQ(previous.points[1].id.key, manifold.points[1].id.key);
        // Equal keys would make the two points indistinguishable when they are matched with the
        // next step's.
        EXPECT_NE(manifold.points[0].id.key, manifold.points[1].id.key);
        // Each placement is compared with the one just before it, as consecutive steps would be.
        previous = manifold;
    }
}

// When both polygons separate almost equally, A's face is preferred by a small margin, so that
// rounding cannot flip the reference face, and with it the ids, between steps.
TEST_F(ManifoldTest, TheReferenceFaceIsAsUnlessBsSeparationIsClearlyLarger)
{
    const b2PolygonShape box = MakeBox(1.0f, 1.0f);
    const b2Transform xfA = MakeTransform(0, 0);
    struct Case
    {
        const char* name;
        // Shape A differs by transform only; shape B is the same box in every row.
        const b2PolygonShape* a;
        b2Transform xfA;
        b2Transform xfB;
        b2Manifold::Type type;
    };
    // A diamond (A) whose corner dips 0.01 into the left face of a box (B):
    // B's face separates far better than any face of A.
    const Case cases[] = {
        {"equal faces", &box, xfA, MakeTransform(1.99f, 0.5f), b2Manifold::e_faceA},
        {"B better by less than the tolerance", &box, xfA, MakeTransform(1.99f, 0.5f, 0.0002f),
         b2Manifold::e_faceA},
        {"B clearly better", &box, MakeTransform(0, 0, 0.25f * b2_pi),
         MakeTransform(std::sqrt(2.0f) + 1.0f - 0.01f, 0.0f), b2Manifold::e_faceB},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Measured without the routine under test, to confirm that a row expecting A's face really
        // lies within the margin of a tenth of the linear slop, 0.0005.
        const float separationA = MaxSeparation(*c.a, c.xfA, box, c.xfB);
        const float separationB = MaxSeparation(box, c.xfB, *c.a, c.xfA);
        if (c.type == b2Manifold::e_faceA)
        {
            EXPECT_LE(separationB - separationA, 0.1f * b2LinearSlop);
        }
        b2Manifold manifold;
        b2CollidePolygons(&manifold, c.a, c.xfA, &box, c.xfB);
        ASSERT_GT(manifold.pointCount, 0);
        EXPECT_EQ(c.type, manifold.type);
        // The diamond's corner reaches x = sqrt(2) and the box's left face stands 0.01 short of
        // it. From that face the separation is -0.01, from the diamond's own faces about -0.71, so
        // B's face is chosen by far.
        if (c.type == b2Manifold::e_faceB)
        {
            // The ids are given from A's side: A's vertex against B's face.
            EXPECT_EQ(b2ContactFeature::e_vertex, manifold.points[0].id.cf.typeA);
            EXPECT_EQ(b2ContactFeature::e_face, manifold.points[0].id.cf.typeB);
            const b2WorldManifold world = ToWorld(manifold, c.xfA, box.m_radius, c.xfB, box.m_radius);
            // The normal still runs from A to B, although the reference face belongs to B and
            // faces the other way.
            ExpectNear(b2Vec2(1, 0), world.normal);
            EXPECT_NEAR(-0.01f - 2.0f * b2PolygonRadius, world.separations[0], 1e-4f);
        }
    }
    // The near tie really is one: B's separation is the larger, by less than 0.0005.
    const float nearA = MaxSeparation(box, xfA, box, MakeTransform(1.99f, 0.5f, 0.0002f));
    const float nearB = MaxSeparation(box, MakeTransform(1.99f, 0.5f, 0.0002f), box, xfA);
    // Turned by 0.0002, B's deepest corner is about 0.0102 behind A's right face, while A's
    // deepest corner is about 0.0101 behind B's left face. B leads by 0.0001, too little to be
    // chosen.
    EXPECT_GT(nearB, nearA);
}

TEST_F(ManifoldTest, EdgeAndCircleTable)
{
    b2EdgeShape lone;
    // Set makes a segment without neighbours, so both of its ends act as free vertices.
    lone.Set(b2Vec2(-1, 0), b2Vec2(1, 0));
    b2ChainShape chain;
    const b2Vec2 points[] = {{-2, 0}, {0, 0}, {2, 0}};
    chain.CreateChain(points, 3);
    b2EdgeShape first, second;
    // A child edge also carries the chain's neighbouring points. The first segment knows what
    // follows (0, 0) and the second what comes before it, which the last three rows depend on.
    chain.GetChildEdge(&first, 0);
    chain.GetChildEdge(&second, 1);
    const b2CircleShape ball = MakeCircle(0.5f);

    struct Case
    {
        const char* name;
        const b2EdgeShape* edge;
        b2Vec2 centre;
        int pointCount;
        b2Manifold::Type type;
        b2Vec2 localPoint;
        uint8_t indexA;
        uint8_t typeA;
    };
    // Reach is 0.5 + 0.01, so a centre 0.52 above the edge misses. Distance is not why the first
    // segment yields nothing at (0.2, 0.45): the shared vertex is only 0.49 away. In face rows
    // localPoint is the edge's first vertex, not its middle as for a polygon.
    const Case cases[] = {
        {"over the face", &lone, {0.3f, 0.4f}, 1, b2Manifold::e_faceA, {-1, 0}, 0, b2ContactFeature::e_face},
        {"under the face", &lone, {0.3f, -0.4f}, 1, b2Manifold::e_faceA, {-1, 0}, 0, b2ContactFeature::e_face},
        {"past vertex 1", &lone, {-1.2f, 0.2f}, 1, b2Manifold::e_circles, {-1, 0}, 0, b2ContactFeature::e_vertex},
        {"past vertex 2", &lone, {1.2f, -0.2f}, 1, b2Manifold::e_circles, {1, 0}, 1, b2ContactFeature::e_vertex},
        {"out of reach", &lone, {0.0f, 0.52f}, 0, b2Manifold::e_circles, {}, 0, 0},
        // Beyond the shared vertex, over the second segment: the first
        // segment leaves it to the second, which has a face contact.
        {"first segment, beyond the shared vertex", &first, {0.2f, 0.45f}, 0, b2Manifold::e_circles, {}, 0, 0},
        {"second segment, over its face", &second, {0.2f, 0.45f}, 1, b2Manifold::e_faceA, {0, 0}, 0,
         b2ContactFeature::e_face},
        {"second segment, before the shared vertex", &second, {-0.2f, 0.45f}, 0, b2Manifold::e_circles, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2Manifold manifold;
        const b2Transform xfB = MakeTransform(c.centre.x, c.centre.y);
        b2CollideEdgeAndCircle(&manifold, c.edge, MakeTransform(0, 0), &ball, xfB);
        ASSERT_EQ(c.pointCount, manifold.pointCount);
        if (c.pointCount == 0)
            continue;
        EXPECT_EQ(c.type, manifold.type);
        ExpectNear(c.localPoint, manifold.localPoint);
        EXPECT_EQ(c.indexA, manifold.points[0].id.cf.indexA);
        EXPECT_EQ(c.typeA, manifold.points[0].id.cf.typeA);
        EXPECT_EQ(0, manifold.points[0].id.cf.indexB);
        EXPECT_EQ(b2ContactFeature::e_vertex, manifold.points[0].id.cf.typeB);

        // The world normal points from the edge to the circle's centre.
        const b2WorldManifold world = ToWorld(manifold, MakeTransform(0, 0), c.edge->m_radius, xfB, 0.5f);
        // Clamping x is enough to find the closest point because every edge here lies on y = 0
        // with its first vertex on the left.
        b2Vec2 closest(std::clamp(c.centre.x, c.edge->m_vertex1.x, c.edge->m_vertex2.x), 0.0f);
        b2Vec2 towardCentre = c.centre - closest;
        towardCentre.Normalize();
        ExpectNear(towardCentre, world.normal);
        // After Normalize the first length is 1, so the product is simply the distance. Past
        // vertex 1 the offset is (-0.2, 0.2), giving 0.283 - 0.5 - 0.01 = -0.227.
        EXPECT_NEAR(towardCentre.Length() * (c.centre - closest).Length() - 0.5f - c.edge->m_radius,
                    world.separations[0], 1e-5f);
    }
}

TEST_F(ManifoldTest, ABoxAcrossTheSharedVertexOfCollinearSegmentsGetsTheirNormalFromBoth)
{
    b2ChainShape chain;
    const b2Vec2 points[] = {{-4, 0}, {-2, 0}, {0, 0}, {2, 0}, {4, 0}};
    chain.CreateChain(points, 5);
    b2EdgeShape left, right;
    // Segments 1 and 2 are the inner ones of four, so each has a neighbour at both ends.
    chain.GetChildEdge(&left, 1);
    chain.GetChildEdge(&right, 2);
    const b2PolygonShape box = MakeBox(0.5f, 0.5f);

    // Resting 0.005 deep: centred on the shared vertex, with its side face on
    // it from either side, slightly turned.
    const b2Transform placements[] = {MakeTransform(0.0f, 0.495f), MakeTransform(0.5f, 0.495f),
                                      MakeTransform(-0.5f, 0.495f), MakeTransform(0.499f, 0.49f, 0.01f),
                                      MakeTransform(-0.499f, 0.49f, -0.01f)};
    for (const b2Transform& xf : placements)
    {
        SCOPED_TRACE(xf.p.x);
        // Counted over both segments: either one may give no point for a placement, as long as the
        // box is carried by at least two in total.
        int contacts = 0;
        for (const b2EdgeShape* edge : {&left, &right})
        {
            b2Manifold manifold;
            b2CollideEdgeAndPolygon(&manifold, edge, MakeTransform(0, 0), &box, xf);
            // Runs on an empty manifold too; the result is then not read, as the loop below does
            // not start.
            const b2WorldManifold world = ToWorld(manifold, MakeTransform(0, 0), edge->m_radius, xf, box.m_radius);
            for (int i = 0; i < manifold.pointCount; ++i)
            {
                ExpectNear(b2Vec2(0, 1), world.normal, 1e-4f);
                EXPECT_LT(world.separations[i], 0.0f);
                ++contacts;
            }
        }
        EXPECT_GE(contacts, 2);
    }

    // Without the ghost vertices the right segment alone would push the box
    // standing left of the shared vertex sideways, by its side face.
    b2EdgeShape lone;
    lone.Set(right.m_vertex1, right.m_vertex2);
    b2Manifold manifold;
    const b2Transform leftOfVertex = MakeTransform(-0.5f, 0.495f);
    b2CollideEdgeAndPolygon(&manifold, &lone, MakeTransform(0, 0), &box, leftOfVertex);
    ASSERT_GT(manifold.pointCount, 0);
    const b2WorldManifold world = ToWorld(manifold, MakeTransform(0, 0), lone.m_radius, leftOfVertex, box.m_radius);
    // The box's right side stands at x = 0, exactly at the edge's end, so that axis has separation
    // 0, while the edge's normal has -0.005. The larger one wins and the normal points left.
    EXPECT_NEAR(-1.0f, world.normal.x, 1e-4f);
}

TEST_F(ManifoldTest, EdgeAndPolygonTable)
{
    b2EdgeShape lone;
    lone.Set(b2Vec2(-2, 0), b2Vec2(2, 0));
    const b2PolygonShape box = MakeBox(0.5f, 0.5f);
    // Both skins together, the edge's and the box's: 0.02.
    const float radius = 2.0f * b2PolygonRadius;

    struct Case
    {
        const char* name;
        b2Transform xf;
        int pointCount;
        b2Manifold::Type type;
        b2Vec2 worldNormal;
        float separation; // of point 0
    };
    // A gap of 0.021 is just past the skins. The diamond's half diagonal is sqrt(0.5), so its
    // lowest corner ends up 0.01 below the edge. Against the end, the box's left side is at 2.49 -
    // 0.5 = 1.99, overlapping the end at x = 2 by 0.01, whereas along the edge's normal the box is
    // 0.2 deep; the smaller overlap picks the box's face.
    const Case cases[] = {
        {"resting on the front", MakeTransform(0.0f, 0.49f), 2, b2Manifold::e_faceA, {0, 1}, -0.01f - radius},
        {"under the back", MakeTransform(0.5f, -0.49f), 2, b2Manifold::e_faceA, {0, -1}, -0.01f - radius},
        {"just above the skins", MakeTransform(0.0f, 0.5f + radius + 0.001f), 0, b2Manifold::e_faceA, {}, 0},
        // A diamond dipping a corner onto the middle of the edge.
        {"a corner on the face", MakeTransform(0.0f, std::sqrt(0.5f) - 0.01f, 0.25f * b2_pi), 1,
         b2Manifold::e_faceA, {0, 1}, -0.01f - radius},
        // The box's side face against the edge's end: the polygon's axis,
        // one point (the far end of the edge is well behind the face).
        {"against the end", MakeTransform(2.49f, 0.3f), 1, b2Manifold::e_faceB, {1, 0}, -0.01f - radius},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2Manifold manifold;
        b2CollideEdgeAndPolygon(&manifold, &lone, MakeTransform(0, 0), &box, c.xf);
        ASSERT_EQ(c.pointCount, manifold.pointCount);
        if (c.pointCount == 0)
            continue;
        EXPECT_EQ(c.type, manifold.type);
        const b2WorldManifold world = ToWorld(manifold, MakeTransform(0, 0), lone.m_radius, c.xf, box.m_radius);
        ExpectNear(c.worldNormal, world.normal);
        // The smallest separation is compared, so the result does not depend on the order of the
        // points.
        float deepest = world.separations[0];
        for (int i = 1; i < manifold.pointCount; ++i)
            deepest = std::min(deepest, world.separations[i]);
        EXPECT_NEAR(c.separation, deepest, 1e-4f);
    }
}
} // namespace
