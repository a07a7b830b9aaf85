// The runtime manager's surfaces: IDs, bake-settings checks, refused
// parameters and tiles, automatic links, unloading one surface, destroying
// an asset, off-mesh connections and the carving accessors.
#include <cmath>
#include <limits>

#include "Runtime/Navigation/Runtime/HeightMeshQuery.h"
#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavMeshTile.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"

namespace
{
// Loads small baked assets into the runtime manager and checks what it keeps for each surface.
// LoadData gives an asset an ID and adds its tiles, links and height meshes; when it fails it
// returns 0 and takes out what it had already added. Unloading a surface or destroying its asset
// removes the surface's share of the mesh. The mesh and its queries exist while a surface is
// loaded, so a refused first asset leaves null pointers, whereas a refused second one leaves the
// first surface as it was.
class NavMeshRuntimeManagerTest : public NavRuntimeTest
{
protected:
    // Asks for each cell of the grid under the given surface ID, as two surfaces may each have a
    // tile in the same cell. Without a mesh the count is 0.
    int LiveTilesOf(int surfaceId, int tilesX, int tilesZ) const
    {
        const dtNavMesh* mesh = GetNavMeshRuntimeManager()->GetNavMesh();
        int count = 0;
        for (int z = 0; z < tilesZ; ++z)
            for (int x = 0; x < tilesX; ++x)
                count += mesh && mesh->tileAt(uint32_t(surfaceId), x, z) != nullptr;
        return count;
    }
};

TEST_F(NavMeshRuntimeManagerTest, SurfaceIdsCountUpAndStartAgainAfterTheLastUnload)
{
    NavMeshDataPtr a = MakeNavMeshData(1, 1), b = MakeNavMeshData(1, 1), c = MakeNavMeshData(1, 1);
    EXPECT_EQ(manager().LoadData(*a), 1);
    EXPECT_EQ(manager().LoadData(*b), 2);
    manager().UnloadData(1);
    // The ID 1 is free again by now but is not handed out while surface 2 is loaded, so an old ID
    // cannot come to mean another surface.
    EXPECT_EQ(manager().LoadData(*c), 3);
    manager().UnloadData(2);
    manager().UnloadData(3);
    EXPECT_EQ(manager().GetNavMesh(), nullptr);
    EXPECT_EQ(manager().GetNavMeshQuery(), nullptr);
    EXPECT_EQ(manager().GetHeightMeshQuery(), nullptr);
    // Unloading the last surface also resets the counter, so IDs are unique just for as long as
    // some data stays loaded.
    EXPECT_EQ(manager().LoadData(*a), 1);
}

TEST_F(NavMeshRuntimeManagerTest, AnAssetWithoutTilesIntoAnEmptyRuntimeGivesZeroAndLogsNothing)
{
    NavMeshDataPtr empty = MakeNavMeshData(1, 1);
    // Having nothing to load is not treated as an error: the result is 0 as for a failure, but no
    // message is logged.
    empty->m_NavMeshTiles.clear();
    NavLogRecorder log;
    EXPECT_EQ(manager().LoadData(*empty), 0);
    EXPECT_TRUE(log.texts.empty());
    EXPECT_EQ(manager().GetNavMesh(), nullptr);
}

TEST_F(NavMeshRuntimeManagerTest, AdditionalMeshesMustShareTheAgentBakeSettingsButNotTheCellSize)
{
    struct Case
    {
        // A pointer to member lets one loop change a different setting in each case.
        float NavMeshParams::*field;
        float delta;
        bool accepted;
    };
    // The tolerance lies between 5e-6, which is accepted, and 2e-5, which is refused. The negative
    // step shows that the size of the difference counts and not its sign.
    const Case cases[] = {
        {&NavMeshParams::tileSize, 2e-5f, false},       {&NavMeshParams::walkableHeight, 2e-5f, false},
        {&NavMeshParams::walkableRadius, 2e-5f, false}, {&NavMeshParams::walkableClimb, -2e-5f, false},
        {&NavMeshParams::tileSize, 5e-6f, true},        {&NavMeshParams::cellSize, 0.1f, true},
    };
    for (const Case& c : cases)
    {
        NavMeshDataPtr first = MakeNavMeshData(1, 1), second = MakeNavMeshData(1, 1);
        second->m_NavMeshParams.*c.field += c.delta;
        ASSERT_EQ(manager().LoadData(*first), 1);
        NavLogRecorder log;
        EXPECT_EQ(manager().LoadData(*second), c.accepted ? 2 : 0) << c.delta;
        EXPECT_EQ(log.Count("Loading additional NavMesh failed. NavMeshes must be baked using identical bake "
                            "settings."),
                  c.accepted ? 0u : 1u);
        EXPECT_EQ(manager().GetSurfaces().size(), c.accepted ? 2u : 1u);
        // Puts the manager back to its empty state; otherwise the next round's first load would
        // not get ID 1.
        manager().Cleanup();
    }
}

TEST_F(NavMeshRuntimeManagerTest, UnusableBakeParametersAreRefusedAtCreation)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN is neither above nor below zero, and infinity is above it, so a check for positive
    // values written as a single comparison may miss them. The cell size is checked here too,
    // although surfaces may differ in it.
    const std::pair<float NavMeshParams::*, float> cases[] = {
        {&NavMeshParams::tileSize, 0.0f},      {&NavMeshParams::tileSize, -4.0f},
        {&NavMeshParams::tileSize, nan},       {&NavMeshParams::tileSize, inf},
        {&NavMeshParams::walkableClimb, 0.0f}, {&NavMeshParams::cellSize, nan},
    };
    for (const auto& [field, value] : cases)
    {
        // A fresh asset each time, so exactly one parameter is bad in each case.
        NavMeshDataPtr data = MakeNavMeshData(1, 1);
        data->m_NavMeshParams.*field = value;
        NavLogRecorder log;
        EXPECT_EQ(manager().LoadData(*data), 0) << value;
        ASSERT_EQ(log.texts.size(), 1u);
        EXPECT_EQ(log.texts[0], "Creating NavMesh failed: 'Initialization'");
        EXPECT_EQ(manager().GetNavMesh(), nullptr);
    }
}

TEST_F(NavMeshRuntimeManagerTest, AFailingTileTakesTheTilesInsertedBeforeItOutAgain)
{
    NavMeshDataPtr good = MakeNavMeshData(1, 1);
    ASSERT_EQ(manager().LoadData(*good), 1);
    // Three tiles with the fault in the last, so that two are already in the mesh when the load
    // fails.
    NavMeshDataPtr broken = MakeNavMeshData(3, 1);
    // Tile 2 claims an area without a cost.
    std::vector<UInt8>& blob = broken->m_NavMeshTiles[2].m_MeshData;
    // The polygons follow the header and the vertices, which take 12 bytes each (three floats).
    dtPolygon* polygons = reinterpret_cast<dtPolygon*>(blob.data() + sizeof(dtTileHeader) +
                                                       12 * reinterpret_cast<dtTileHeader*>(blob.data())->vertCount);
    polygons[0].area = 40;
    NavLogRecorder log;
    EXPECT_EQ(manager().LoadData(*broken), 0);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Loading NavMesh tile #2 failed. Error code: 80000008");
    // What remains is the tile of the first surface; tiles 0 and 1 of the refused asset have been
    // taken out again.
    EXPECT_EQ(manager().GetNavMesh()->tileCount(), 1);
    EXPECT_EQ(LiveTilesOf(1, 1, 1), 1);
    EXPECT_EQ(LiveTilesOf(2, 3, 1), 0);
}

TEST_F(NavMeshRuntimeManagerTest, TileFailuresNameTheirKind)
{
    NavMeshDataPtr data = MakeNavMeshData(1, 1);
    // Flipping every bit of the first byte changes the header whatever it held, and the tile is
    // then rejected for its format instead of with an error code.
    data->m_NavMeshTiles[0].m_MeshData[0] ^= 0xFF;
    NavLogRecorder log;
    EXPECT_EQ(manager().LoadData(*data), 0);
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
    // No surface is left, so the runtime went back to the state without data.
    EXPECT_EQ(manager().GetNavMesh(), nullptr);
}

TEST_F(NavMeshRuntimeManagerTest, UnloadingASurfaceTouchesOnlyItsOwnTiles)
{
    NavMeshDataPtr big = MakeNavMeshData(2, 2), small = MakeNavMeshData(1, 1);
    const int first = manager().LoadData(*big);
    const int second = manager().LoadData(*small);
    // Four tiles and one. Both surfaces occupy cell (0, 0), so unloading has to go by surface and
    // not by cell alone.
    ASSERT_EQ(manager().GetNavMesh()->tileCount(), 5);
    manager().UnloadData(first);
    EXPECT_EQ(manager().GetNavMesh()->tileCount(), 1);
    EXPECT_EQ(LiveTilesOf(second, 1, 1), 1);
    EXPECT_EQ(manager().GetSurfaces().count(first), 0u);
    // The cells of each surface are recorded as (x, y) pairs.
    EXPECT_EQ(manager().GetSurfaces().at(second).tileCells, std::vector<uint64_t>{0});
}

TEST_F(NavMeshRuntimeManagerTest, AutomaticLinksAboveArea31AreNotCreatedAndReportedOnce)
{
    NavMeshDataPtr data = MakeNavMeshData(2, 1);
    AutoOffMeshLinkData link;
    link.m_Start = Vector3f(1, 0, 1);
    // Tiles are 4 wide, so the link leads from the first tile into the second.
    link.m_End = Vector3f(6, 0, 1);
    link.m_Radius = 0.5f;
    link.m_Area = 3;
    // Three equal links, of which the last two get areas beyond 31. The warning names the first of
    // them, 40, and no second message follows for 255.
    data->m_OffMeshLinks = {link, link, link};
    data->m_OffMeshLinks[1].m_Area = 40;
    data->m_OffMeshLinks[2].m_Area = 255;
    NavLogRecorder log;
    const int id = manager().LoadData(*data);
    // A link that cannot be created does not make the load fail.
    ASSERT_NE(id, 0);
    EXPECT_EQ(log.Count("Off-mesh link with area 40 was not created: areas are 0 to 31."), 1u);
    EXPECT_EQ(log.texts.size(), 1u);
    const std::vector<dtPolygonRef>& refs = manager().GetSurfaces().at(id).connectionRefs;
    ASSERT_EQ(refs.size(), 1u);
    // A link's flag is the bit of its area: area 3 gives 1 << 3 = 8.
    EXPECT_EQ(manager().GetNavMesh()->polygonFlags(refs[0]), 1u << 3);
}

TEST_F(NavMeshRuntimeManagerTest, DestroyingALoadedAssetTakesItsTilesHeightMeshesAndLinksOut)
{
    NavMeshDataPtr kept = MakeNavMeshData(1, 1);
    NavMeshDataPtr doomed = MakeNavMeshData(2, 1);
    HeightMeshData heights;
    heights.vertices = {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 0)};
    heights.indices = {0, 1, 2};
    doomed->m_HeightMeshes = {heights};
    AutoOffMeshLinkData link;
    link.m_Start = Vector3f(1, 0, 1);
    link.m_End = Vector3f(6, 0, 1);
    doomed->m_OffMeshLinks = {link};
    manager().LoadData(*kept);
    manager().LoadData(*doomed);
    // These two checks make sure that the height mesh and the link really went in, since the
    // checks after the reset would also hold if they never had.
    ASSERT_TRUE(manager().GetHeightMeshQuery()->hasData());
    ASSERT_NE(manager().GetNavMesh()->firstActiveOffMeshLink(), -1);
    // Drops the asset without an unload first; its destruction has to take the surface out, or the
    // mesh would go on using tile data that is gone.
    doomed.reset();
    EXPECT_EQ(manager().GetSurfaces().size(), 1u);
    EXPECT_EQ(manager().GetNavMesh()->tileCount(), 1);
    // The query itself still exists because a surface is loaded, but that one brought no height
    // mesh.
    EXPECT_FALSE(manager().GetHeightMeshQuery()->hasData());
    EXPECT_EQ(manager().GetNavMesh()->firstActiveOffMeshLink(), -1);
    std::set<int> loaded;
    manager().CollectLoadedData(loaded);
    EXPECT_EQ(loaded, std::set<int>{kept->GetInstanceID()});
}

TEST_F(NavMeshRuntimeManagerTest, OffMeshConnectionsOfLinkComponents)
{
    // Without a mesh there is nothing to attach a connection to, so the reference is 0.
    EXPECT_EQ(manager().AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(6, 0, 1), 7, true, 3), 0u);
    NavMeshDataPtr data = MakeNavMeshData(2, 1);
    manager().LoadData(*data);
    const dtPolygonRef ref = manager().AddOffMeshConnection(Vector3f(1, 0, 1), Vector3f(6, 0, 1), 7, true, 3);
    ASSERT_NE(ref, 0u);
    const dtNavMesh& mesh = *manager().GetNavMesh();
    EXPECT_EQ(mesh.polygonFlags(ref), 1u << 3);
    manager().SetOffMeshConnectionActive(ref, false);
    // An inactive connection has no flags, so no include mask matches it. Switching it on again
    // brings back the bit of its area.
    EXPECT_EQ(mesh.polygonFlags(ref), 0u);
    manager().SetOffMeshConnectionActive(ref, true);
    EXPECT_EQ(mesh.polygonFlags(ref), 1u << 3);
    manager().SetOffMeshConnectionCost(ref, -5.0f);
    // A negative cost is stored as -1 whatever its size.
    EXPECT_EQ(mesh.offMeshLinkByRef(ref)->costOverride, -1.0f);
    Vector3f start, end;
    float radius = 0;
    ASSERT_TRUE(manager().GetOffMeshConnection(ref, start, end, radius));
    EXPECT_EQ(start, Vector3f(1, 0, 1));
    EXPECT_EQ(end, Vector3f(6, 0, 1));
    // The call passes no radius; the connection gets the agent radius of the bake settings.
    EXPECT_EQ(radius, data->m_NavMeshParams.walkableRadius);
    manager().RemoveOffMeshConnection(ref);
    // The reference no longer resolves after the removal, and the getter reports that by returning
    // false.
    EXPECT_FALSE(manager().GetOffMeshConnection(ref, start, end, radius));
}

TEST_F(NavMeshRuntimeManagerTest, CarvingReadsBakedBoundsAndSwapsLiveTiles)
{
    NavMeshDataPtr first = MakeNavMeshData(2, 1), second = MakeNavMeshData(1, 1);
    // The empty entry shifts the array: cell (0, 0) is now at index 1 and cell (1, 0) at index 2.
    first->m_NavMeshTiles.insert(first->m_NavMeshTiles.begin(), NavMeshTileData{});  // skipped everywhere
    const int a = manager().LoadData(*first), b = manager().LoadData(*second);
    std::vector<NavMeshTileBounds> bounds;
    manager().GetTileBounds(bounds);
    // Two tiles of the first surface and one of the second; the empty entry has no bounds.
    ASSERT_EQ(bounds.size(), 3u);
    EXPECT_EQ(bounds[0].surfaceId, a);
    EXPECT_EQ(bounds[1].x, 1);
    EXPECT_EQ(bounds[1].bmin[0], 4.0f);
    EXPECT_EQ(bounds[2].surfaceId, b);

    const NavMeshTileData* baked = manager().FindBakedTile(a, 1, 0);
    // The result points into the asset's own array and is found by cell, not by index.
    ASSERT_EQ(baked, &first->m_NavMeshTiles[2]);
    EXPECT_EQ(manager().FindBakedTile(b, 1, 0), nullptr);
    manager().RemoveTileAt(a, 1, 0);
    EXPECT_EQ(manager().GetNavMesh()->tileAt(uint32_t(a), 1, 0), nullptr);
    manager().RestoreBakedTile(a, 1, 0);
    const dtMeshTile* live = manager().GetNavMesh()->tileAt(uint32_t(a), 1, 0);
    ASSERT_NE(live, nullptr);
    // The live tile uses the asset's bytes in place and not a copy, so that buffer must not move
    // or go away while the tile is in the mesh.
    EXPECT_EQ(live->data, baked->m_MeshData.data());

    // A carved copy belongs to the mesh; a refused one is freed.
    unsigned char* carved = static_cast<unsigned char*>(dtAlloc(baked->m_MeshData.size()));
    std::copy(baked->m_MeshData.begin(), baked->m_MeshData.end(), carved);
    // The baked tile has to leave the cell before the carved one can take its place.
    manager().RemoveTileAt(a, 1, 0);
    EXPECT_TRUE(NavStatusSucceeded(manager().AddCarvedTile(carved, int(baked->m_MeshData.size()), a)));
    EXPECT_EQ(manager().GetNavMesh()->tileAt(uint32_t(a), 1, 0)->data, carved);
    // Restoring works straight over a carved tile, without a removal first. The carved pointer
    // must not be used after this, as the block went with its tile.
    manager().RestoreBakedTile(a, 1, 0);
    EXPECT_EQ(manager().GetNavMesh()->tileAt(uint32_t(a), 1, 0)->data, baked->m_MeshData.data());
}
}  // namespace
