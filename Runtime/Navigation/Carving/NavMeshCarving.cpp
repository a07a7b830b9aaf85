/*
 * Turns obstacle changes into tile rebuilds. PrepareCarving first applies earlier results, then
 * compares the records with their obstacles and gathers old and new volumes, from which
 * CollectTileJobs makes one job per affected tile. ScheduleCarving runs those jobs on the workers,
 * or inline when no scheduler exists. Either way the results sit in m_TileResults until
 * ApplyCarveResults swaps the live tiles, so the order is prepare, schedule, apply. Job i and
 * result i belong together throughout.
 */
#include "Runtime/Navigation/Carving/NavMeshCarving.h"

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/NavMeshRuntimeManager.h"
#include "Runtime/Navigation/Runtime/NavAlloc.h"

namespace
{
// A never-carved record has the empty box, which touches nothing.
bool IsEmptyBox(const MinMaxAABB& box) { return box.m_Min.x > box.m_Max.x; }

// The top rises by the walkable height because a volume hanging over the floor can still take away
// headroom; the bottom stays. With a grown radius of 0.7 and height 2, a tile spanning x 0 to 10
// and y 0 to 1 is tested as x -0.7 to 10.7 and y 0 to 3.
MinMaxAABB GrownTileBox(const NavMeshTileBounds& tile, float radius, float height)
{
    return MinMaxAABB(Vector3f(tile.bmin[0] - radius, tile.bmin[1], tile.bmin[2] - radius),
                      Vector3f(tile.bmax[0] + radius, tile.bmax[1] + height, tile.bmax[2] + radius));
}

bool TouchesAny(const std::vector<MinMaxAABB>& boxes, const MinMaxAABB& box)
{
    for (const MinMaxAABB& other : boxes)
        if (IntersectMinMaxAABB(other, box))
            return true;
    return false;
}

// What a carve job group reads.
struct CarveJobData
{
    // The pointers reach into the carving object's vectors, so neither vector may be resized while
    // a group runs.
    NavMeshRuntimeManager* manager;
    const NavMeshTileCarveJob* jobs;
    NavMeshTileCarveResult* results;
};
}  // namespace

NavMeshCarving::NavMeshCarving(NavMeshRuntimeManager& manager) : m_Manager(manager) {}

NavMeshCarving::~NavMeshCarving()
{
    // Workers may still be writing results, so the wait must come before the buffers are freed.
    // Results not applied by now are dropped.
    SyncJobFence(m_Fence);
    ClearJobs();
}

// False does not mean that the results were applied: a finished group keeps its fence until
// ApplyCarveResults clears it.
bool NavMeshCarving::IsGroupInFlight() const { return m_Fence.HasGroup() && !IsJobFenceComplete(m_Fence); }

void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    if (m_FreeHandles.empty())
    {
        handle = int(m_Records.size());
        m_Records.emplace_back();
    }
    else
    {
        handle = m_FreeHandles.back();
        m_FreeHandles.pop_back();
    }
    NavMeshCarveRecord& record = m_Records[handle];
    // A reused slot still holds the previous obstacle's box and version. Without the reset, an
    // equal version number would make PrepareCarving skip the new obstacle.
    record = NavMeshCarveRecord();
    record.obstacle = &obstacle;
}

void NavMeshCarving::RemoveObstacle(int& handle)
{
    // Also catches a handle whose record is already free; pushing it again would hand one slot to
    // two obstacles.
    if (handle < 0 || handle >= int(m_Records.size()) || !m_Records[handle].obstacle)
    {
        handle = -1;
        return;
    }
    NavMeshCarveRecord& record = m_Records[handle];
    record.obstacle = nullptr;
    // The hole outlives the obstacle, so its box is queued for the next preparation. An obstacle
    // that never carved leaves nothing to restore.
    if (!IsEmptyBox(record.carvedBounds))
        m_DirtyBounds.push_back(record.carvedBounds);
    m_FreeHandles.push_back(handle);
    handle = -1;
}

void NavMeshCarving::AddSurface(int surfaceId) { m_NewSurfaces.insert(surfaceId); }

bool NavMeshCarving::HasAssignedRecord() const
{
    for (const NavMeshCarveRecord& record : m_Records)
        if (record.obstacle)
            return true;
    return false;
}

void NavMeshCarving::PrepareCarving()
{
    // The jobs of a group still running read the job arrays.
    ApplyCarveResults();
    // m_NewSurfaces is kept on this return, so surfaces loaded before the first obstacle still
    // count as new later.
    if (!HasAssignedRecord() && m_DirtyBounds.empty())
        return;
    std::vector<MinMaxAABB> changed;
    for (NavMeshCarveRecord& record : m_Records)
    {
        if (!record.obstacle || record.version == record.obstacle->GetCarveVersion())
            continue;
        record.version = record.obstacle->GetCarveVersion();
        // The old box must be queued before the new shape overwrites it. An obstacle that moves
        // from tile A to tile B puts A in m_DirtyBounds and B in changed, so A is closed and B is
        // cut.
        if (!IsEmptyBox(record.carvedBounds))
            m_DirtyBounds.push_back(record.carvedBounds);
        record.obstacle->GetCarveShape(record.shape);
        record.carvedBounds = record.shape.bounds;
        changed.push_back(record.carvedBounds);
    }
    if (changed.empty() && m_DirtyBounds.empty() && m_NewSurfaces.empty())
        return;
    CollectTileJobs(changed);
    // Sized before scheduling, because the jobs write through a raw pointer to this array.
    m_TileResults.assign(m_TileJobs.size(), NavMeshTileCarveResult());
    // Both lists are inputs of CollectTileJobs and can only be emptied after it.
    m_NewSurfaces.clear();
    m_DirtyBounds.clear();
}

void NavMeshCarving::CollectTileJobs(const std::vector<MinMaxAABB>& changed)
{
    const NavMeshParams& params = m_Manager.GetBakeParameters();
    const float radius = params.walkableRadius * kRadiusGrowth;
    std::vector<NavMeshTileBounds> tiles;
    m_Manager.GetTileBounds(tiles);
    for (const NavMeshTileBounds& tile : tiles)
    {
        const MinMaxAABB grown = GrownTileBox(tile, radius, params.walkableHeight);
        const bool newSurface = m_NewSurfaces.count(tile.surfaceId) != 0;
        if (!newSurface && !TouchesAny(m_DirtyBounds, grown) && !TouchesAny(changed, grown))
            continue;
        NavMeshTileCarveJob job;
        job.surfaceId = tile.surfaceId;
        job.x = tile.x;
        job.y = tile.y;
        // Takes every touching record, not just the changed ones: the rebuild starts from the
        // baked tile, so an unchanged neighbour left out would lose its hole. A previously carved
        // tile may end up with no shapes and still needs its job.
        for (const NavMeshCarveRecord& record : m_Records)
            if (record.obstacle && IntersectMinMaxAABB(record.carvedBounds, grown))
                job.shapes.push_back(record.shape);
        // A new surface without obstacles on this tile keeps its baked tile.
        if (newSurface && job.shapes.empty())
            continue;
        m_TileJobs.push_back(std::move(job));
    }
}

void NavMeshCarving::ScheduleCarving()
{
    if (m_TileJobs.empty() || m_Fence.HasGroup())
        return;
    // One block for the process: there is only ever one carving group.
    static CarveJobData data;
    // The workers read this block after the function has returned, hence the static storage. The
    // fence check above keeps it from being overwritten under a running group.
    data = CarveJobData{&m_Manager, m_TileJobs.data(), m_TileResults.data()};
    if (!IsJobSchedulerCreated())
    {
        for (uint32_t i = 0; i < m_TileJobs.size(); ++i)
            CarveTileJob(&data, i);
        return;
    }
    ScheduleJobForEach(m_Fence, CarveTileJob, &data, uint32_t(m_TileJobs.size()));
}

void NavMeshCarving::CarveTileJob(void* userData, uint32_t index)
{
    const CarveJobData& data = *static_cast<const CarveJobData*>(userData);
    const NavMeshTileCarveJob& job = data.jobs[index];
    NavMeshTileCarveResult& result = data.results[index];
    result = NavMeshTileCarveResult();
    // Preset for the early return: if the baked tile is gone, the live tile is removed too.
    result.status = kNavCarveRemoveTile;
    const NavMeshTileData* baked = data.manager->FindBakedTile(job.surfaceId, job.x, job.y);
    if (!baked)
        return;
    const NavMeshParams& params = data.manager->GetBakeParameters();
    // BuildCarvedTile sorts its own copy of the shapes, so their order never matters.
    result.status = BuildCarvedTile(result, baked->m_MeshData.data(), int(baked->m_MeshData.size()),
                                    int(job.shapes.size()), job.shapes.data(), params.walkableHeight,
                                    params.walkableRadius, params.tileSize);
}

void NavMeshCarving::ApplyCarveResults()
{
    // Nothing below may read a result before the wait ends. Clearing the fence then lets
    // ScheduleCarving start another group.
    SyncJobFence(m_Fence);
    ClearJobFence(m_Fence);
    for (size_t i = 0; i < m_TileJobs.size() && i < m_TileResults.size(); ++i)
    {
        const NavMeshTileCarveJob& job = m_TileJobs[i];
        NavMeshTileCarveResult& result = m_TileResults[i];
        if (result.status == kNavCarveKeepBaked)
        {
            // Any data left in this result is freed by ClearJobs at the end.
            m_Manager.RestoreBakedTile(job.surfaceId, job.x, job.y);
            continue;
        }
        m_Manager.RemoveTileAt(job.surfaceId, job.x, job.y);
        if (result.status == kNavCarveNewTile && result.data && result.size > 0)
            m_Manager.AddCarvedTile(result.data, result.size, job.surfaceId);
        else
            dtFree(result.data);
        // The buffer has been handed over or freed, so the pointer is cleared to keep ClearJobs
        // from freeing it again.
        result.data = nullptr;
    }
    ClearJobs();
}

void NavMeshCarving::ClearJobs()
{
    for (NavMeshTileCarveResult& result : m_TileResults)
        dtFree(result.data);
    m_TileJobs.clear();
    m_TileResults.clear();
}
