#pragma once
// NavMeshCarving: keeps the navigation mesh cut around the obstacles that
// carve. One record per carving obstacle; each frame after the scripts'
// Update the records whose obstacle changed (carve version) are taken again,
// the baked tiles that an old or new volume touches are rebuilt on the
// workers (one job per tile), and at the start of the next navigation
// update the rebuilt tiles are swapped into the live mesh. Tiles are always
// rebuilt from the loaded asset's baked blob, never from a carved tile, so
// removing an obstacle restores exactly the baked mesh.
//
// Ownership: owned by the runtime manager (which it calls for the baked
// tiles and to swap live tiles); owns the tile jobs with their copies of the
// shapes and the results until they are applied.
//
// Threading: main thread, except while a job group is in flight: then the
// workers read the jobs, the manager's surface map, baked blobs and bake
// parameters and write only their own result. ApplyCarveResults waits for
// the group; the manager calls it before anything that changes what the
// jobs read (loading, unloading, clean-up), and PrepareCarving and
// ScheduleCarving wait too, so the job data is never changed under a job.
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Navigation/Carving/CarvedTileBuilder.h"
#include "Runtime/Navigation/Runtime/NavMeshCarveShape.h"

class NavMeshObstacle;
class NavMeshRuntimeManager;

struct NavMeshCarveRecord
{
    NavMeshCarveShape shape;        // last taken from the obstacle
    MinMaxAABB carvedBounds;        // what the current carve was made with; empty: never carved
    NavMeshObstacle* obstacle = nullptr;  // null: free record
    int32_t version = -1;           // the obstacle's carve version last seen
};

struct NavMeshTileCarveJob
{
    int32_t surfaceId = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::vector<NavMeshCarveShape> shapes;  // the shapes that touch the tile
};

class NavMeshCarving
{
public:
    // The baked tile's box grows by the walkable radius times this (the
    // diagonal of a radius-wide square) before it is tested against volumes.
    static constexpr float kRadiusGrowth = 1.415f;

    explicit NavMeshCarving(NavMeshRuntimeManager& manager);
    ~NavMeshCarving();  // waits for the group in flight
    NavMeshCarving(const NavMeshCarving&) = delete;
    NavMeshCarving& operator=(const NavMeshCarving&) = delete;

    // Writes the new carve handle (the most recently freed one first).
    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    // Its carved volume becomes dirty; the handle becomes -1.
    void RemoveObstacle(int& handle);
    // A surface loaded since the last preparation: obstacles already on it carve it.
    void AddSurface(int surfaceId);

    void PrepareCarving();
    void ScheduleCarving();
    void ApplyCarveResults();

    const std::vector<NavMeshTileCarveJob>& GetTileJobs() const { return m_TileJobs; }
    const std::vector<NavMeshCarveRecord>& GetRecords() const { return m_Records; }
    bool IsGroupInFlight() const;

    static void CarveTileJob(void* userData, uint32_t index);

private:
    bool HasAssignedRecord() const;
    void CollectTileJobs(const std::vector<MinMaxAABB>& changed);
    void ClearJobs();

    NavMeshRuntimeManager& m_Manager;
    JobFence m_Fence;
    std::vector<NavMeshCarveRecord> m_Records;
    std::vector<int32_t> m_FreeHandles;  // a stack
    std::vector<MinMaxAABB> m_DirtyBounds;
    std::set<int32_t> m_NewSurfaces;
    std::vector<NavMeshTileCarveJob> m_TileJobs;
    std::vector<NavMeshTileCarveResult> m_TileResults;  // one per tile job
};
