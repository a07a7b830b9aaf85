// The tiled mesh: insertion keys, salted references, border links between
// tiles, off-mesh links and their attachment, polygon collection, byte order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Tests/NavMeshTestSupport.h"

namespace
{
bool Contains(const std::vector<dtPolygonRef>& refs, dtPolygonRef ref)
{
    return std::find(refs.begin(), refs.end(), ref) != refs.end();
}

TEST_F(NavMeshTest, ATileKeyTakesOneTileAndSurfacesNeverConnect)
{
    const dtPolygonRef first = Insert(GridTile(0, 0));
    // Goes through Keep and a direct insertTile because the fixture's Insert expects success,
    // while this second tile for surface 1, cell (0, 0) must be refused.
    NavTileBlob& again = Keep(GridTile(0, 0));
    EXPECT_EQ(mesh.insertTile(again.data(), again.size, 0, 1, nullptr), NAV_FAILURE);
    EXPECT_EQ(mesh.tileCount(), 1);

    const dtPolygonRef other = Insert(GridTile(0, 0), 2);
    const dtPolygonRef neighbour = Insert(GridTile(1, 0), 1);
    EXPECT_EQ(mesh.tileCount(), 3);
    EXPECT_EQ(mesh.tileRefAt(1, 0, 0), first);
    EXPECT_EQ(mesh.tileRefAt(2, 0, 0), other);
    const dtMeshTile* atCell[4];
    ASSERT_EQ(mesh.tilesAt(0, 0, atCell, 4), 2);
    EXPECT_EQ(mesh.tileRefOf(atCell[0]), other) << "newest first";

    // A tile reference leaves its polygon index bits at 0, so or-ing in an index names a polygon:
    // `first | 0` is polygon 0 of that tile, `tile | 3` would be polygon 3.
    EXPECT_EQ(Targets(first | 0), std::vector<dtPolygonRef>{neighbour | 0});
    EXPECT_EQ(Targets(neighbour | 0), std::vector<dtPolygonRef>{first | 0});
    EXPECT_TRUE(Targets(other | 0).empty()) << "another surface at the same cell gets no links";
}

TEST_F(NavMeshTest, ErasingChangesTheSaltAndOldReferencesStopResolving)
{
    NavTileBlob& blob = Keep(GridTile(0, 0));
    dtPolygonRef first = 0;
    // Inserted with flags 0, so the mesh does not take the blob over and the same bytes can go in
    // again after each erase.
    ASSERT_EQ(mesh.insertTile(blob.data(), blob.size, 0, 1, &first), NAV_SUCCESS);
    unsigned char* data = nullptr;
    int size = 0;
    ASSERT_EQ(mesh.eraseTile(first, &data, &size), NAV_SUCCESS);
    EXPECT_EQ(data, blob.data()) << "the caller keeps a blob the mesh does not own";
    EXPECT_EQ(size, blob.size);
    EXPECT_EQ(mesh.tileCount(), 0);
    // The first erase already moved the slot's salt on, so the same reference is now stale and is
    // refused.
    EXPECT_EQ(mesh.eraseTile(first, nullptr, nullptr), NAV_FAILURE | NAV_INVALID_PARAM);

    dtPolygonRef second = 0;
    ASSERT_EQ(mesh.insertTile(blob.data(), blob.size, 0, 1, &second), NAV_SUCCESS);
    // The tile returns to the same slot. The salt is the only difference between the two
    // references, and it is what keeps an old one from naming the new tile.
    EXPECT_EQ(NavRefTileSlot(second), NavRefTileSlot(first));
    EXPECT_EQ(NavRefSalt(second), NavRefSalt(first) + 1);
    EXPECT_FALSE(mesh.isValidRef(first | 0));
    EXPECT_EQ(mesh.resolveRef(first | 0, nullptr, nullptr), NAV_FAILURE | NAV_INVALID_PARAM);
    EXPECT_TRUE(mesh.isValidRef(second | 0));

    // The salt runs through 16 bits and skips 0.
    dtPolygonRef ref = second;
    // Each round raises the salt by one until it reaches 0xFFFF. The erase and insert after the
    // loop make the next step, which has to land on 1 and not on 0.
    while (NavRefSalt(ref) != 0xFFFF)
    {
        ASSERT_EQ(mesh.eraseTile(ref, nullptr, nullptr), NAV_SUCCESS);
        ASSERT_EQ(mesh.insertTile(blob.data(), blob.size, 0, 1, &ref), NAV_SUCCESS);
    }
    ASSERT_EQ(mesh.eraseTile(ref, nullptr, nullptr), NAV_SUCCESS);
    ASSERT_EQ(mesh.insertTile(blob.data(), blob.size, 0, 1, &ref), NAV_SUCCESS);
    EXPECT_EQ(NavRefSalt(ref), 1u);
}

TEST_F(NavMeshTest, ReferencesResolveOnlyWhileTheyNameSomething)
{
    // A 2 x 2 grid has polygons 0 to 3, so index 4 is the first one out of range.
    const dtPolygonRef tile = Insert(GridTile(0, 0, 2));
    const dtMeshTile* outTile = nullptr;
    const dtPolygon* outPolygon = nullptr;
    // The null reference fails without the NAV_INVALID_PARAM bit, unlike a reference that names
    // something absent.
    EXPECT_EQ(mesh.resolveRef(0, &outTile, &outPolygon), NAV_FAILURE);
    EXPECT_EQ(mesh.resolveRef(tile | 4, &outTile, &outPolygon), NAV_FAILURE | NAV_INVALID_PARAM) << "4 polygons";
    EXPECT_EQ(mesh.resolveRef(NavTileRef(100, 1), &outTile, &outPolygon), NAV_FAILURE | NAV_INVALID_PARAM);
    EXPECT_EQ(mesh.resolveRef(NavTileRef(1, 1), &outTile, &outPolygon), NAV_FAILURE | NAV_INVALID_PARAM)
        << "a free slot";
    ASSERT_EQ(mesh.resolveRef(tile | 3, &outTile, &outPolygon), NAV_SUCCESS);
    EXPECT_EQ(outPolygon, &outTile->polygons[3]);
    // An off-mesh reference resolves with success and two null pointers, even though no such link
    // exists. Callers therefore have to test the pointers before use and ask isValidRef whether
    // the link is there.
    EXPECT_EQ(mesh.resolveRef(NavOffMeshLinkRef(0, 1), &outTile, &outPolygon), NAV_SUCCESS);
    EXPECT_EQ(outTile, nullptr);
    EXPECT_EQ(outPolygon, nullptr);
    EXPECT_FALSE(mesh.isValidRef(NavOffMeshLinkRef(0, 1))) << "no off-mesh link was added";
    // A reference that does not resolve reads as flags 0, the same answer as for a polygon whose
    // flags are all cleared.
    EXPECT_EQ(mesh.polygonFlags(tile | 9), 0u);
}

TEST(NavMeshCells, TileCoordinatesFloorFromTheWorldOrigin)
{
    dtNavMesh mesh;
    NavMeshParams params = DefaultNavTileParams(1.0f);
    ASSERT_EQ(mesh.initialize(params), NAV_SUCCESS);
    struct Case
    {
        float x, z;
        int cellX, cellY;
    };
    // With tiles of size 1, -0.5 has to floor to -1; a plain cast to int would give 0 and put two
    // cells' worth of positions into one. Values of 1e30 do not fit an int, where the cast is
    // undefined, so they are clamped to plus or minus 2^24.
    const Case cases[] = {{-0.5f, 0.5f, -1, 0}, {0.0f, -1.0f, 0, -1}, {2.99f, 3.0f, 2, 3}, {1e30f, -1e30f, 16777216, -16777216}};
    for (const Case& c : cases)
    {
        const float pos[] = {c.x, 0, c.z};
        int x, y;
        mesh.tileCoordinates(pos, x, y);
        EXPECT_EQ(x, c.cellX) << c.x;
        EXPECT_EQ(y, c.cellY) << c.z;
    }
    // NAN fails every ordered comparison, so a test for `tileSize <= 0` alone would let it pass.
    for (float bad : {0.0f, -1.0f, NAN})
    {
        params.tileSize = bad;
        EXPECT_EQ(dtNavMesh().initialize(params), NAV_FAILURE | NAV_INVALID_PARAM) << bad;
    }
}

TEST_F(NavMeshTest, BorderEdgesConnectWithinOneCellSizeOfHeight)
{
    struct Case
    {
        float nearHeight, farHeight;  // of the neighbour's border corners at z = 0 and z = 4
        bool connected;
    };
    // The left tile is flat at height 0, so the heights here are the gap itself. In the third case
    // both ends are 0.5 away, too far, but the edge passes through 0 at z = 2. In the fourth the
    // gap shrinks from 1.0 to 0.1, which is within 0.25 at the far end.
    const Case cases[] = {
        {0.2f, 0.2f, true},    // a step of 0.2 <= cellSize 0.25
        {0.3f, 0.3f, false},   // a step of 0.3
        {-0.5f, 0.5f, true},   // the edges cross
        {1.0f, 0.1f, true},    // meet within cellSize at one end
    };
    // Each case uses a surface of its own: the cells (0, 0) and (1, 0) can be filled again, and no
    // case links to the tiles of another.
    uint32_t surface = 1;
    for (const Case& c : cases)
    {
        const dtPolygonRef left = Insert(GridTile(0, 0), surface);
        NavTileBuilder builder(1, 0, 4.0f);
        // The first two points lie on x = 4, the border shared with the left tile; the other two
        // close the square at x = 8.
        builder.addPolygon({NavTilePoint{4, c.nearHeight, 0}, NavTilePoint{4, c.farHeight, 4}, NavTilePoint{8, 0, 4},
                            NavTilePoint{8, 0, 0}});
        const dtPolygonRef right = Insert(builder.build(), surface);
        EXPECT_EQ(Contains(Targets(left | 0), right | 0), c.connected) << c.nearHeight << " " << c.farHeight;
        EXPECT_EQ(Contains(Targets(right | 0), left | 0), c.connected) << c.nearHeight << " " << c.farHeight;
        ++surface;
    }
}

TEST_F(NavMeshTest, DetailVerticesOnTheBorderDecide)
{
    // The left tile's corners lie 1.0 above the right tile, a step no agent
    // climbs; detail vertices that bring its border down near both ends
    // make the two meet.
    for (bool withDetail : {false, true})
    {
        // A separate surface for each round keeps both pairs of tiles in the mesh without a key
        // clash or links between them.
        const uint32_t surface = withDetail ? 2 : 1;
        NavTileBuilder left(0, 0, 4.0f);
        const int square = left.addGrid(1, 1.0f);
        if (withDetail)
        {
            // The last two arguments are the position along the edge and the height there. The
            // corners stay at 1.0, so only the stretch between the detail vertices comes down to
            // the right tile's height 0.
            left.addEdgeDetail(square, 2, 0.1f, 0.0f);  // edge 2 is the +x side
            left.addEdgeDetail(square, 2, 0.9f, 0.0f);
        }
        const dtPolygonRef leftRef = Insert(left.build(), surface);
        const dtPolygonRef rightRef = Insert(GridTile(1, 0), surface);
        EXPECT_EQ(Contains(Targets(leftRef | 0), rightRef | 0), withDetail);
        EXPECT_EQ(Contains(Targets(rightRef | 0), leftRef | 0), withDetail);
    }
}

TEST_F(NavMeshTest, BorderLinksCoverTheirPartOfTheEdge)
{
    const dtPolygonRef left = Insert(GridTile(0, 0));
    // The right tile has two squares of size 2 along the border, so the left tile's single edge of
    // length 4 gets one link to each.
    const dtPolygonRef right = Insert(GridTile(1, 0, 2));
    std::set<std::pair<int, int>> ranges;
    for (const dtPolyLink* link = mesh.firstLinkOf(left | 0); link; link = mesh.nextLinkOf(link))
    {
        EXPECT_EQ(link->side, 0);
        EXPECT_EQ(link->edge, 2);
        EXPECT_EQ(NavRefTileSlot(link->ref), NavRefTileSlot(right));
        ranges.insert({link->bmin, link->bmax});
    }
    // The range is a part of the owner's edge scaled to 0..255. The middle is 0.5 * 255 = 127.5,
    // cut to 127, and both links use that value, so no gap opens between them.
    EXPECT_EQ(ranges, (std::set<std::pair<int, int>>{{0, 127}, {127, 255}}));
    // The point lies in the right tile's square from x = 4 to 6 and z = 0 to 2.
    const dtPolygonRef leftOfRight = PolygonAt(4.5f, 0, 1);
    ASSERT_NE(leftOfRight, 0u);
    ASSERT_EQ(Targets(leftOfRight).size(), 3u) << "two inner neighbours and the left tile";
    const dtPolyLink* link = mesh.firstLinkOf(leftOfRight);
    while (link && link->ref != (left | 0))
        link = mesh.nextLinkOf(link);
    ASSERT_NE(link, nullptr);
    // The same border seen from the other tile: links toward +x carry side 0, those toward -x side
    // 4.
    EXPECT_EQ(link->side, 4);
    EXPECT_EQ(link->bmin, 0);
    EXPECT_EQ(link->bmax, 255) << "the whole of its own edge";
}

TEST_F(NavMeshTest, PolygonGeometryListsNeighboursPerEdge)
{
    const dtPolygonRef tile = Insert(GridTile(0, 0, 2));
    Insert(GridTile(1, 0, 1));
    const dtPolygonRef lowerRight = PolygonAt(3, 0, 1);
    float verts[18];
    // Room for six edges with two neighbours each, matching the 2 passed below. The neighbours of
    // edge e start at e * 2, so edge 1 is read at index 2 and edge 3 at index 6.
    dtPolygonRef neighbours[6 * 2];
    ASSERT_EQ(mesh.polygonGeometry(lowerRight, verts, neighbours, 2), 4);
    EXPECT_FLOAT_EQ(verts[0], 2.0f);
    EXPECT_FLOAT_EQ(verts[2], 0.0f);
    // Edges: 0 x = 2 (the lower-left square), 1 z = 2 (upper-right), 2 x = 4
    // (the next tile), 3 z = 0 (wall).
    EXPECT_EQ(neighbours[0], PolygonAt(1, 0, 1));
    EXPECT_EQ(neighbours[2], PolygonAt(3, 0, 3));
    EXPECT_EQ(neighbours[4], PolygonAt(5, 0, 1));
    EXPECT_EQ(neighbours[6], 0u);
    // Each edge has at most one neighbour here, so the second entries must be written as 0; or-ing
    // the four is 0 only if each of them is.
    EXPECT_EQ(neighbours[1] | neighbours[3] | neighbours[5] | neighbours[7], 0u);
    EXPECT_EQ(NavRefTileSlot(neighbours[0]), NavRefTileSlot(tile));
    EXPECT_EQ(mesh.polygonGeometry(0, verts, neighbours, 2), 0);
}

TEST_F(NavMeshTest, BoundsTreeAndPlainScanAgree)
{
    class Collector : public dtQueryCallback
    {
    public:
        void visitPolygons(const dtMeshTile*, const dtPolygon* const*, const dtPolygonRef* refs, int count) override
        {
            ++batches;
            // Stores the polygon index and not the whole reference: the two tiles sit in different
            // slots, so their references differ while the indices can be compared.
            for (int i = 0; i < count; ++i)
                found.insert(NavRefIndex(refs[i]));
        }
        std::set<uint32_t> found;
        int batches = 0;
    };
    const dtPolygonRef plain = Insert(GridTile(0, 0, 8));
    const dtPolygonRef tree = Insert(GridTile(0, 0, 8, 0.0f, true), 2);
    struct Query
    {
        float center[3], extents[3];
        size_t expected;
    };
    // A tile of size 4 with 8 x 8 squares has squares of 0.5. The first box spans 1.05 to 1.45 and
    // stays inside one of them. The third spans x 3.6 to 4.2 and z -0.6 to 0.8: one column and two
    // rows remain inside the tile, so 2.
    const Query queries[] = {
        {{1.25f, 0, 1.25f}, {0.2f, 1, 0.2f}, 1},
        {{1.0f, 0, 1.0f}, {0.1f, 1, 0.1f}, 4},  // on a corner shared by four squares
        {{3.9f, 0, 0.1f}, {0.3f, 1, 0.7f}, 2},
        {{2, 0, 2}, {10, 1, 10}, 64},  // everything: two batches of 32
    };
    for (const Query& q : queries)
    {
        Collector a, b;
        mesh.collectPolygonsInTile(mesh.tileByRef(plain), q.center, q.extents, a);
        mesh.collectPolygonsInTile(mesh.tileByRef(tree), q.center, q.extents, b);
        EXPECT_EQ(a.found.size(), q.expected) << q.center[0];
        // The tree's quantised bounds are rounded outward: it may hand over
        // a few more polygons, never fewer.
        EXPECT_TRUE(std::includes(b.found.begin(), b.found.end(), a.found.begin(), a.found.end())) << q.center[0];
        // Nine is a square and the eight around it, which leaves room for the outward rounding but
        // still fails if the tree hands over far too much.
        EXPECT_LE(b.found.size(), 9u * q.expected) << q.center[0];
    }
    Collector all;
    const float center[] = {2, 0, 2}, extents[] = {10, 1, 10};
    mesh.collectPolygonsInTile(mesh.tileByRef(tree), center, extents, all);
    EXPECT_EQ(all.batches, 2);
}

TEST_F(NavMeshTest, NearestPolygonAcrossTiles)
{
    for (int y = 0; y < 3; ++y)
    {
        // Tiles with and without a bounds tree alternate like a chessboard, so a search across
        // tiles meets both kinds.
        for (int x = 0; x < 3; ++x)
            Insert(GridTile(x, y, 2, 0.0f, (x + y) % 2 == 0));
    }
    // With tiles of size 4, x = 6.5 falls in column 1 and z = 9.5 in row 2, the tile expected
    // below. The height 0.3 must come back as 0, on the polygon.
    const float center[] = {6.5f, 0.3f, 9.5f}, extents[] = {1, 1, 1};
    float nearest[3];
    const dtPolygonRef ref = mesh.findNearestPoly(center, extents, nearest);
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(mesh.tileByRef(ref), mesh.tileAt(1, 1, 2));
    EXPECT_FLOAT_EQ(nearest[0], 6.5f);
    EXPECT_FLOAT_EQ(nearest[1], 0.0f);
    EXPECT_FLOAT_EQ(nearest[2], 9.5f);
    const float outside[] = {-5, 0, -5};
    EXPECT_EQ(mesh.findNearestPoly(outside, extents, nearest), 0u);
    // The centre lies in cell -1, where there is no tile; the box reaches to x = 0.5, so the
    // search has to visit the cells it overlaps and not just the one under its centre.
    const float nearEdge[] = {-0.5f, 0, 1.0f};
    ASSERT_NE(mesh.findNearestPoly(nearEdge, extents, nearest), 0u);
    EXPECT_FLOAT_EQ(nearest[0], 0.0f) << "the closest point of the border polygon";
}

// ---- off-mesh links ----

dtOffMeshLinkParams LinkParams(float sx, float sz, float ex, float ez, uint8_t direction, float y = 0.0f)
{
    dtOffMeshLinkParams params = {};
    params.start[0] = sx;
    params.start[1] = y;
    params.start[2] = sz;
    params.end[0] = ex;
    params.end[1] = y;
    params.end[2] = ez;
    params.radius = 0.5f;
    // Negative on purpose: the link test expects it to be stored as -1, whatever the negative
    // value was.
    params.costOverride = -5.0f;
    params.direction = direction;
    params.flags = 1;
    params.userId = 77;
    return params;
}

TEST_F(NavMeshTest, OneWayLinksLinkTheirStartPolygonOnly)
{
    dtOffMeshLinkParams params = LinkParams(1, 1, 3, 3, 0);
    // Neither end finds a polygon, so no link is made and 0 comes back. One connected end is
    // enough, as the test with a missing end tile shows.
    EXPECT_EQ(mesh.addOffMeshLink(params), 0u) << "no tile yet";
    Insert(GridTile(0, 0, 2));
    const int stamp = mesh.changeStamp();
    const dtPolygonRef oneWay = mesh.addOffMeshLink(params);
    ASSERT_NE(oneWay, 0u);
    EXPECT_TRUE(NavRefIsOffMeshLink(oneWay));
    EXPECT_EQ(mesh.changeStamp(), stamp + 1);
    const dtPolygonRef start = PolygonAt(1, 0, 1), end = PolygonAt(3, 0, 3);
    EXPECT_TRUE(Contains(Targets(start), oneWay));
    EXPECT_FALSE(Contains(Targets(end), oneWay));
    // The link itself holds links to both polygons even when it is one-way. The direction shows
    // only in the end polygon, which has no link to enter it by.
    EXPECT_EQ(Targets(oneWay), (std::vector<dtPolygonRef>{end, start}));
    const dtOffMeshLinkEntry* entry = mesh.offMeshLinkByRef(oneWay);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->ends[0].connected && entry->ends[1].connected);
    EXPECT_EQ(entry->costOverride, -1.0f);
    uint32_t userId = 0;
    EXPECT_EQ(mesh.offMeshLinkUserId(oneWay, userId), NAV_SUCCESS);
    EXPECT_EQ(userId, 77u);

    const dtPolygonRef twoWay = mesh.addOffMeshLink(LinkParams(1, 1, 3, 3, 1));
    EXPECT_TRUE(Contains(Targets(end), twoWay));
    float from[3], to[3];
    // The points are ordered by the polygon the agent comes from, so the same link gives (3, 1)
    // from its end and (1, 3) from its start. A polygon at neither end is an error.
    ASSERT_EQ(mesh.offMeshLinkEndPoints(end, twoWay, from, to), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(from[0], 3.0f) << "walked from the end back to the start";
    EXPECT_FLOAT_EQ(to[0], 1.0f);
    ASSERT_EQ(mesh.offMeshLinkEndPoints(start, twoWay, from, to), NAV_SUCCESS);
    EXPECT_FLOAT_EQ(from[0], 1.0f);
    EXPECT_EQ(mesh.offMeshLinkEndPoints(PolygonAt(1, 0, 3), twoWay, from, to), NAV_FAILURE);

    ASSERT_EQ(mesh.removeOffMeshLink(oneWay), NAV_SUCCESS);
    EXPECT_FALSE(mesh.isValidRef(oneWay));
    EXPECT_FALSE(Contains(Targets(start), oneWay));
    EXPECT_EQ(mesh.removeOffMeshLink(oneWay), NAV_FAILURE | NAV_INVALID_PARAM);
    EXPECT_EQ(mesh.setOffMeshLinkFlags(oneWay, 0), NAV_FAILURE | NAV_INVALID_PARAM);
    EXPECT_EQ(mesh.setOffMeshLinkCostOverride(twoWay, 3.0f), NAV_SUCCESS);
    EXPECT_EQ(mesh.offMeshLinkByRef(twoWay)->costOverride, 3.0f);
    EXPECT_EQ(mesh.setOffMeshLinkFlags(twoWay, 0), NAV_SUCCESS);
    EXPECT_EQ(mesh.polygonFlags(twoWay), 0u);

    params.area = 32;
    EXPECT_EQ(mesh.addOffMeshLink(params), 0u) << "areas index 32 costs";
}

TEST_F(NavMeshTest, LinkEndsOutsideTheTilesConnectWhenTheirTileArrives)
{
    Insert(GridTile(0, 0));
    // The start lies on the tile, but x = 6 is in the empty cell (1, 0). The link is still
    // created, with one end open and a single target.
    const dtPolygonRef link = mesh.addOffMeshLink(LinkParams(1, 1, 6, 1, 1));
    ASSERT_NE(link, 0u);
    EXPECT_TRUE(mesh.offMeshLinkByRef(link)->ends[0].connected);
    EXPECT_FALSE(mesh.offMeshLinkByRef(link)->ends[1].connected);
    EXPECT_EQ(Targets(link).size(), 1u);

    // Inserting a tile also looks for open link ends it can take. The link is two-way, so the new
    // polygon gets a link to it as well.
    const dtPolygonRef right = Insert(GridTile(1, 0));
    EXPECT_TRUE(mesh.offMeshLinkByRef(link)->ends[1].connected);
    EXPECT_TRUE(Contains(Targets(right | 0), link));
    EXPECT_FLOAT_EQ(mesh.offMeshLinkByRef(link)->ends[1].snapped[0], 6.0f);
}

TEST_F(NavMeshTest, ErasingATileDetachesTheLinksThatReachIt)
{
    const dtPolygonRef left = Insert(GridTile(0, 0));
    const dtPolygonRef right = Insert(GridTile(1, 0));
    // One-way: the end polygon has no link back. The second link's end lies
    // in cell (1, 0) but first connected to the left tile's border.
    const dtPolygonRef across = mesh.addOffMeshLink(LinkParams(1, 1, 6, 1, 0));
    // The right tile has to go before the second link is added. Its end at x = 4.3 then finds no
    // polygon in its own cell, and the radius of 0.5 reaches back 0.3 to the left tile's border at
    // x = 4.
    ASSERT_EQ(mesh.eraseTile(right, nullptr, nullptr), NAV_SUCCESS);
    const dtPolygonRef hanging = mesh.addOffMeshLink(LinkParams(1, 3, 4.3f, 3, 0));
    ASSERT_TRUE(mesh.offMeshLinkByRef(hanging)->ends[1].connected);
    EXPECT_EQ(Targets(across), std::vector<dtPolygonRef>{left | 0});
    EXPECT_FALSE(mesh.offMeshLinkByRef(across)->ends[1].connected);

    unsigned char* data;
    int size;
    // Erasing has to find links by the tile they are attached to: the second link's end lies in
    // cell (1, 0) but hangs on this tile in (0, 0).
    ASSERT_EQ(mesh.eraseTile(left, &data, &size), NAV_SUCCESS);
    for (dtPolygonRef link : {across, hanging})
    {
        EXPECT_TRUE(Targets(link).empty());
        EXPECT_FALSE(mesh.offMeshLinkByRef(link)->ends[0].connected);
        EXPECT_FALSE(mesh.offMeshLinkByRef(link)->ends[1].connected);
    }

    dtPolygonRef back = 0;
    // Uses the blob pointer handed out by the erase, which still points into the fixture's kept
    // blob.
    ASSERT_EQ(mesh.insertTile(data, size, 0, 1, &back), NAV_SUCCESS);
    EXPECT_TRUE(mesh.offMeshLinkByRef(hanging)->ends[1].connected) << "the end in the empty cell re-links";
    EXPECT_EQ(Targets(hanging).size(), 2u);
    EXPECT_TRUE(Contains(Targets(back | 0), hanging));
    const dtPolygonRef rightAgain = Insert(GridTile(1, 0));
    EXPECT_TRUE(mesh.offMeshLinkByRef(across)->ends[1].connected);
    EXPECT_EQ(Targets(across).size(), 2u);
    // Attaching an end again must respect the direction, or a one-way link would become two-way
    // after its tile was reloaded.
    EXPECT_FALSE(Contains(Targets(rightAgain | 0), across)) << "still one way";
}

TEST_F(NavMeshTest, ErasingATileKeepsAnotherSurfacesLinksAtTheSameCell)
{
    const dtPolygonRef upper = Insert(GridTile(0, 0, 1, 10.0f), 1);
    const dtPolygonRef lower = Insert(GridTile(0, 0, 1, 0.0f), 2);
    // The link lies at height 0, so both ends attach to the lower tile's only polygon and not to
    // the one 10 above. That polygon is therefore listed twice, and being two-way it lists the
    // link twice in return.
    const dtPolygonRef link = mesh.addOffMeshLink(LinkParams(1, 1, 3, 3, 1));
    ASSERT_EQ(Targets(link), (std::vector<dtPolygonRef>{lower | 0, lower | 0}));
    // The two tiles share a cell, so detaching by cell alone would cut the lower tile's links too.
    ASSERT_EQ(mesh.eraseTile(upper, nullptr, nullptr), NAV_SUCCESS);
    EXPECT_EQ(Targets(link).size(), 2u);
    EXPECT_TRUE(mesh.offMeshLinkByRef(link)->ends[0].connected && mesh.offMeshLinkByRef(link)->ends[1].connected);
    EXPECT_EQ(Targets(lower | 0), (std::vector<dtPolygonRef>{link, link}));
}

// ---- byte order ----

TEST(NavMeshByteOrder, SwappingTwiceRestoresTheBytes)
{
    NavTileBuilder builder(2, -3, 4.0f);
    const int square = builder.addGrid(2, 1.5f, 3);
    // Edge detail and the bounds tree are added so that the swap also has to handle those parts of
    // the blob.
    builder.addEdgeDetail(square, 1, 0.5f, 1.7f);
    builder.setBoundsTree(true);
    NavTileBlob blob = builder.build();
    const std::vector<uint32_t> original = blob.words;

    // The body is swapped first because its layout is read from the header, which must still be in
    // native order. On the way back the header therefore goes first.
    ASSERT_TRUE(dtNavMeshDataSwapEndian(blob.data(), blob.size));
    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data()));
    EXPECT_EQ(blob.words[0], 0x56414E44u);
    EXPECT_NE(blob.words, original);
    const std::vector<uint32_t> swapped = blob.words;
    EXPECT_FALSE(dtNavMeshDataSwapEndian(blob.data(), blob.size)) << "the body needs a native header";
    EXPECT_EQ(blob.words, swapped);

    ASSERT_TRUE(dtNavMeshHeaderSwapEndian(blob.data()));
    ASSERT_TRUE(dtNavMeshDataSwapEndian(blob.data(), blob.size));
    EXPECT_EQ(blob.words, original);
    dtNavMesh mesh;
    ASSERT_EQ(mesh.initialize(DefaultNavTileParams()), NAV_SUCCESS);
    // Beyond equal bytes, the restored blob must still be accepted as a tile.
    EXPECT_EQ(mesh.insertTile(blob.data(), blob.size, 0, 1, nullptr), NAV_SUCCESS);

    NavTileBlob copy = builder.build();
    // The size is 4 bytes short of what the header describes, so the call must refuse it and leave
    // the blob as built.
    EXPECT_FALSE(dtNavMeshDataSwapEndian(copy.data(), copy.size - 4)) << "sizes are checked before any byte moves";
    EXPECT_EQ(copy.words, original);
    // A magic that is neither native nor swapped is refused, and the header must stay unswapped.
    copy.header().magic = 0x12345678;
    EXPECT_FALSE(dtNavMeshHeaderSwapEndian(copy.data()));
    EXPECT_EQ(copy.header().magic, 0x12345678);
}

// ---- allocation ----

NavTileBlob GridTileAt(int x)
{
    NavTileBuilder builder(x, 0, 4.0f);
    builder.addGrid(2);
    return builder.build();
}

// The members are static because the hooks are plain functions without a context argument. `live`
// counts the blocks still held and must return to 0; `calls` only grows and shows that the hooks
// were used at all.
struct CountingAllocator
{
    static inline int live = 0;
    static inline int calls = 0;
    static void* Alloc(size_t size)
    {
        ++live;
        ++calls;
        return std::malloc(size);
    }
    static void Free(void* ptr)
    {
        // Freeing null is allowed and releases nothing, so it must not lower the count.
        if (ptr)
            --live;
        std::free(ptr);
    }
    static void* Realloc(void* ptr, size_t size)
    {
        ++calls;
        // Growing from null creates a block; resizing an existing one replaces it, so the count
        // stays the same.
        if (!ptr)
            ++live;
        return std::realloc(ptr, size);
    }
};

TEST(NavMeshAllocation, EverythingGoesThroughTheHooksAndComesBack)
{
    // Set before the mesh exists, so that blocks taken with these hooks are also given back
    // through them. The mesh lives in the inner block for the same reason: its destructor has to
    // run before `live` is compared with 0.
    dtSetAllocHooks(CountingAllocator::Alloc, CountingAllocator::Free, CountingAllocator::Alloc, CountingAllocator::Free,
                    CountingAllocator::Realloc);
    {
        dtNavMesh mesh;
        ASSERT_EQ(mesh.initialize(DefaultNavTileParams()), NAV_SUCCESS);
        std::vector<NavTileBlob> tiles;
        for (int x = 0; x < 3; ++x)
            tiles.push_back(GridTileAt(x));
        // A second loop, so that the pointers are taken after the vector has stopped growing and
        // can no longer move its blobs.
        for (NavTileBlob& tile : tiles)
            ASSERT_EQ(mesh.insertTile(tile.data(), tile.size, 0, 1, nullptr), NAV_SUCCESS);
        // A blob the mesh owns is freed with the hooks.
        const NavTileBlob source = GridTileAt(3);
        // With kNavTileOwnsData the mesh frees the tile itself, so the memory has to come from
        // dtAlloc; handing over the vector's buffer would free it twice.
        unsigned char* owned = static_cast<unsigned char*>(dtAlloc(size_t(source.size)));
        std::memcpy(owned, source.words.data(), size_t(source.size));
        ASSERT_EQ(mesh.insertTile(owned, source.size, kNavTileOwnsData, 1, nullptr), NAV_SUCCESS);
        dtOffMeshLinkParams params = LinkParams(1, 1, 9, 1, 1);
        ASSERT_NE(mesh.addOffMeshLink(params), 0u);
        EXPECT_GT(CountingAllocator::live, 0);
    }
    EXPECT_EQ(CountingAllocator::live, 0);
    EXPECT_GT(CountingAllocator::calls, 5);
    // Takes the counter out again so that later tests in the same process do not allocate through
    // it.
    dtSetAllocHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
}
}  // namespace
