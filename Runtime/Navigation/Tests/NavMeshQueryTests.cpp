// Queries on test-built meshes: A* and the straight path on a U-shaped
// corridor, rays, slides, the local neighbourhood and wall segments.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Navigation/Runtime/NavMeshQuery.h"
#include "Runtime/Navigation/Tests/UCorridorFixture.h"

namespace
{
// Runs queries against a mesh of two-unit squares: P2, P1 and P0 lead down the left side, P3
// crosses the bottom, P4, P5 and P6 lead up the right side, and P7 is an island. A sliced search
// keeps its state in the query between begin, continue, finish and copy, while findPath does the
// whole in one call; rays, slides and neighbourhood walks start from a polygon the caller names.
// For paths, straight paths and slides, a result that fills its buffer exactly is reported as too
// small, so tests that expect plain success leave a spare slot.
TEST_F(UCorridor, PathAndCornersRoundTheU)
{
    std::vector<dtPolygonRef> path;
    ASSERT_EQ(Find(2, 6, start, goal, path), NAV_SUCCESS);
    EXPECT_EQ(path, Path({2, 1, 0, 3, 4, 5, 6}));

    float points[8 * 3];
    uint8_t flags[8];
    dtPolygonRef refs[8];
    int count = 0;
    ASSERT_EQ(query.buildStraightPath(start, goal, path.data(), int(path.size()), points, flags, refs, count, 8),
              NAV_SUCCESS);
    ASSERT_EQ(count, 4);
    // The two middle points are the inner corners of the U, where the shortest line bends; the
    // portals in between add no points.
    const float expected[4][3] = {{1, 0, 5}, {2, 0, 2}, {4, 0, 2}, {5, 0, 5}};
    const uint8_t expectedFlags[4] = {kNavStraightPathStart, 0, 0, kNavStraightPathEnd};
    for (int i = 0; i < 4; ++i)
    {
        for (int a = 0; a < 3; ++a)
            EXPECT_FLOAT_EQ(points[i * 3 + a], expected[i][a]) << "point " << i;
        EXPECT_EQ(flags[i], expectedFlags[i]) << "point " << i;
    }
    EXPECT_EQ(refs[0], P(2));
    // The end point has no polygon to enter after it, so its reference is 0.
    EXPECT_EQ(refs[3], 0u);

    // Exactly max points: the end is written and the buffer is still full.
    EXPECT_EQ(query.buildStraightPath(start, goal, path.data(), int(path.size()), points, flags, refs, count, 4),
              NAV_SUCCESS | NAV_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(query.buildStraightPath(start, goal, path.data(), int(path.size()), points, flags, refs, count, 3),
              NAV_SUCCESS | NAV_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 3);
    // With three slots the list is simply cut: the third point is still the corner at x = 4, and
    // the end is not forced into the last slot.
    EXPECT_FLOAT_EQ(points[6], 4.0f);
}

TEST_F(UCorridor, StartEqualToEndSucceedsAtOnce)
{
    // No search step is needed here: begin itself returns success instead of in progress, and the
    // path can be copied right away.
    EXPECT_EQ(query.beginPathSearch(P(3), P(3), goal, goal, filter), NAV_SUCCESS);
    dtPolygonRef path[4];
    int count = 0;
    EXPECT_EQ(query.copySearchPath(path, count, 4), NAV_SUCCESS);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(path[0], P(3));
    EXPECT_EQ(query.beginPathSearch(0, P(3), goal, goal, filter), NAV_FAILURE | NAV_INVALID_PARAM);
    dtQueryFilter none;
    none.includeFlags = 0;
    // The references are valid, but an empty include mask lets no polygon pass, so the result is a
    // failure without the invalid-parameter bit.
    EXPECT_EQ(query.beginPathSearch(P(1), P(3), goal, goal, none), NAV_FAILURE);
}

TEST_F(UCorridor, AnUnreachableGoalGivesThePolygonNearestToIt)
{
    const float island[3] = {7, 0, 7};
    std::vector<dtPolygonRef> path;
    // The goal polygon exists but has no link to the U. That is a success with the partial bit
    // set, so callers have to look at that bit to learn that the goal was not reached.
    EXPECT_EQ(Find(2, 7, start, island, path), NAV_SUCCESS | NAV_PARTIAL_RESULT);
    EXPECT_EQ(path, Path({2, 1, 0, 3, 4, 5, 6})) << "P6's corner is nearest to the island";
}

TEST_F(UCorridor, SlicedSearchSpendsItsBudgetAndGivesTheSamePath)
{
    ASSERT_EQ(query.beginPathSearch(P(2), P(6), start, goal, filter), NAV_IN_PROGRESS);
    int calls = 0;
    NavStatus status = NAV_IN_PROGRESS;
    while (NavStatusInProgress(status))
    {
        int done = 0;
        // The budget counts polygons popped in this call. Seven polygons at two a call make 2 + 2
        // + 2 + 1.
        status = query.continuePathSearch(2, &done);
        ++calls;
        // The call that ends the search may use less than its budget, here one of two, so the
        // count is checked just while the search goes on.
        if (NavStatusInProgress(status))
        {
            EXPECT_EQ(done, 2) << "call " << calls;
        }
    }
    EXPECT_EQ(status, NAV_SUCCESS);
    EXPECT_EQ(calls, 4) << "seven polygons popped, two a call";
    int length = 0;
    // Finishing gives the length of the path, which lets a caller size its buffer before the copy.
    EXPECT_EQ(query.finishPathSearch(length), NAV_SUCCESS);
    EXPECT_EQ(length, 7);
    // The node of P1 was entered through the portal z = 4, x 0..2: the start
    // projects to x = 1, inside.
    EXPECT_FLOAT_EQ(query.mainPool().lookupNode(P(1))->position[0], 1.0f);
    std::vector<dtPolygonRef> path(8);
    int count = 0;
    EXPECT_EQ(query.copySearchPath(path.data(), count, 8), NAV_SUCCESS);
    path.resize(size_t(count));
    EXPECT_EQ(path, Path({2, 1, 0, 3, 4, 5, 6}));
    EXPECT_EQ(query.continuePathSearch(5, nullptr), NAV_FAILURE) << "the copy ended the search";
}

TEST_F(UCorridor, NodePositionsStayInsideTheirPortal)
{
    // Starting against the left wall, the entry into P1 projects onto the
    // portal's end at x = 0 and is pulled in to 5 % of it.
    const float wallStart[3] = {0.0f, 0, 5};
    ASSERT_EQ(query.beginPathSearch(P(2), P(6), wallStart, goal, filter), NAV_IN_PROGRESS);
    // A budget of 100 covers the seven polygons in a single call. The status is not needed, as the
    // test looks at the node left in the pool.
    query.continuePathSearch(100, nullptr);
    const dtSearchNode* entered = query.mainPool().lookupNode(P(1));
    ASSERT_NE(entered, nullptr);
    // The portal is 2 wide, and 5 % of that is 0.1.
    EXPECT_FLOAT_EQ(entered->position[0], 0.1f);
    EXPECT_FLOAT_EQ(entered->position[2], 4.0f);
}

TEST_F(UCorridor, AFullNodePoolReportsOutOfNodes)
{
    dtNavMeshQuery small;
    // Three nodes are fewer than the seven the path needs, so the search runs dry on the way down
    // the left side.
    ASSERT_EQ(small.initialize(&mesh, 3), NAV_SUCCESS);
    std::vector<dtPolygonRef> path(8);
    int count = 0;
    const NavStatus status = small.findPath(P(2), P(6), start, goal, filter, path.data(), count, 8);
    EXPECT_EQ(status, NAV_SUCCESS | NAV_PARTIAL_RESULT | NAV_OUT_OF_NODES);
    // P2, P1 and P0 fit; none of them comes nearer to the goal than P2.
    ASSERT_EQ(count, 1);
    // The start is 4 from the goal. The entry into P1 at (1, 0, 4) is about 4.12 away and the one
    // into P0 at (1, 0, 2) is 5 away, so the best node is still the start and the partial path
    // holds nothing else.
    EXPECT_EQ(path[0], P(2));
    // A path buffer shorter than the path.
    const NavStatus cut = query.findPath(P(2), P(6), start, goal, filter, path.data(), count, 5);
    EXPECT_EQ(cut, NAV_SUCCESS | NAV_BUFFER_TOO_SMALL);
    // A short buffer gets the first polygons of the path, and the count never exceeds the size
    // passed in.
    EXPECT_EQ(count, 5);
    // A buffer the seven-polygon path fills exactly is reported as full too.
    EXPECT_EQ(query.findPath(P(2), P(6), start, goal, filter, path.data(), count, 7),
              NAV_SUCCESS | NAV_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 7);
}

TEST_F(UCorridor, AreaCostsAndIncludeMasks)
{
    dtQueryFilter costly;
    costly.areaCost[0] = 2.0f;
    EXPECT_FLOAT_EQ(query.areaCostOf(costly, P(0)), 2.0f);
    dtRaycastHit hit;
    // The ray runs 4 units along the bottom through P0, P3 and P4.
    const float a[3] = {1, 0, 1}, b[3] = {5, 0, 1};
    dtPolygonRef path[4];
    int count = 0;
    ASSERT_EQ(query.castRay(P(0), a, b, filter, hit, path, &count, 4), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(hit.t, 1.0f);
    // The cost is the length in each polygon times the cost of its area: 4 x 1 here, and 4 x 2
    // with the costly filter below.
    EXPECT_FLOAT_EQ(hit.pathCost, 4.0f);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(path[1], P(3));
    ASSERT_EQ(query.castRay(P(0), a, b, costly, hit, path, &count, 4), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(hit.pathCost, 8.0f);

    dtQueryFilter none;
    none.includeFlags = 2;  // the mesh's polygons carry flag 1
    // Starts at a value that is no result, to show that the query overwrites it with 0 when
    // nothing passes the filter. Finding nothing is still a success, so callers must test the
    // reference and not just the status.
    dtPolygonRef nearest = 123;
    const float center[3] = {1, 0, 1}, extents[3] = {1, 1, 1};
    EXPECT_EQ(query.findNearestPoly(center, extents, none, &nearest, nullptr), NAV_SUCCESS);
    EXPECT_EQ(nearest, 0u);
    EXPECT_EQ(query.findNearestPoly(center, extents, filter, &nearest, nullptr), NAV_SUCCESS);
    EXPECT_EQ(nearest, P(0));
}

TEST_F(UCorridor, RaysStopAtWallsWithTheirNormal)
{
    dtRaycastHit hit;
    dtPolygonRef path[8];
    int count = 0;
    const float inside[3] = {0.5f, 0, 0.5f}, alsoInside[3] = {1.5f, 0, 1.5f};
    ASSERT_EQ(query.castRay(P(0), inside, alsoInside, filter, hit, path, &count, 8), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(hit.t, 1.0f);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(hit.lastPolygon, P(0));
    // When the ray ends inside a polygon, the next polygon equals the last one; 0 is left for a
    // ray that met a wall.
    EXPECT_EQ(hit.nextPolygon, P(0));

    // Across the inside of the U: P2's side x = 2 is a wall.
    ASSERT_EQ(query.castRay(P(2), start, goal, filter, hit, path, &count, 8), NAV_SUCCESS);
    // The ray goes from x = 1 to x = 5 and meets the wall at x = 2, so t = 1 / 4.
    EXPECT_FLOAT_EQ(hit.t, 0.25f);
    // The normal has two components, x and z, and points back to the side the ray came from.
    EXPECT_FLOAT_EQ(hit.hitNormal[0], -1.0f);
    EXPECT_FLOAT_EQ(hit.hitNormal[1], 0.0f);
    EXPECT_EQ(hit.lastPolygon, P(2));
    EXPECT_EQ(hit.nextPolygon, 0u);

    // Out over the bottom edge z = 0.
    const float below[3] = {1, 0, -2};
    ASSERT_EQ(query.castRay(P(0), alsoInside, below, filter, hit, path, &count, 8), NAV_SUCCESS);
    // The ray drops from z = 1.5 to z = -2, which is 3.5 in all, and reaches the edge after 1.5 of
    // that.
    EXPECT_NEAR(hit.t, 1.5f / 3.5f, 1e-6f);
    EXPECT_FLOAT_EQ(hit.hitNormal[0], 0.0f);
    EXPECT_FLOAT_EQ(hit.hitNormal[1], 1.0f);
}

TEST_F(UCorridor, SlidingStopsOnTheNearestWall)
{
    // The target lies 0.5 beyond the inner wall at z = 2. The slide keeps x = 3 and gives up the
    // part of z that leaves the surface.
    const float from[3] = {1, 0, 1}, into[3] = {3, 0, 2.5f};
    float result[3];
    dtPolygonRef visited[8];
    int count = 0;
    ASSERT_EQ(query.slideAlongSurface(P(0), from, into, filter, result, visited, count, 8), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(result[0], 3.0f);
    EXPECT_FLOAT_EQ(result[2], 2.0f) << "the bottom's inner wall";
    ASSERT_EQ(count, 2);
    // The visited list begins with the polygon the slide starts in, followed by those it crosses
    // into.
    EXPECT_EQ(visited[0], P(0));
    EXPECT_EQ(visited[1], P(3));

    const float within[3] = {3, 0, 1};
    ASSERT_EQ(query.slideAlongSurface(P(0), from, within, filter, result, visited, count, 8), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(result[0], 3.0f);
    EXPECT_FLOAT_EQ(result[2], 1.0f);
    EXPECT_EQ(count, 2);
    // The same slide with a single slot keeps the first polygon and flags the rest as lost.
    ASSERT_EQ(query.slideAlongSurface(P(0), from, within, filter, result, visited, count, 1),
              NAV_SUCCESS | NAV_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(visited[0], P(0));
    // Two visited polygons in a buffer of two fill it.
    ASSERT_EQ(query.slideAlongSurface(P(0), from, within, filter, result, visited, count, 2),
              NAV_SUCCESS | NAV_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 2);
}

TEST_F(UCorridor, PointsAndHeightsOnPolygons)
{
    float out[3];
    // One unit to the left of P0 and 3 above it, so both the sideways clamp and the height show in
    // the result.
    const float outside[3] = {-1, 3, 1};
    ASSERT_EQ(query.nearestPointOnPolygon(P(0), outside, out), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    ASSERT_EQ(query.nearestPointOnPolygonBoundary(P(0), outside, out), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(out[1], 0.0f) << "the edge's own height";
    const float above[3] = {1, 3, 1};
    // The boundary variant decides in the xz plane. A position over the polygon comes back with
    // its own height of 3, so it is no substitute for polygonHeight, which gives 0 for the same
    // position.
    ASSERT_EQ(query.nearestPointOnPolygonBoundary(P(0), above, out), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(out[1], 3.0f) << "inside: the position itself";
    float h = 0;
    EXPECT_EQ(query.polygonHeight(P(0), above, h), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(h, 0.0f);
    EXPECT_EQ(query.polygonHeight(0, above, h), NAV_FAILURE | NAV_INVALID_PARAM);
    // A reference that names no polygon of the mesh is refused in the same way as the null
    // reference.
    EXPECT_EQ(query.nearestPointOnPolygon(P(9), above, out), NAV_FAILURE | NAV_INVALID_PARAM);
}

TEST_F(UCorridor, WallSegmentsAndTheLocalNeighbourhood)
{
    // Six floats a segment: two end points of three coordinates.
    float segments[8 * 6];
    dtPolygonRef refs[8];
    int count = 0;
    // P3: left P0, right P4, the inside of the U above, the cell's bottom.
    ASSERT_EQ(query.collectWallSegments(P(3), filter, segments, nullptr, count, 8), NAV_SUCCESS);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(query.collectWallSegments(P(3), filter, segments, refs, count, 8), NAV_SUCCESS);
    ASSERT_EQ(count, 4);
    int portals = 0;
    for (int i = 0; i < count; ++i)
        portals += refs[i] != 0;
    EXPECT_EQ(portals, 2);
    ASSERT_EQ(query.collectWallSegments(P(3), filter, segments, refs, count, 1), NAV_SUCCESS | NAV_BUFFER_TOO_SMALL);

    dtPolygonRef found[16], parents[16];
    const float center[3] = {3, 0, 1};
    ASSERT_EQ(query.collectNeighbourPolygons(P(3), center, filter, found, parents, count, 16, 0.5f), NAV_SUCCESS);
    EXPECT_EQ(count, 1) << "no portal within 0.5";
    ASSERT_EQ(query.collectNeighbourPolygons(P(3), center, filter, found, parents, count, 16, 1.2f), NAV_SUCCESS);
    ASSERT_EQ(count, 3) << "P0 and P4, whose portals lie 1 away";
    EXPECT_EQ(found[0], P(3));
    // The start polygon comes first and has no parent; for the others, parents tells through which
    // polygon the walk reached them.
    EXPECT_EQ(parents[0], 0u);
    EXPECT_EQ(parents[1], P(3));
    EXPECT_EQ(parents[2], P(3));
    // The portal from P0 to P1 comes as near as (2, 0, 2), about 1.41 from the centre. The next
    // one, at z = 4, is about 3.16 away, so P2 and P6 stay out at a radius of 2.5.
    ASSERT_EQ(query.collectNeighbourPolygons(P(3), center, filter, found, parents, count, 16, 2.5f), NAV_SUCCESS);
    EXPECT_EQ(count, 5) << "P1 and P5 through P0 and P4";
    EXPECT_EQ(query.collectNeighbourPolygons(P(3), center, filter, found, parents, count, 2, 2.5f),
              NAV_SUCCESS | NAV_BUFFER_TOO_SMALL);
    EXPECT_EQ(count, 2);
}

// Off-mesh links in paths: one link across the inside of the U.
TEST_F(UCorridor, OffMeshLinksArePortalsFromTheirStartOnly)
{
    // The rest is zeroed, which puts both ends at height 0 before the x and z values are filled
    // in.
    dtOffMeshLinkParams params = {};
    params.start[0] = 1.5f;
    params.start[2] = 5;
    params.end[0] = 4.5f;
    params.end[2] = 5;
    params.radius = 0.5f;
    params.costOverride = -1;
    // The same flag the corridor's polygons carry, so the filter that admits them admits the link
    // as well.
    params.flags = 1;
    const dtPolygonRef link = mesh.addOffMeshLink(params);
    ASSERT_NE(link, 0u);
    float a[3], b[3];
    // The portal into the link is its start point, and the portal out of it is its end point.
    EXPECT_EQ(query.edgeBetween(P(2), link, a, b), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(a[0], 1.5f);
    EXPECT_EQ(query.edgeBetween(link, P(6), a, b), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(a[0], 4.5f);
    EXPECT_EQ(query.edgeBetween(P(6), link, a, b), NAV_FAILURE) << "one way";

    std::vector<dtPolygonRef> path;
    ASSERT_EQ(Find(2, 6, start, goal, path), NAV_SUCCESS);
    // Across the link the way is 4 long, against about 8.3 round the two inner corners, so the
    // search prefers it.
    ASSERT_EQ(path, (std::vector<dtPolygonRef>{P(2), link, P(6)}));
    float points[8 * 3];
    uint8_t flags[8];
    dtPolygonRef refs[8];
    int count = 0;
    ASSERT_EQ(query.buildStraightPath(start, goal, path.data(), 3, points, flags, refs, count, 8), NAV_SUCCESS);
    ASSERT_EQ(count, 4);
    // The link adds two points, its start and its end. The start carries the link flag and
    // reference, which tells a follower where to leave the surface.
    EXPECT_EQ(flags[1], kNavStraightPathOffMeshLink);
    EXPECT_EQ(refs[1], link);
    EXPECT_FLOAT_EQ(points[3], 1.5f);
    EXPECT_FLOAT_EQ(points[6], 4.5f);
    EXPECT_EQ(flags[3], kNavStraightPathEnd);
    // Back the other way the link is not offered.
    ASSERT_EQ(Find(6, 2, goal, start, path), NAV_SUCCESS);
    EXPECT_EQ(path, Path({6, 5, 4, 3, 0, 1, 2}));
}
}  // namespace

// A strip of 60 slim polygons in one cell, each linked only to the next:
// the breadth-first walks pass through it one polygon at a time, so their
// queue never holds more than one node, however many they visit in all.
TEST_F(NavMeshTest, BreadthFirstWalksGoOnPastTheirQueueLength)
{
    constexpr int kStrip = 60;
    // A power of two, so i * width + width and (i + 1) * width are the same float and neighbouring
    // polygons share their edge exactly.
    const float width = 0.0625f;
    NavTileBuilder builder(0, 0, DefaultNavTileParams().tileSize);
    for (int i = 0; i < kStrip; ++i)
    {
        const float x0 = i * width, x1 = x0 + width;
        builder.addPolygon({NavTilePoint{x0, 0, 0}, NavTilePoint{x0, 0, 1}, NavTilePoint{x1, 0, 1}, NavTilePoint{x1, 0, 0}});
    }
    const dtPolygonRef tile = Insert(builder.build());
    dtNavMeshQuery query;
    ASSERT_EQ(query.initialize(&mesh, 0), NAV_SUCCESS);
    const dtQueryFilter filter;

    dtPolygonRef found[64];
    int count = 0;
    // Lies within the first polygon, which ends at 0.0625. The radius of 100 takes in the whole
    // strip of 3.75.
    const float center[3] = {0.03f, 0, 0.5f};
    ASSERT_EQ(query.collectNeighbourPolygons(tile, center, filter, found, nullptr, count, 64, 100.0f), NAV_SUCCESS);
    ASSERT_EQ(count, kStrip);
    for (int i = 0; i < kStrip; ++i)
        EXPECT_EQ(found[i], tile | dtPolygonRef(i));

    // The target is at 3.72, inside the last polygon, which begins at 3.6875.
    const float from[3] = {0.03f, 0, 0.5f}, to[3] = {kStrip * width - 0.03f, 0, 0.5f};
    float result[3];
    dtPolygonRef visited[64];
    ASSERT_EQ(query.slideAlongSurface(tile, from, to, filter, result, visited, count, 64), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(result[0], to[0]) << "the slide reaches the far end of the strip";
    ASSERT_EQ(count, kStrip);
    EXPECT_EQ(visited[kStrip - 1], tile | dtPolygonRef(kStrip - 1));
}
