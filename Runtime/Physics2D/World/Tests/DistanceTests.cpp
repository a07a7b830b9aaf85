/*
 * Checks closest-point, overlap and time-of-impact queries against values worked out by hand. The
 * Distance helper runs each query with an empty cache, so its results do not depend on earlier
 * calls; only the warm-start test keeps a cache between queries. The time-of-impact test feeds
 * each reported touching time back through Distance, so the two algorithms check each other.
 */
#include <gtest/gtest.h>

#include "Runtime/Physics2D/World/ChainShape.h"
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/Distance.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/Tests/WorldTestSupport.h"
#include "Runtime/Physics2D/World/TimeOfImpact.h"

namespace
{
using physics2d_test::MakeBox;
using physics2d_test::MakeCircle;
using physics2d_test::MakeTransform;
using physics2d_test::WorldTest;

class DistanceTest : public WorldTest
{
};

b2DistanceOutput Distance(const b2Shape& a, const b2Transform& xfA, const b2Shape& b, const b2Transform& xfB,
                          bool useRadii, int childA = 0, int childB = 0)
{
    b2DistanceInput input;
    input.proxyA.Set(&a, childA);
    input.proxyB.Set(&b, childB);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = useRadii;
    b2SimplexCache cache;
    // A count of zero tells the query that there is no earlier simplex to start from, so the
    // cache's other fields need no values.
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output;
}

TEST_F(DistanceTest, DistanceTable)
{
    const b2CircleShape unit = MakeCircle(1.0f);
    const b2PolygonShape box = MakeBox(1.0f, 1.0f);
    b2EdgeShape edge;
    edge.Set(b2Vec2(-2.0f, 0.0f), b2Vec2(2.0f, 0.0f));
    b2ChainShape chain;
    // Three points make two segments; child 1 is the upright one from (0, 0) to (0, 2).
    const b2Vec2 chainPoints[] = {{-2.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 2.0f}};
    chain.CreateChain(chainPoints, 3);
    const float skin = b2PolygonRadius;

    struct Case
    {
        const char* name;
        const b2Shape* a;
        b2Transform xfA;
        int childA;
        const b2Shape* b;
        b2Transform xfB;
        bool useRadii;
        float distance;
        b2Vec2 pointA, pointB;
    };
    // With radii, distances and points refer to the rounded surfaces; without them, to the bare
    // cores, which for a circle is its centre. In the corner row (1, 1) and (4, 2) differ by (3,
    // 1), hence sqrt(10). In the face row a box turned by 45 degrees reaches sqrt(2) from its
    // centre, so its nearest corner is at x = 4 - sqrt(2).
    const Case cases[] = {
        {"unit circles 3 apart", &unit, MakeTransform(0, 0), 0, &unit, MakeTransform(3, 0), true, 1.0f, {1, 0},
         {2, 0}},
        {"unit circles 3 apart, no radii", &unit, MakeTransform(0, 0), 0, &unit, MakeTransform(3, 0), false, 3.0f,
         {0, 0}, {3, 0}},
        {"box corners", &box, MakeTransform(0, 0), 0, &box, MakeTransform(5, 3), false, std::sqrt(10.0f), {1, 1},
         {4, 2}},
        {"box face to corner", &box, MakeTransform(0, 0), 0, &box, MakeTransform(4, 0, 0.25f * b2_pi), false,
         3.0f - std::sqrt(2.0f), {1, 0}, {4 - std::sqrt(2.0f), 0}},
        {"circle over an edge", &edge, MakeTransform(0, 0), 0, &unit, MakeTransform(0.5f, 3), true,
         3.0f - 1.0f - skin, {0.5f, skin}, {0.5f, 2.0f}},
        {"circle beside a chain's second child", &chain, MakeTransform(0, 0), 1, &unit, MakeTransform(3, 1), true,
         2.0f - skin, {skin, 1}, {2, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const b2DistanceOutput output = Distance(*c.a, c.xfA, *c.b, c.xfB, c.useRadii, c.childA, 0);
        EXPECT_NEAR(c.distance, output.distance, 1e-5f);
        EXPECT_NEAR(c.pointA.x, output.pointA.x, 1e-5f);
        EXPECT_NEAR(c.pointA.y, output.pointA.y, 1e-5f);
        EXPECT_NEAR(c.pointB.x, output.pointB.x, 1e-5f);
        EXPECT_NEAR(c.pointB.y, output.pointB.y, 1e-5f);
    }
}

TEST_F(DistanceTest, OverlappingPolygonsAreAtDistanceZeroWithBothPointsAtOneMidpoint)
{
    const b2PolygonShape box = MakeBox(1.0f, 1.0f);
    const b2PolygonShape other = MakeBox(0.5f, 2.0f);
    // The tall box's left side crosses the first box near x = 0.7, well inside the face at x = 1.
    // Radii are on because that is the mode in which the query merges the two points into their
    // midpoint.
    const b2DistanceOutput withRadii = Distance(box, MakeTransform(0, 0), other, MakeTransform(1.2f, 0.3f, 0.2f), true);
    EXPECT_EQ(0.0f, withRadii.distance);
    EXPECT_EQ(withRadii.pointA, withRadii.pointB);
    EXPECT_TRUE(box.TestPoint(MakeTransform(0, 0), withRadii.pointA));
    EXPECT_TRUE(b2TestOverlap(&box, 0, &other, 0, MakeTransform(0, 0), MakeTransform(1.2f, 0.3f, 0.2f)));
}

TEST_F(DistanceTest, OverlapCountsTouchingSkins)
{
    const b2PolygonShape box = MakeBox(1.0f, 1.0f);
    const float skins = 2.0f * b2PolygonRadius;
    struct Case
    {
        float gap; // between the boxes' faces, without skins
        bool overlap;
    };
    // The third and fourth rows bracket the limit: cores exactly two skins apart still overlap,
    // 0.001 more and they do not.
    const Case cases[] = {{-0.5f, true}, {0.0f, true}, {skins, true}, {skins + 0.001f, false}, {1.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gap);
        // Both half widths are 1, so centres 2 + gap apart leave exactly the gap between the
        // faces.
        const b2Transform xfB = MakeTransform(2.0f + c.gap, 0.25f);
        EXPECT_EQ(c.overlap, b2TestOverlap(&box, 0, &box, 0, MakeTransform(0, 0), xfB));
        // A negative gap is a penetration depth, which the distance query does not report; it
        // gives zero there.
        if (c.gap > 0.0f)
        {
            EXPECT_NEAR(c.gap, Distance(box, MakeTransform(0, 0), box, xfB, false).distance, 1e-5f);
        }
    }
}

TEST_F(DistanceTest, TheCacheWarmStartsTheNextQuery)
{
    const b2PolygonShape box = MakeBox(1.0f, 1.0f);
    b2DistanceInput input;
    input.proxyA.Set(&box, 0);
    input.proxyB.Set(&box, 0);
    input.transformA = MakeTransform(0, 0);
    input.transformB = MakeTransform(4, 0.3f, 0.1f);
    input.useRadii = false;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput first;
    b2Distance(&first, &cache, &input);
    EXPECT_GT(cache.count, 0);

    // So small a move keeps the same closest features, so the simplex left in the cache by the
    // first query already fits.
    input.transformB = MakeTransform(4.01f, 0.3f, 0.1f);
    b2DistanceOutput second;
    b2Distance(&second, &cache, &input);
    EXPECT_LE(second.iterations, first.iterations);
    EXPECT_LT(second.iterations, 2);
    // A cold query on the same input shows that the quick warm-started answer is also the right
    // one.
    const b2DistanceOutput cold = Distance(box, input.transformA, box, input.transformB, false);
    EXPECT_NEAR(cold.distance, second.distance, 1e-6f);
}

b2Sweep Sweep(b2Vec2 from, b2Vec2 to, float angleFrom = 0.0f, float angleTo = 0.0f)
{
    b2Sweep sweep;
    // With the centre of mass at the body's origin, the sweep's centres are directly the positions
    // of the shape.
    sweep.localCenter.SetZero();
    sweep.c0 = from;
    sweep.c = to;
    sweep.a0 = angleFrom;
    sweep.a = angleTo;
    sweep.alpha0 = 0.0f;
    return sweep;
}

TEST_F(DistanceTest, TimeOfImpactTable)
{
    const b2PolygonShape box = MakeBox(0.5f, 0.5f);
    const b2PolygonShape bar = MakeBox(3.0f, 0.1f);
    const b2CircleShape ball = MakeCircle(0.25f);
    const float target = b2LinearSlop; // max(0.005, 2 skins - 0.015)
    const float tolerance = 0.25f * b2LinearSlop;

    struct Case
    {
        const char* name;
        const b2Shape* a;
        b2Sweep sweepA;
        const b2Shape* b;
        b2Sweep sweepB;
        float tMax;
        b2TOIOutput::State state;
        float t; // < 0: only checked to lie inside (0, tMax)
    };
    // In the first row the faces start at 0.5 and 5.5, so a gap of 5 shrinks to the target at
    // speed 10: t = (5 - 0.005) / 10 = 0.4995. Separated rows report tMax itself, which the 0.8
    // row makes visible. The ball's centre is 2.5 from the bar's pivot at about 53 degrees, so a
    // quarter turn must meet it; that time has no simple formula, hence -1.
    const Case cases[] = {
        {"a box moving 10 towards a box 5 away", &box, Sweep({0, 0}, {0, 0}), &box, Sweep({6, 0}, {-4, 0}), 1.0f,
         b2TOIOutput::e_touching, (5.0f - target) / 10.0f},
        {"overlapping at the start", &box, Sweep({0, 0}, {0, 0}), &box, Sweep({0.5f, 0}, {5, 0}), 1.0f,
         b2TOIOutput::e_overlapped, 0.0f},
        {"moving apart", &box, Sweep({0, 0}, {0, 0}), &box, Sweep({3, 0}, {8, 3}), 1.0f, b2TOIOutput::e_separated,
         1.0f},
        {"passing by", &box, Sweep({0, 0}, {0, 0}), &box, Sweep({-5, 3}, {5, 3}), 0.8f, b2TOIOutput::e_separated,
         0.8f},
        {"stopping short", &box, Sweep({0, 0}, {0, 0}), &box, Sweep({6, 0}, {2, 0}), 1.0f,
         b2TOIOutput::e_separated, 1.0f},
        {"a turning bar sweeps into a ball", &bar, Sweep({0, 0}, {0, 0}, 0.0f, 0.5f * b2_pi), &ball,
         Sweep({1.5f, 2.0f}, {1.5f, 2.0f}), 1.0f, b2TOIOutput::e_touching, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        b2TOIInput input;
        input.proxyA.Set(c.a, 0);
        input.proxyB.Set(c.b, 0);
        input.sweepA = c.sweepA;
        input.sweepB = c.sweepB;
        input.tMax = c.tMax;
        b2TOIOutput output;
        b2TimeOfImpact(&output, &input);
        // The checks below depend on the state, so a wrong one ends the test here.
        ASSERT_EQ(c.state, output.state);
        if (c.t >= 0.0f)
            EXPECT_NEAR(c.t, output.t, 2e-4f);
        else
            EXPECT_TRUE(0.0f < output.t && output.t < c.tMax) << output.t;

        if (c.state == b2TOIOutput::e_touching)
        {
            // At the reported time the shapes are at the target distance.
            b2Transform xfA, xfB;
            c.sweepA.GetTransform(&xfA, output.t);
            c.sweepB.GetTransform(&xfB, output.t);
            const float distance = Distance(*c.a, xfA, *c.b, xfB, false).distance;
            // Two boxes give 0.02 - 0.015 = 0.005, the bar and ball 0.01 + 0.25 - 0.015 = 0.245.
            // The target lies between the cores, which is why the distance above leaves out the
            // radii.
            const float shapeTarget = std::max(b2LinearSlop, c.a->m_radius + c.b->m_radius - 3.0f * b2LinearSlop);
            EXPECT_NEAR(shapeTarget, distance, tolerance);
        }
    }
}
} // namespace
