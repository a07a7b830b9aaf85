// Tile blobs come from files: every count, index, code and offset is
// checked when a tile is inserted, and a blob that does not hold together
// is refused without touching the mesh.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "Runtime/Navigation/Tests/NavMeshTestSupport.h"

namespace
{
// A 2 x 2 tile with a detail vertex and a bounds tree: every section in use.
NavTileBlob FullTile()
{
    NavTileBuilder builder(0, 0, 4.0f);
    const int first = builder.addGrid(2, 0.0f, 5);
    builder.addEdgeDetail(first, 0, 0.5f, 0.1f);
    builder.setBoundsTree(true);
    return builder.build();
}

struct BrokenCopy
{
    const char* what;
    std::function<void(NavTileBlob&)> breakIt;
    NavStatus expected;
};

TEST_F(NavMeshTest, BrokenBlobsAreRefusedAndLeaveTheMeshAsItWas)
{
    const NavStatus invalid = NAV_FAILURE | NAV_INVALID_PARAM;
    const BrokenCopy copies[] = {
        {"wrong magic", [](NavTileBlob& b) { b.header().magic = 0x444E4157; }, NAV_FAILURE | NAV_WRONG_MAGIC},
        {"wrong version", [](NavTileBlob& b) { b.header().version = 15; }, NAV_FAILURE | NAV_WRONG_VERSION},
        {"size + 1", [](NavTileBlob& b) { b.words.push_back(0); b.size += 1; }, NAV_FAILURE},
        {"shorter than a header", [](NavTileBlob& b) { b.size = 40; }, invalid},
        // -1 vertex and +12 bytes of detail vertices keep the sum equal.
        {"negative count", [](NavTileBlob& b) { b.header().vertCount -= 1; b.header().detailVertCount += 1; }, invalid},
        {"counts whose sum overflows", [](NavTileBlob& b) { b.header().bvNodeCount = 0x7FFFFFFF; }, invalid},
        {"vertex index", [](NavTileBlob& b) { b.polygons()[1].verts[2] = uint16_t(b.header().vertCount); }, invalid},
        {"seven vertices", [](NavTileBlob& b) { b.polygons()[0].vertCount = 7; }, invalid},
        {"two vertices", [](NavTileBlob& b) { b.polygons()[0].vertCount = 2; }, invalid},
        {"neighbour beyond the polygons", [](NavTileBlob& b) { b.polygons()[0].neis[1] = 5; }, invalid},
        {"border code with a side of 9", [](NavTileBlob& b) { b.polygons()[0].neis[0] = kNavBorderEdge | 9; }, invalid},
        {"area 40", [](NavTileBlob& b) { b.polygons()[3].area = 40; }, invalid},
        {"fewer detail meshes", [](NavTileBlob& b) { b.header().detailMeshCount -= 1; b.header().detailVertCount += 1; }, invalid},
        {"detail vertex range", [](NavTileBlob& b) { b.detailMeshes()[0].vertBase = 1; }, invalid},
        {"detail triangle range", [](NavTileBlob& b) { b.detailMeshes()[3].triCount += 1; }, invalid},
        {"detail triangle index", [](NavTileBlob& b) { b.detailTris()[4 * 2 + 1] = 9; }, invalid},
        {"bounds leaf", [](NavTileBlob& b) { b.boundsNodes()[2].i = 4; }, invalid},
        {"escape past the tree", [](NavTileBlob& b) { b.boundsNodes()[0].i = -6; }, invalid},
        {"escape of the smallest int", [](NavTileBlob& b) { b.boundsNodes()[1].i = INT32_MIN; }, invalid},
    };
    const dtPolygonRef neighbour = Insert(GridTile(1, 0));
    const int links = int(Targets(neighbour | 0).size());
    for (const BrokenCopy& copy : copies)
    {
        NavTileBlob& blob = Keep(FullTile());
        copy.breakIt(blob);
        dtPolygonRef ref = 123;
        EXPECT_EQ(mesh.insertTile(blob.data(), blob.size, 0, 1, &ref), copy.expected) << copy.what;
        EXPECT_EQ(ref, 0u) << copy.what;
        EXPECT_EQ(mesh.tileCount(), 1) << copy.what;
        EXPECT_EQ(mesh.tileAt(1, 0, 0), nullptr) << copy.what;
        EXPECT_EQ(int(Targets(neighbour | 0).size()), links) << copy.what;
    }
    // Cells at the ends of the int range have neighbours that wrap.
    for (int cell : {INT32_MIN, INT32_MAX})
    {
        NavTileBlob& far = Keep(FullTile());
        far.header().x = cell;
        far.header().y = cell;
        dtPolygonRef ref = 0;
        ASSERT_EQ(mesh.insertTile(far.data(), far.size, 0, 3, &ref), NAV_SUCCESS) << cell;
        ASSERT_EQ(mesh.eraseTile(ref, nullptr, nullptr), NAV_SUCCESS) << cell;
    }
    NavTileBlob& intact = Keep(FullTile());
    EXPECT_EQ(mesh.insertTile(intact.data(), intact.size, 0, 1, nullptr), NAV_SUCCESS);
    EXPECT_EQ(mesh.insertTile(nullptr, 100, 0, 2, nullptr), NAV_FAILURE | NAV_INVALID_PARAM);
}

// Mutated copies of a valid blob, inserted and queried: refused or sound,
// never a read outside the blob (run under the address sanitizer in CI).
TEST_F(NavMeshTest, MutatedBlobsAreRefusedOrQuerySafely)
{
    Insert(GridTile(1, 0, 2));
    const NavTileBlob pristine = FullTile();
    std::mt19937 random(171);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round)
    {
        NavTileBlob& blob = Keep(pristine);
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
        {
            // Past the magic and version, so that the content checks are
            // what is exercised; every other flip lands in the header.
            const size_t span = (random() & 1) ? sizeof(dtTileHeader) : size_t(blob.size);
            const size_t at = 8 + random() % (span - 8);
            blob.data()[at] = uint8_t(random());
        }
        dtPolygonRef ref = 0;
        if (NavStatusFailed(mesh.insertTile(blob.data(), blob.size, 0, 1, &ref)))
        {
            blobs.pop_back();
            continue;
        }
        ++accepted;
        const float center[] = {2, 0, 2}, extents[] = {3, 3, 3};
        float nearest[3];
        mesh.findNearestPoly(center, extents, nearest);
        for (int i = 0; i < mesh.tileByRef(ref)->header->polyCount; ++i)
        {
            float verts[18];
            dtPolygonRef neighbours[12];
            mesh.polygonGeometry(ref | dtPolygonRef(i), verts, neighbours, 2);
        }
        ASSERT_EQ(mesh.eraseTile(ref, nullptr, nullptr), NAV_SUCCESS);
        blobs.pop_back();
    }
    EXPECT_GT(accepted, 0) << "mutations of heights and flags are harmless and load";
    EXPECT_EQ(mesh.tileCount(), 1);
}
}  // namespace
