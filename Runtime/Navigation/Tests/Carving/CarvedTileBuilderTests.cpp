// Carved tiles built from baked blobs and obstacle shapes: the blob layout,
// how it joins the mesh, the detail meshes of new polygons, the statuses and
// determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "Runtime/Navigation/Carving/CarvedTileBuilder.h"
#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavMeshQuery.h"
#include "Runtime/Navigation/Tests/Carving/CarvingTestSupport.h"
#include "Tools/NavMeshImport/NavTileBuilder.h"

namespace CarvedTileBuilderTests
{
// Tile (x, y) starts at world x * 4, y * 4, so the middle tile (1, 1) covers x and z from 4 to 8.
// Most shape positions below are chosen against that square: its centre is (6, 6) and its +x
// border lies at x = 8.
const float kTileSize = 4.0f;
const float kWalkableHeight = 2.0f;
// Cuts are wider than the shape by this radius: a box of half extent 0.5 at 6 removes the ground
// from 5 to 7, not just from 5.5 to 6.5.
const float kWalkableRadius = 0.5f;

// The carved blob, freed unless handed to a mesh.
struct Carved
{
    // Owned through a raw pointer, so Carved objects are passed by reference; a copy would share
    // the blob and both destructors would free it.
    NavMeshTileCarveResult result;
    int status = -1;
    ~Carved() { dtFree(result.data); }
    // Clearing the pointer is what stops the destructor from freeing a blob the mesh now owns.
    // After this call header() must not be used.
    unsigned char* Release()
    {
        unsigned char* data = result.data;
        result.data = nullptr;
        return data;
    }
    const dtTileHeader& header() const { return *reinterpret_cast<const dtTileHeader*>(result.data); }
};

// Overwrites out.result without freeing what it held, so reuse a Carved only when its last carve
// left no blob.
void Carve(NavTileBlob& baked, const std::vector<NavMeshCarveShape>& shapes, Carved& out,
           const NavCarveLimits& limits = NavCarveLimits())
{
    out.status = BuildCarvedTile(out.result, baked.data(), baked.size, int(shapes.size()), shapes.data(),
                                 kWalkableHeight, kWalkableRadius, kTileSize, limits);
}

// Checks the detail meshes of the new polygons of a carved flat tile (the
// baked detail triangles carry no edge flags, new ones do): plain fans with
// the boundary flags. Returns how many new polygons and triangles there are.
struct FanCounts
{
    int polygons = 0;
    int triangles = 0;
};
// Takes the flags of a polygon's first triangle as the mark of a new polygon. The checks are
// non-fatal, so the counts cover the whole tile even when one of them fails.
FanCounts CheckPlainFans(NavTileBlob& view)
{
    FanCounts counts;
    for (int i = 0; i < view.header().polyCount; ++i)
    {
        const dtPolygon& poly = view.polygons()[i];
        const dtDetailSubMesh& detail = view.detailMeshes()[i];
        // Four 16-bit values per triangle: three vertex indices, then the edge flags.
        const uint16_t* tris = view.detailTris() + 4 * detail.triBase;
        if (tris[3] == 0)
            continue;
        ++counts.polygons;
        EXPECT_EQ(detail.vertCount, 0) << "a plain fan: the source has no detail vertices";
        EXPECT_EQ(detail.triCount, poly.vertCount - 2);
        for (int k = 0; k < detail.triCount; ++k)
        {
            const uint16_t* tri = tris + 4 * k;
            // Triangle k of the fan is (0, k + 1, k + 2), so n vertices give n - 2 triangles.
            EXPECT_EQ(tri[0], 0);
            EXPECT_EQ(tri[1], k + 1);
            EXPECT_EQ(tri[2], k + 2);
            // Each edge has its own flag: 1 for the first, 4 for the second, 16 for the third. The
            // second edge is always on the polygon's outline, the first only in the first triangle
            // and the third only in the last. A quad gives (0, 1, 2) with 4 + 1 = 5 and (0, 2, 3)
            // with 4 + 16 = 20.
            EXPECT_EQ(tri[3], 4 | (k == 0 ? 1 : 0) | (k == detail.triCount - 1 ? 16 : 0));
        }
        if (poly.vertCount == 3)
        {
            EXPECT_EQ(detail.triCount, 1);
            // A lone triangle is both first and last in its fan, so all three edges are outline: 1
            // + 4 + 16 = 21.
            EXPECT_EQ(tris[3], 21);
            ++counts.triangles;
        }
    }
    return counts;
}

// The carved blob copied into a blob view.
NavTileBlob ViewOf(const Carved& carved)
{
    NavTileBlob view;
    // The blob is copied as 32-bit words, hence size / 4. The view stays valid after the carved
    // blob goes to a mesh, but the source must hold a blob when this is called.
    view.words.assign(reinterpret_cast<const uint32_t*>(carved.result.data),
                      reinterpret_cast<const uint32_t*>(carved.result.data) + carved.result.size / 4);
    view.size = carved.result.size;
    return view;
}

// 3 x 3 flat tiles of 2 x 2 squares, all in one mesh.
class CarvedTile : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on all nine
    // tiles being in the mesh.
    void SetUp() override
    {
        ASSERT_EQ(mesh.initialize(DefaultNavTileParams(kTileSize)), NAV_SUCCESS);
        for (int y = 0; y < 3; ++y)
        {
            for (int x = 0; x < 3; ++x)
            {
                NavTileBuilder builder(x, y, kTileSize);
                builder.addGrid(2);
                baked[y * 3 + x] = builder.build();
                // Flag 0, not kNavTileOwnsData: these bytes belong to the blob's own storage and
                // the mesh must not free them.
                ASSERT_EQ(mesh.insertTile(baked[y * 3 + x].data(), baked[y * 3 + x].size, 0, 1, nullptr), NAV_SUCCESS);
            }
        }
    }
    NavTileBlob& Baked(int x, int y) { return baked[y * 3 + x]; }
    // Puts the carved blob in place of the baked tile; the mesh owns it.
    NavStatus SwapIn(int x, int y, Carved& carved)
    {
        // The baked tile has to leave first, because the carved one takes the same grid position.
        EXPECT_EQ(mesh.eraseTile(mesh.tileRefAt(1, x, y), nullptr, nullptr), NAV_SUCCESS);
        // Ownership moves only on success. If the insert fails, carved still holds the pointer and
        // frees the blob itself.
        const NavStatus status = mesh.insertTile(carved.result.data, carved.result.size, kNavTileOwnsData, 1, nullptr);
        if (status == NAV_SUCCESS)
            carved.Release();
        return status;
    }

    dtNavMesh mesh;
    NavTileBlob baked[9];
};

// Sits on the point where the four squares of tile (1, 1) meet. With the radius added it cuts 5 to
// 7 in x and z, leaving a strip one unit wide along each tile border.
const NavMeshCarveShape kCentreBox = CarveBox({6, 0.5f, 6}, {0.5f, 0.5f, 0.5f});

TEST_F(CarvedTile, ABoxOverAFlatTileGivesACompleteBlobThatJoinsTheMesh)
{
    Carved carved;
    Carve(Baked(1, 1), {kCentreBox}, carved);
    ASSERT_EQ(carved.status, kNavCarveNewTile);
    ASSERT_NE(carved.result.data, nullptr);
    const dtTileHeader h = carved.header();
    // A 72-byte header, then 12 bytes per vertex, 32 per polygon, 12 per detail mesh, 12 per
    // detail vertex and 8 per detail triangle. polyCount appears twice because each polygon has
    // one detail mesh.
    EXPECT_EQ(carved.result.size, 72 + 12 * h.vertCount + 32 * h.polyCount + 12 * h.polyCount + 12 * h.detailVertCount +
                                      8 * h.detailTriCount);
    EXPECT_EQ(h.bvNodeCount, 0);
    EXPECT_EQ(h.detailMeshCount, h.polyCount);
    EXPECT_EQ(h.x, 1);
    EXPECT_EQ(h.y, 1);
    // 24 bytes span bmin and the bmax right after it, three floats each. The carved tile keeps the
    // baked bounds bit for bit, even though ground is gone.
    EXPECT_EQ(std::memcmp(h.bmin, Baked(1, 1).header().bmin, 24), 0);

    NavTileBlob view = ViewOf(carved);
    int plusXBorders = 0;
    for (int i = 0; i < h.polyCount; ++i)
    {
        const dtPolygon& poly = view.polygons()[i];
        EXPECT_EQ(poly.flags, 1u);
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const float* a = view.verts() + 3 * poly.verts[e];
            const float* b = view.verts() + 3 * poly.verts[(e + 1) % poly.vertCount];
            EXPECT_EQ(a[1], 0.0f) << "on the ground";
            // Polygons wind so that an edge on the +x side runs towards smaller z, as in (4, 4) to
            // (4, 0). Exact comparison works because the cut ends at x = 7 and leaves the border
            // vertices where they were.
            if (a[0] == 8.0f && b[0] == 8.0f && b[2] < a[2])
            {
                // Side 0 is +x, the side that faces tile (2, 1).
                EXPECT_EQ(poly.neis[e], kNavBorderEdge | 0);
                ++plusXBorders;
            }
        }
    }
    EXPECT_EQ(plusXBorders, 2) << "the two squares along x = 8 keep their portals";
    EXPECT_GT(CheckPlainFans(view).polygons, 0);

    ASSERT_EQ(SwapIn(1, 1, carved), NAV_SUCCESS);
    const dtMeshTile* tile = mesh.tileAt(1, 1, 1);
    const dtMeshTile* east = mesh.tileAt(1, 2, 1);
    int eastLinks = 0;
    for (int i = 0; i < tile->header->polyCount; ++i)
    {
        // A polygon's reference is its tile's reference with the polygon index in the low bits.
        for (const dtPolyLink* link = mesh.firstLinkOf(mesh.tileRefOf(tile) | dtPolygonRef(i)); link;
             link = mesh.nextLinkOf(link))
            eastLinks += mesh.tileByRef(link->ref) == east;
    }
    // One link per portal edge: z from 4 to 6 and from 6 to 8 each meet one whole square of the
    // east tile.
    EXPECT_EQ(eastLinks, 2);

    dtNavMeshQuery query;
    ASSERT_EQ(query.initialize(&mesh, 256), NAV_SUCCESS);
    dtQueryFilter filter;
    // Start and goal lie on opposite sides of the hole, on the line z = 6 that runs through it.
    // The small extents matter: a search round (6, 6) covers only 5.8 to 6.2 and cannot reach the
    // ground left outside 5 to 7.
    const float start[3] = {4.5f, 0, 6}, goal[3] = {7.5f, 0, 6}, extents[3] = {0.2f, 1, 0.2f};
    dtPolygonRef startRef = 0, goalRef = 0;
    ASSERT_TRUE(NavStatusSucceeded(query.findNearestPoly(start, extents, filter, &startRef, nullptr)));
    ASSERT_TRUE(NavStatusSucceeded(query.findNearestPoly(goal, extents, filter, &goalRef, nullptr)));
    const float inHole[3] = {6, 0, 6};
    dtPolygonRef holeRef = 0;
    query.findNearestPoly(inHole, extents, filter, &holeRef, nullptr);
    EXPECT_EQ(holeRef, 0u) << "the ground under the box is gone";
    dtPolygonRef path[64];
    int pathCount = 0;
    ASSERT_EQ(query.findPath(startRef, goalRef, start, goal, filter, path, pathCount, 64), NAV_SUCCESS);
    float points[3 * 32];
    int pointCount = 0;
    ASSERT_TRUE(NavStatusSucceeded(
        query.buildStraightPath(start, goal, path, pathCount, points, nullptr, nullptr, pointCount, 32)));
    // Two points would be the straight line from start to goal, which crosses the hole.
    ASSERT_GT(pointCount, 2) << "the path bends round the box";
    for (int i = 0; i + 1 < pointCount; ++i)
    {
        for (int s = 0; s <= 20; ++s)
        {
            const float t = float(s) / 20.0f;
            const float x = points[3 * i] + (points[3 * i + 3] - points[3 * i]) * t;
            const float z = points[3 * i + 2] + (points[3 * i + 5] - points[3 * i + 2]) * t;
            // Strict comparisons, since the path's corners touch the hole's outline at 5 and 7.
            EXPECT_FALSE(x > 5.0f && x < 7.0f && z > 5.0f && z < 7.0f) << "segment " << i << " crosses the box";
        }
    }
}

TEST_F(CarvedTile, ANewTriangleWithoutAClippedDetailMeshGetsOneFlaggedTriangle)
{
    Carved carved;
    // Off centre and turned by 20 degrees, so that the cut leaves at least one triangle among the
    // new polygons; CheckPlainFans then verifies its flags.
    Carve(Baked(1, 1), {CarveBox({6.3f, 0.5f, 5.1f}, {0.5f, 0.5f, 0.2f}, 20)}, carved);
    ASSERT_EQ(carved.status, kNavCarveNewTile);
    NavTileBlob view = ViewOf(carved);
    EXPECT_GT(CheckPlainFans(view).triangles, 0);
}

// A blob that cannot be read as a tile gives kNavCarveRemoveTile. Shapes that cut nothing or
// cannot be used, and ground that is not finite, give kNavCarveKeepBaked.
TEST_F(CarvedTile, StatusesForWhatCannotOrNeedNotBeCarved)
{
    // Copies, each spoiled in one place, so the fixture's own blobs stay intact for the other
    // cases.
    NavTileBlob wrongMagic = Baked(1, 1), wrongVersion = Baked(1, 1), badIndex = Baked(1, 1);
    wrongMagic.header().magic = 0x12345678;
    wrongVersion.header().version = 15;
    badIndex.polygons()[0].verts[0] = 999;
    NavTileBlob notFiniteGround = Baked(1, 1);
    // Index 4 is the height of the second vertex.
    notFiniteGround.verts()[4] = std::nanf("");
    NavMeshCarveShape unknown = kCentreBox;
    unknown.shape = 7;
    NavMeshCarveShape notFinite = kCentreBox;
    notFinite.center.x = std::nanf("");
    struct Case
    {
        const char* name;
        NavTileBlob* blob;
        int size;  // 0: the blob's own
        std::vector<NavMeshCarveShape> shapes;
        int status;
    } cases[] = {
        {"no shapes", &Baked(1, 1), 0, {}, kNavCarveKeepBaked},
        {"wrong magic", &wrongMagic, 0, {kCentreBox}, kNavCarveRemoveTile},
        {"wrong version", &wrongVersion, 0, {kCentreBox}, kNavCarveRemoveTile},
        {"truncated", &Baked(1, 1), Baked(1, 1).size - 4, {kCentreBox}, kNavCarveRemoveTile},
        {"vertex index outside", &badIndex, 0, {kCentreBox}, kNavCarveRemoveTile},
        // Its bounds reach the ground, its hull (walkableHeight below it) does not.
        {"hull reaches no detail triangle",
         &Baked(1, 1),
         0,
         {CarveBox({6, 2.9f, 6}, {0.5f, 0.5f, 0.5f})},
         kNavCarveKeepBaked},
        {"far above", &Baked(1, 1), 0, {CarveBox({6, 9, 6}, {0.5f, 0.5f, 0.5f})}, kNavCarveKeepBaked},
        {"unknown kind", &Baked(1, 1), 0, {unknown}, kNavCarveKeepBaked},
        {"shape not finite", &Baked(1, 1), 0, {notFinite}, kNavCarveKeepBaked},
        {"ground not finite", &notFiniteGround, 0, {kCentreBox}, kNavCarveKeepBaked},
    };
    for (const Case& c : cases)
    {
        NavMeshTileCarveResult result;
        // Junk on entry proves that every one of these outcomes clears the result. A plain result
        // is used instead of Carved so that this pointer never reaches dtFree.
        result.data = reinterpret_cast<unsigned char*>(&result);
        result.size = 5;
        const int status = BuildCarvedTile(result, c.blob->data(), c.size ? c.size : c.blob->size, int(c.shapes.size()),
                                           c.shapes.data(), kWalkableHeight, kWalkableRadius, kTileSize);
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(result.data, nullptr) << c.name;
        EXPECT_EQ(result.size, 0) << c.name;
    }
}

TEST_F(CarvedTile, ACutPastTheIndexLimitKeepsTheBakedTileAndIsCounted)
{
    // The counter keeps its value between carves, so the test compares differences and not
    // absolute counts.
    const int64_t before = CarvedTileOverflowCount();
    Carved carved;
    // Room for one vertex more than the baked tile has, while the hole needs several new corners.
    Carve(Baked(1, 1), {kCentreBox}, carved, NavCarveLimits{Baked(1, 1).header().vertCount + 1, 1000});
    EXPECT_EQ(carved.status, kNavCarveKeepBaked);
    EXPECT_EQ(carved.result.data, nullptr);
    EXPECT_EQ(CarvedTileOverflowCount(), before + 1);

    // The same cut with the default limits succeeds and leaves the counter alone, so only the
    // overflow was counted.
    Carve(Baked(1, 1), {kCentreBox}, carved);
    EXPECT_EQ(carved.status, kNavCarveNewTile);
    EXPECT_EQ(CarvedTileOverflowCount(), before + 1);
}

TEST_F(CarvedTile, ATileCutAwayEntirelyIsAnEmptyValidBlob)
{
    Carved carved;
    // Reaches from 3 to 9, past the tile's 4 to 8 on every side, before the radius is even added.
    Carve(Baked(1, 1), {CarveBox({6, 0.5f, 6}, {3, 0.5f, 3})}, carved);
    ASSERT_EQ(carved.status, kNavCarveNewTile);
    EXPECT_EQ(carved.header().polyCount, 0);
    // Just the header. Such a blob must still insert, so a fully covered tile needs no special
    // handling by the caller.
    EXPECT_EQ(carved.result.size, 72);
    EXPECT_EQ(SwapIn(1, 1, carved), NAV_SUCCESS);
}

TEST_F(CarvedTile, ShapesInAnyOrderGiveTheSameBytes)
{
    // The footprints overlap once widened, and the last box lies wholly inside the first, so a cut
    // that depended on the order would show up in the bytes.
    const std::vector<NavMeshCarveShape> shapes = {kCentreBox, CarveCapsule({5, 0.5f, 7.2f}, 0.4f, 0.8f),
                                                   CarveBox({7, 0.5f, 5}, {0.3f, 0.5f, 0.6f}, 30),
                                                   CarveBox({6, 0.5f, 6}, {0.2f, 0.9f, 0.2f})};
    Carved first;
    Carve(Baked(1, 1), shapes, first);
    ASSERT_EQ(first.status, kNavCarveNewTile);
    std::vector<NavMeshCarveShape> permuted = shapes;
    for (int round = 0; round < 3; ++round)
    {
        std::rotate(permuted.begin(), permuted.begin() + 1, permuted.end());
        // With shapes A B C D the rounds carve C B D A, then A D B C, then A B C D again, which
        // also checks that a repeated carve gives the same bytes. The index reaches 3, so the list
        // needs at least four shapes.
        std::swap(permuted[0], permuted[round + 1]);
        Carved again;
        Carve(Baked(1, 1), permuted, again);
        // Fatal, because the comparison below reads first.result.size bytes from both blobs.
        ASSERT_EQ(again.result.size, first.result.size);
        EXPECT_EQ(std::memcmp(again.result.data, first.result.data, size_t(first.result.size)), 0) << round;
    }
}

// Ground rising along x (y = x / 4) with a bump: an edge detail vertex on
// the square's +z edge sits 1 above the slope.
NavTileBlob SlopedTileWithBump()
{
    NavTileBuilder builder(0, 0, kTileSize);
    builder.addPolygon({NavTilePoint{0, 0, 0}, NavTilePoint{0, 0, 4}, NavTilePoint{4, 1, 4}, NavTilePoint{4, 1, 0}});
    // Edge 1 runs from (0, 0, 4) to (4, 1, 4). Halfway along, at x = 2, the slope is at 0.5 and
    // the detail vertex at 1.5.
    builder.addEdgeDetail(0, 1, 0.5f, 1.5f);
    return builder.build();
}

TEST(CarvedTileDetail, CutPolygonsOverSlopedGroundFollowTheSourceDetailMesh)
{
    NavTileBlob baked = SlopedTileWithBump();
    const dtTileHeader& bh = baked.header();
    // The detail mesh is built relative to this centre, so groundHeight subtracts it from each
    // query point and adds its y back to the height found.
    const Vector3f center =
        (Vector3f(bh.bmin[0], bh.bmin[1], bh.bmin[2]) + Vector3f(bh.bmax[0], bh.bmax[1], bh.bmax[2])) * 0.5f;
    DetailMesh ground;
    BuildDetailMesh(NavTileView(baked.data()), center, ground);
    auto groundHeight = [&](const float* p)
    {
        return PickDetailPolyHeight(ground, 0, Vector3f(p[0], p[1], p[2]) - center) + center.y;
    };

    // A hole in the middle, and a corner cut off by a turned box, which
    // leaves one pentagon: as many vertices as the source polygon's own
    // plus detail vertices, yet it needs the bump of the detail mesh.
    const NavMeshCarveShape shapes[] = {CarveBox({2.2f, 1.8f, 2.8f}, {0.4f, 0.4f, 0.4f}),
                                        CarveBox({4, 1.3f, 4}, {0.4f, 0.4f, 0.4f}, 45)};
    for (const NavMeshCarveShape& shape : shapes)
    {
        SCOPED_TRACE(shape.center.x);
        Carved carved;
        Carve(baked, {shape}, carved);
        ASSERT_EQ(carved.status, kNavCarveNewTile);
        NavTileBlob view = ViewOf(carved);
        const dtTileHeader& h = view.header();
        ASSERT_GT(h.polyCount, 0);
        // Covers the vertices made by the cut as well as the kept ones: each must lie on the
        // source's detail surface, not on the flat slope beneath the bump.
        for (int v = 0; v < h.vertCount; ++v)
            EXPECT_NEAR(view.verts()[3 * v + 1], groundHeight(view.verts() + 3 * v), 1e-3f) << "vertex " << v;
        // Detail vertices follow the detail meshes directly in the blob.
        const float* detailVerts = reinterpret_cast<const float*>(view.detailMeshes() + h.detailMeshCount);
        for (int i = 0; i < h.polyCount; ++i)
        {
            const dtDetailSubMesh& detail = view.detailMeshes()[i];
            EXPECT_GT(detail.vertCount, 0) << "polygon " << i << " has a clipped detail mesh, not a fan";
            EXPECT_GT(detail.triCount, 0);
        }
        for (int v = 0; v < h.detailVertCount; ++v)
            EXPECT_NEAR(detailVerts[3 * v + 1], groundHeight(detailVerts + 3 * v), 1e-3f) << "detail vertex " << v;

        dtNavMesh mesh;
        ASSERT_EQ(mesh.initialize(DefaultNavTileParams(kTileSize)), NAV_SUCCESS);
        // With flag 0 carved keeps the blob. The mesh is declared after it and so is destroyed
        // first, while the bytes still exist.
        EXPECT_EQ(mesh.insertTile(carved.result.data, carved.result.size, 0, 1, nullptr), NAV_SUCCESS);
    }
}

// Ground heights shared by neighbouring tiles: a gentle slope in x and z.
float FuzzGround(float x, float z)
{
    // Depends on world position alone, so tiles that share a border compute the same heights
    // there.
    return 0.05f * x + 0.03f * z;
}

NavTileBlob FuzzTile(int x, int y)
{
    NavTileBuilder builder(x, y, kTileSize);
    const float step = kTileSize / 2;
    for (int row = 0; row < 2; ++row)
    {
        for (int col = 0; col < 2; ++col)
        {
            const float x0 = float(x) * kTileSize + step * float(col), z0 = float(y) * kTileSize + step * float(row);
            const float x1 = x0 + step, z1 = z0 + step;
            const int poly = builder.addPolygon(
                {NavTilePoint{x0, FuzzGround(x0, z0), z0}, NavTilePoint{x0, FuzzGround(x0, z1), z1},
                 NavTilePoint{x1, FuzzGround(x1, z1), z1}, NavTilePoint{x1, FuzzGround(x1, z0), z0}});
            // Picks the two squares on one diagonal. Their +z edge gets a detail vertex at 0.4 of
            // its length, 0.8 from x0, raised 0.2 above the slope, so the carver meets both plain
            // and detailed ground.
            if ((row + col) % 2 == 0)
                builder.addEdgeDetail(poly, 1, 0.4f, FuzzGround(x0 + 0.4f * step, z1) + 0.2f);
        }
    }
    return builder.build();
}

TEST(CarvedTileFuzz, RandomBoxesAndCapsulesAlwaysGiveInsertableBlobs)
{
    NavTileBlob tiles[9];
    for (int i = 0; i < 9; ++i)
        tiles[i] = FuzzTile(i % 3, i / 3);
    // The fixed seed makes a failing round repeatable with the same toolchain. The standard does
    // not fix how the distributions map the engine's output, so another library may draw other
    // shapes.
    std::mt19937 random(174);
    // The nine tiles cover 0 to 12, so centres may fall up to one unit outside them and shapes can
    // hang over the outer edge.
    std::uniform_real_distribution<float> position(-1.0f, 13.0f), size(0.02f, 3.0f), unit(-1.0f, 1.0f),
        height(-1.0f, 2.5f);
    int built = 0;
    for (int round = 0; round < 300; ++round)
    {
        std::vector<NavMeshCarveShape> shapes;
        const int count = 1 + int(random() % 4);
        for (int s = 0; s < count; ++s)
        {
            const Vector3f center(position(random), height(random), position(random));
            if (random() % 2)
            {
                NavMeshCarveShape box =
                    CarveBox(center, Vector3f(size(random), size(random), size(random)), unit(random) * 180);
                if (random() % 3 == 0)
                {
                    // Tilt it about x.
                    const float a = unit(random);
                    // A rotation by up to one radian either way. It replaces the axes CarveBox
                    // set, so the random turn about y is dropped for these boxes.
                    box.yAxis = Vector3f(0, std::cos(a), std::sin(a));
                    box.zAxis = Vector3f(0, -std::sin(a), std::cos(a));
                    box.xAxis = Vector3f(1, 0, 0);
                    const Vector3f half = CalcBoxWorldExtents(box.extents, box.xAxis, box.yAxis, box.zAxis);
                    // The bounds CarveBox computed belong to the old axes and have to be rebuilt
                    // to enclose the tilted box.
                    box.bounds = MinMaxAABB(center - half, center + half);
                }
                shapes.push_back(box);
            }
            else
            {
                // y is 1 before normalizing, so the length is never near zero and the axis leans
                // at most about 35 degrees from vertical.
                const Vector3f axis =
                    NormalizeSafe(Vector3f(unit(random) * 0.5f, 1.0f, unit(random) * 0.5f), Vector3f::yAxis);
                shapes.push_back(CarveCapsule(center, size(random), size(random) * 2, axis));
            }
        }
        // Every tile gets the whole shape list, including shapes far from it; a tile that none of
        // them cuts reports another status and is skipped.
        for (NavTileBlob& tile : tiles)
        {
            NavMeshTileCarveResult result;
            const int status = BuildCarvedTile(result, tile.data(), tile.size, int(shapes.size()), shapes.data(),
                                               kWalkableHeight, kWalkableRadius, kTileSize);
            // These tiles are well formed, so no shape, however placed, may lead to the tile's
            // removal.
            ASSERT_NE(status, kNavCarveRemoveTile);
            if (status != kNavCarveNewTile)
                continue;
            ASSERT_NE(result.data, nullptr);
            dtNavMesh mesh;
            ASSERT_EQ(mesh.initialize(DefaultNavTileParams(kTileSize)), NAV_SUCCESS);
            // A fresh mesh per blob takes ownership and frees it at the end of the iteration.
            EXPECT_EQ(mesh.insertTile(result.data, result.size, kNavTileOwnsData, 1, nullptr), NAV_SUCCESS)
                << "round " << round;
            ++built;
        }
    }
    // Guards against a run that passes because nothing was carved: of 300 * 9 = 2700 attempts,
    // more than 20 must have produced a blob.
    EXPECT_GT(built, 20);
}
}  // namespace CarvedTileBuilderTests
