// The carving scheduler over the runtime manager: which tiles rebuild, the
// baked tile coming back, order independence of the carved bytes, new
// surfaces under standing obstacles, and unloading while jobs run.
#include <vector>

#include "Runtime/Navigation/Carving/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"

namespace
{
class NavMeshCarvingTest : public NavComponentTest
{
protected:
    // An always-carving box obstacle of half size `half`.
    NavMeshObstacle& NewCarver(const Vector3f& position, float half = 0.5f)
    {
        NavMeshObstacle& obstacle = Get<NavMeshObstacle>(NewObject(position, "NavMeshObstacle"));
        obstacle.m_Carve = true;
        obstacle.m_CarveOnlyStationary = false;
        obstacle.m_Extents = Vector3f(half, half, half);
        return obstacle;
    }
    NavMeshCarving& carving() { return *manager().GetCarving(); }
    // The after-Update step up to the collected jobs.
    const std::vector<NavMeshTileCarveJob>& Prepare()
    {
        manager().UpdateObstacles();
        carving().PrepareCarving();
        return carving().GetTileJobs();
    }
    void Carve()
    {
        carving().ScheduleCarving();
        carving().ApplyCarveResults();
    }
    const dtMeshTile* LiveTile(int surface, int x, int z)
    {
        return manager().GetNavMesh()->tileAt(uint32_t(surface), x, z);
    }
    bool IsBaked(int surface, int x, int z)
    {
        const dtMeshTile* live = LiveTile(surface, x, z);
        return live && live->data == manager().FindBakedTile(surface, x, z)->m_MeshData.data();
    }
    std::vector<unsigned char> LiveBytes(int surface, int x, int z)
    {
        const dtMeshTile* live = LiveTile(surface, x, z);
        return live ? std::vector<unsigned char>(live->data, live->data + live->dataSize) : std::vector<unsigned char>();
    }
};

TEST_F(NavMeshCarvingTest, OnlyTilesWhoseGrownBoxTouchesAVolumeRebuildOneJobEach)
{
    ASSERT_EQ(LoadFlatMesh(3, 3), 1);
    carving().PrepareCarving();  // the new surface without obstacles: nothing
    EXPECT_TRUE(carving().GetTileJobs().empty());
    NavMeshObstacle& inner = NewCarver(Vector3f(6.0f, 0.0f, 6.0f));  // inside tile (1, 1) only
    NewCarver(Vector3f(8.0f, 0.0f, 2.0f), 0.25f);   // on the border of (1, 0) and (2, 0)
    const std::vector<NavMeshTileCarveJob>& jobs = Prepare();
    std::vector<std::pair<int, int>> cells;
    for (const NavMeshTileCarveJob& job : jobs)
    {
        cells.emplace_back(job.x, job.y);
        EXPECT_EQ(job.shapes.size(), 1u);
    }
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 1}}));
    Carve();
    EXPECT_FALSE(IsBaked(1, 1, 1));
    EXPECT_FALSE(IsBaked(1, 1, 0));
    EXPECT_TRUE(IsBaked(1, 0, 0));
    EXPECT_EQ(LiveTile(1, 1, 1)->flags, int(kNavTileOwnsData));
    // Nothing changed: nothing is collected.
    EXPECT_TRUE(Prepare().empty());
    // A move within the threshold is no change either: same version, no work.
    const int version = inner.GetCarveVersion();
    TransformOf(*inner.GetGameObject()).SetPosition(Vector3f(6.0f + 0.5f * inner.m_MoveThreshold, 0.0f, 6.0f));
    EXPECT_TRUE(Prepare().empty());
    EXPECT_EQ(inner.GetCarveVersion(), version);
}

TEST_F(NavMeshCarvingTest, AnObstacleThatStopsCarvingGivesBackTheBakedTile)
{
    ASSERT_EQ(LoadFlatMesh(3, 3), 1);
    NavMeshObstacle& first = NewCarver(Vector3f(5.5f, 0.0f, 5.5f));
    NavMeshObstacle& second = NewCarver(Vector3f(6.5f, 0.0f, 6.5f));
    Prepare();
    Carve();
    const std::vector<unsigned char> both = LiveBytes(1, 1, 1);
    first.m_Carve = false;
    const std::vector<NavMeshTileCarveJob>& jobs = Prepare();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].shapes.size(), 1u);  // carved again with the one left
    Carve();
    EXPECT_FALSE(IsBaked(1, 1, 1));
    EXPECT_NE(LiveBytes(1, 1, 1), both);
    second.SetEnabled(false);  // unregistering drops the carve record too
    ASSERT_EQ(Prepare().size(), 1u);
    EXPECT_TRUE(carving().GetTileJobs()[0].shapes.empty());
    Carve();
    EXPECT_TRUE(IsBaked(1, 1, 1));
}

TEST_F(NavMeshCarvingTest, TheSameObstaclesInAnotherOrderCarveTheSameBytes)
{
    const Vector3f places[] = {{5.0f, 0.0f, 5.0f}, {6.5f, 0.0f, 6.0f}, {6.0f, 0.0f, 7.2f}};
    std::vector<unsigned char> carved[2];
    std::vector<float> order[2];
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_EQ(LoadFlatMesh(3, 3), 1);
        // The second run takes the freed records from the top of the stack:
        // the records come in the reverse order.
        for (const Vector3f& place : places)
            NewCarver(place, 0.4f);
        for (const NavMeshTileCarveJob& job : Prepare())
            for (const NavMeshCarveShape& shape : job.shapes)
                if (job.x == 1 && job.y == 1)
                    order[run].push_back(shape.center.x);
        Carve();
        carved[run] = LiveBytes(1, 1, 1);
        for (const NavMeshObstacleEntry& entry : std::vector<NavMeshObstacleEntry>(manager().GetObstacles()))
            entry.obstacle->SetEnabled(false);
        manager().Cleanup();
    }
    ASSERT_NE(order[0], order[1]);
    ASSERT_FALSE(carved[0].empty());
    EXPECT_EQ(carved[0], carved[1]);
}

TEST_F(NavMeshCarvingTest, ANewSurfaceUnderStandingObstaclesIsCarvedWithoutAnyChange)
{
    ASSERT_EQ(LoadFlatMesh(1, 1), 1);
    NewCarver(Vector3f(2.0f, 0.0f, 2.0f));
    Prepare();
    Carve();
    ASSERT_FALSE(IsBaked(1, 0, 0));
    meshes.push_back(MakeNavMeshData(1, 1));
    ASSERT_EQ(manager().LoadData(*meshes.back()), 2);
    const std::vector<NavMeshTileCarveJob>& jobs = Prepare();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].surfaceId, 2);
    Carve();
    EXPECT_FALSE(IsBaked(2, 0, 0));
}

TEST_F(NavMeshCarvingTest, UnloadingWhileJobsRunWaitsAndAppliesTheirResultsFirst)
{
    ASSERT_EQ(LoadFlatMesh(2, 2), 1);
    meshes.push_back(MakeNavMeshData(1, 1));
    ASSERT_EQ(manager().LoadData(*meshes.back()), 2);
    NewCarver(Vector3f(2.0f, 0.0f, 2.0f));
    Prepare();
    carving().ScheduleCarving();  // the jobs run into the next frame
    manager().UnloadData(2);
    EXPECT_FALSE(carving().IsGroupInFlight());
    EXPECT_TRUE(carving().GetTileJobs().empty());
    EXPECT_FALSE(IsBaked(1, 0, 0));  // applied before the surface went
    EXPECT_EQ(LiveTile(2, 0, 0), nullptr);

    // A load while jobs run (a level added between the two steps) waits too.
    TransformOf(*manager().GetObstacles()[0].obstacle->GetGameObject()).SetPosition(Vector3f(6.0f, 0.0f, 6.0f));
    Prepare();
    carving().ScheduleCarving();
    meshes.push_back(MakeNavMeshData(1, 1));
    EXPECT_EQ(manager().LoadData(*meshes.back()), 3);
    EXPECT_FALSE(carving().IsGroupInFlight());
    EXPECT_TRUE(IsBaked(1, 0, 0));
    EXPECT_FALSE(IsBaked(1, 1, 1));
}
}  // namespace
