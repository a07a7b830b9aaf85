/*
 * Builds one live mesh out of the loaded assets and takes it apart again, while keeping the
 * registration lists of agents, obstacles and links. LoadData creates mesh, queries and crowd when
 * there is no mesh yet; AddSurface then inserts tiles, heights and links and records them under a
 * surface ID, which UnloadData uses to remove just that content. The way back to the empty state
 * is Cleanup, which frees mesh and queries but leaves crowd, carving and registrations for the
 * next load. The runtime allocates through hooks set in the constructor, so they must stay
 * installed until the last runtime object is freed.
 */
#include "Runtime/Navigation/NavMeshRuntimeManager.h"

#include <cmath>
#include <new>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Navigation/Carving/NavMeshCarving.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/Runtime/Crowd.h"
#include "Runtime/Navigation/Runtime/HeightMeshQuery.h"
#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavMeshQuery.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Player/PlayerLoop.h"

namespace
{
NavMeshRuntimeManager* gNavMeshRuntimeManager = nullptr;

constexpr size_t kNavAlignment = 16;

// Running out of memory yields null here, so code that allocates through the hooks has to test the
// result, as NewNavObject does.
void* AllocateNavigation(size_t size)
{
    return AllocateMemory(size, kNavAlignment, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}
void FreeNavigation(void* pointer)
{
    if (pointer)
        FreeMemory(pointer, kMemAI);
}
// Temporary blocks carry their own label, so a block from here must go back through
// FreeNavigationTemp and not through FreeNavigation.
void* AllocateNavigationTemp(size_t size)
{
    return AllocateMemory(size, kNavAlignment, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                          __LINE__);
}
void FreeNavigationTemp(void* pointer)
{
    if (pointer)
        FreeMemory(pointer, kMemTempAlloc);
}
void* ReallocateNavigation(void* pointer, size_t size)
{
    return ReallocateMemory(pointer, size, kNavAlignment, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                            __LINE__);
}

// Runtime objects live in hook memory like everything they allocate.
template<class T>
T* NewNavObject()
{
    // Construction happens in place because the memory comes from the hook; such an object must
    // end in DeleteNavObject or in an explicit destructor call plus dtFree, never in plain delete.
    void* memory = dtAlloc(sizeof(T));
    return memory ? new (memory) T() : nullptr;
}
// Takes the pointer by reference so that the member itself becomes null, which is what the null
// tests on m_Mesh and m_Crowd rely on. Calling it on null does nothing, so a half-built set of
// objects can be torn down with the same calls.
template<class T>
void DeleteNavObject(T*& object)
{
    if (!object)
        return;
    object->~T();
    dtFree(object);
    object = nullptr;
}

// The finite test is needed besides the comparison because positive infinity would pass value > 0.
bool IsUsableBakeParameter(float value) { return std::isfinite(value) && value > 0.0f; }

bool AreUsableBakeParameters(const NavMeshParams& params)
{
    return IsUsableBakeParameter(params.tileSize) && IsUsableBakeParameter(params.walkableHeight) &&
           IsUsableBakeParameter(params.walkableRadius) && IsUsableBakeParameter(params.walkableClimb) &&
           IsUsableBakeParameter(params.cellSize);
}

// The tolerance is absolute, not relative: 0.5 and 0.500005 match, 0.5 and 0.50002 do not. From
// 128 upwards neighbouring floats lie further apart than 1e-5, so large tile sizes have to be
// equal. A NaN on either side compares false and counts as different.
bool SameWithinTolerance(float a, float b)
{
    return std::fabs(a - b) <= NavMeshRuntimeManager::kBakeSettingsTolerance;
}

// cellSize is a voxel size of the bake only: meshes differing in it still fit.
bool AreCompatibleBakeSettings(const NavMeshParams& a, const NavMeshParams& b)
{
    return SameWithinTolerance(a.tileSize, b.tileSize) && SameWithinTolerance(a.walkableHeight, b.walkableHeight) &&
           SameWithinTolerance(a.walkableRadius, b.walkableRadius) &&
           SameWithinTolerance(a.walkableClimb, b.walkableClimb);
}

// The blob's header, or null for a blob too short to hold one.
const dtTileHeader* BakedHeader(const NavMeshTileData& tile)
{
    return tile.m_MeshData.size() >= sizeof(dtTileHeader)
               ? reinterpret_cast<const dtTileHeader*>(tile.m_MeshData.data())
               : nullptr;
}

// Both halves pass through uint32_t so that a negative x does not sign-extend into y's bits. Cell
// (-1, 2) packs to 0x00000002FFFFFFFF, and CellX and CellY give back -1 and 2.
uint64_t PackCell(int32_t x, int32_t y) { return uint64_t(uint32_t(x)) | (uint64_t(uint32_t(y)) << 32); }
int32_t CellX(uint64_t cell) { return int32_t(uint32_t(cell)); }
int32_t CellY(uint64_t cell) { return int32_t(uint32_t(cell >> 32)); }

// The index is the tile's position in the asset's list, counting the empty blobs that InsertTiles
// skips. A format problem is tested first and so decides the message when several details are set.
void ReportTileFailure(size_t index, NavStatus status)
{
    if (NavStatusDetail(status, NAV_WRONG_MAGIC | NAV_WRONG_VERSION))
        ErrorString("Loading NavMesh failed - wrong format. Please rebake the NavMesh.");
    else if (NavStatusDetail(status, NAV_OUT_OF_MEMORY))
        ErrorString("Loading NavMesh failed - out of memory.");
    else
        ErrorString(ObjectFormat("Loading NavMesh tile #%i failed. Error code: %x", int(index), status));
}

void NavigationUpdateStep()
{
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
        manager->Update();
}

void NavigationObstaclesStep()
{
    if (NavMeshRuntimeManager* manager = GetNavMeshRuntimeManager())
    {
        manager->UpdateObstacles();
        manager->UpdateCarving();
    }
}

// An agent and an obstacle registered on one game object fight over it.
void WarnWhenBothRegistered(const Kyvex::Component& component, bool otherRegistered)
{
    if (otherRegistered)
        WarningStringObject("NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead "
                            "to errorneous behavior.",
                            component.GetGameObject()->GetInstanceID());
}

// Swap-removal from a registration list; the moved entry learns its new index.
template<class Entry, class IndexOf>
void RemoveFromList(std::vector<Entry>& list, int& index, IndexOf indexOf)
{
    // An index outside the list, such as the -1 of a component that was never registered, only
    // gets reset, so unregistering twice leaves the list alone.
    if (index < 0 || index >= int(list.size()))
    {
        index = -1;
        return;
    }
    // Removing index 1 of 5 moves entry 4 into slot 1 and tells its component 1 before the list
    // shrinks to 4. List order is therefore not stable across removals. The last entry needs no
    // move.
    if (index != int(list.size()) - 1)
    {
        list[index] = list.back();
        indexOf(list[index]) = index;
    }
    list.pop_back();
    index = -1;
}
}  // namespace

NavMeshRuntimeManager::NavMeshRuntimeManager()
{
    dtSetAllocHooks(AllocateNavigation, FreeNavigation, AllocateNavigationTemp, FreeNavigationTemp,
                    ReallocateNavigation);
}

// Cleanup leaves the registrations standing, so the destructor resets the index of each remaining
// component to -1; otherwise they would keep positions in lists that are gone. The crowd has to
// survive the obstacle loop, which still hands back its handles.
NavMeshRuntimeManager::~NavMeshRuntimeManager()
{
    Cleanup();
    for (NavMeshObstacleEntry& entry : m_Obstacles)
    {
        if (m_Crowd && entry.crowdHandle != -1)
            m_Crowd->unregisterObstacle(entry.crowdHandle);
        entry.obstacle->ManagerIndex() = -1;
    }
    for (NavMeshAgent* agent : m_Agents)
        agent->ManagerIndex() = -1;
    for (OffMeshLink* link : m_Links)
        link->ManagerIndex() = -1;
    // Carving is destroyed by hand because it was built in place with a constructor argument,
    // which NewNavObject does not offer.
    if (m_Carving)
    {
        m_Carving->~NavMeshCarving();
        dtFree(m_Carving);
        m_Carving = nullptr;
    }
    DeleteNavObject(m_Crowd);
    // The hooks go last: the dtFree calls above must still reach the functions that match the
    // allocations.
    dtSetAllocHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Must run while the mesh and the surface records are still intact, hence its place at the head of
// LoadData, UnloadData and Cleanup.
void NavMeshRuntimeManager::CompletePendingCarving()
{
    if (m_Carving)
        m_Carving->ApplyCarveResults();
}

int NavMeshRuntimeManager::LoadData(NavMeshData& data)
{
    // Running carve jobs read the surfaces this changes.
    CompletePendingCarving();
    // A null mesh after CreateNavMesh covers both an asset without tiles and a failed creation,
    // which has already been logged and cleaned up.
    if (!m_Mesh)
    {
        CreateNavMesh(data);
        if (!m_Mesh)
            return 0;
    }
    else if (!AreCompatibleBakeSettings(m_BakeParameters, data.m_NavMeshParams))
    {
        ErrorString("Loading additional NavMesh failed. NavMeshes must be baked using identical bake settings.");
        return 0;
    }
    // When the first surface fails, the mesh just created holds nothing and is torn down again.
    // With other surfaces loaded, the failure leaves them and the mesh in place.
    const int surfaceId = AddSurface(data);
    if (surfaceId == 0)
    {
        if (m_Surfaces.empty())
            Cleanup();
        return 0;
    }
    // Runs after each successful load, not just the first, over all registered agents, because
    // Cleanup took them out of the crowd without unregistering them.
    for (size_t i = 0; i < m_Agents.size(); ++i)
        m_Agents[i]->AddToCrowd();
    return surfaceId;
}

// Success shows only in m_Mesh being non-null on return. Every failure passes through
// ReportCreateFailure, whose Cleanup also frees the pieces made before the failing step.
void NavMeshRuntimeManager::CreateNavMesh(const NavMeshData& data)
{
    Cleanup();
    if (data.m_NavMeshTiles.empty())
        return;
    m_BakeParameters = data.m_NavMeshParams;
    m_Mesh = NewNavObject<dtNavMesh>();
    if (!m_Mesh)
        return ReportCreateFailure("Out of memory");
    // Parameters from a file may be anything: a tile size of 0 or NaN would
    // reach every cell computation.
    if (!AreUsableBakeParameters(m_BakeParameters) || NavStatusFailed(m_Mesh->initialize(m_BakeParameters)))
        return ReportCreateFailure("Initialization");
    m_Query = NewNavObject<dtNavMeshQuery>();
    if (!m_Query || NavStatusFailed(m_Query->initialize(m_Mesh, kSearchNodes)))
        return ReportCreateFailure("Query allocation");
    m_HeightQuery = NewNavObject<HeightMeshQuery>();
    if (!m_HeightQuery)
        return ReportCreateFailure("Height query allocation");
    // The height query gets 5 percent more than the baked climb: a climb of 0.4 gives 0.42.
    m_HeightQuery->initialize(m_BakeParameters.walkableClimb * 1.05f, m_BakeParameters.cellSize);
    if (!InitializeCrowd(m_BakeParameters.walkableRadius * 10.0f))
        return ReportCreateFailure("Crowd initialization");
    // Survives Cleanup, so later meshes reuse the same object. A failed allocation is not treated
    // as a failed load: m_Carving stays null, and its users here test for that.
    if (!m_Carving)
    {
        void* memory = dtAlloc(sizeof(NavMeshCarving));
        m_Carving = memory ? new (memory) NavMeshCarving(*this) : nullptr;
    }
}

// The crowd is created once and outlives the meshes, so only the part below the first block runs
// for a later mesh. That part is needed every time, since the crowd must be attached to the new
// mesh and query.
bool NavMeshRuntimeManager::InitializeCrowd(float queryRadius)
{
    if (!m_Crowd)
    {
        m_Crowd = NewNavObject<dtAgentCrowd>();
        if (!m_Crowd || !m_Crowd->initialize(4))
        {
            // Dropping the crowd lets the next load try again from the start instead of finding
            // one that was never initialized.
            DeleteNavObject(m_Crowd);
            return false;
        }
        // Quality levels 1-4: level 0's weights with finer sampling.
        static const uint8_t kSampling[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        const dtVelocitySamplerParams base = m_Crowd->avoidanceParams(0);
        for (int level = 1; level <= 4; ++level)
        {
            // Each level starts from a copy of level 0 and replaces three fields. Level 3 reads
            // row 2 and gets 7 divisions, 2 rings and depth 3.
            dtVelocitySamplerParams params = base;
            params.divisions = kSampling[level - 1][0];
            params.rings = kSampling[level - 1][1];
            params.depth = kSampling[level - 1][2];
            m_Crowd->setAvoidanceParams(level, params);
        }
    }
    m_Crowd->setPredictionTime(m_PredictionTime);
    m_Crowd->setPathIterationsPerUpdate(m_PathIterations);
    return m_Crowd->attachMesh(m_Mesh, m_HeightQuery, kSearchNodes, queryRadius);
}

void NavMeshRuntimeManager::ReportCreateFailure(const char* step)
{
    ErrorString(ObjectFormat("Creating NavMesh failed: '%s'", step));
    Cleanup();
}

// The ID is used up even if the insertion fails: with surfaces 1 and 2 loaded, a failed third load
// takes 3 and the next one gets 4. ID 0 is never handed out, because LoadData returns it for
// failure.
int NavMeshRuntimeManager::AddSurface(NavMeshData& data)
{
    const int surfaceId = m_NextSurfaceId == 0 ? 1 : m_NextSurfaceId;
    m_NextSurfaceId = surfaceId + 1;
    NavMeshSurface surface;
    surface.data = &data;
    if (!InsertTiles(data, surfaceId, surface))
        return 0;
    m_HeightQuery->addSurface(surfaceId, data.m_HeightMeshes.data(), data.m_HeightMeshes.size(),
                              data.m_Heightmaps.data(), data.m_Heightmaps.size());
    AddAutomaticLinks(data, surface);
    // The record is stored before carving hears of the surface, because GetTileBounds and
    // FindBakedTile look only at m_Surfaces.
    m_Surfaces[surfaceId] = std::move(surface);
    if (m_Carving)
        m_Carving->AddSurface(surfaceId);
    return surfaceId;
}

bool NavMeshRuntimeManager::InsertTiles(NavMeshData& data, int surfaceId, NavMeshSurface& surface)
{
    for (size_t i = 0; i < data.m_NavMeshTiles.size(); ++i)
    {
        std::vector<UInt8>& blob = data.m_NavMeshTiles[i].m_MeshData;
        if (blob.empty())
            continue;
        // Flags of 0 leave the blob with the asset, and the mesh works on that memory directly.
        // The asset's vector must not be resized or freed while the surface is loaded.
        const NavStatus status = m_Mesh->insertTile(blob.data(), int(blob.size()), 0, uint32_t(surfaceId), nullptr);
        if (NavStatusFailed(status))
        {
            ReportTileFailure(i, status);
            // The tiles already in point into an asset no surface records.
            EraseSurfaceContent(surfaceId, surface);
            return false;
        }
        const dtTileHeader& header = *reinterpret_cast<const dtTileHeader*>(blob.data());
        // Cells are recorded one by one after each successful insert, so a failure at tile 5
        // erases only what went in before it.
        surface.tileCells.push_back(PackCell(header.x, header.y));
    }
    return true;
}

// A link that cannot be added is left out without failing the surface; only accepted links are
// recorded for removal. The area error is logged once per asset, however many links have a bad
// area.
void NavMeshRuntimeManager::AddAutomaticLinks(const NavMeshData& data, NavMeshSurface& surface)
{
    bool reportedArea = false;
    for (const AutoOffMeshLinkData& link : data.m_OffMeshLinks)
    {
        // Area costs exist for areas 0-31 only.
        if (link.m_Area >= kNavAreaCount)
        {
            if (!reportedArea)
                ErrorString(ObjectFormat("Off-mesh link with area %i was not created: areas are 0 to 31. "
                                         "Please rebake the NavMesh.",
                                         int(link.m_Area)));
            reportedArea = true;
            continue;
        }
        dtOffMeshLinkParams params{};
        for (int axis = 0; axis < 3; ++axis)
        {
            params.start[axis] = link.m_Start[axis];
            params.end[axis] = link.m_End[axis];
        }
        params.radius = link.m_Radius;
        params.costOverride = -1.0f;
        params.direction = link.m_LinkDirection;
        // The flag is the bit of the area number: area 3 gives 8.
        params.flags = 1u << (link.m_Area % 32);
        params.area = link.m_Area;
        params.linkType = link.m_LinkType;
        params.userId = 0;
        if (const dtPolygonRef ref = m_Mesh->addOffMeshLink(params))
            surface.connectionRefs.push_back(ref);
    }
}

// Tiles are looked up by cell at this moment instead of by a stored reference, because
// RestoreBakedTile and AddCarvedTile may have exchanged them since loading. A cell whose tile was
// taken out answers 0 and is skipped.
void NavMeshRuntimeManager::EraseSurfaceContent(int surfaceId, const NavMeshSurface& surface)
{
    m_HeightQuery->removeSurface(surfaceId);
    for (uint64_t cell : surface.tileCells)
        if (const dtPolygonRef ref = m_Mesh->tileRefAt(uint32_t(surfaceId), CellX(cell), CellY(cell)))
            m_Mesh->eraseTile(ref, nullptr, nullptr);
    for (dtPolygonRef ref : surface.connectionRefs)
        m_Mesh->removeOffMeshLink(ref);
}

void NavMeshRuntimeManager::UnloadData(int surfaceId)
{
    CompletePendingCarving();
    auto found = m_Surfaces.find(surfaceId);
    if (found == m_Surfaces.end())
        return;
    EraseSurfaceContent(surfaceId, found->second);
    // The record goes only after its content, since EraseSurfaceContent reads it by reference.
    m_Surfaces.erase(found);
    if (m_Surfaces.empty())
        Cleanup();
}

// IDs are gathered first because UnloadData erases from m_Surfaces, which would invalidate the
// iterator of a running loop. One asset loaded twice has two IDs, and both go.
void NavMeshRuntimeManager::UnloadNavMeshData(const NavMeshData& data)
{
    std::vector<int> ids;
    for (const auto& [id, surface] : m_Surfaces)
        if (surface.data == &data)
            ids.push_back(id);
    for (int id : ids)
        UnloadData(id);
}

// The queries go before the mesh they were initialized with.
void NavMeshRuntimeManager::FreeMeshAndQueries()
{
    DeleteNavObject(m_Query);
    DeleteNavObject(m_HeightQuery);
    DeleteNavObject(m_Mesh);
}

// Only the ties to crowd and mesh are cut; the components stay in their lists.
void NavMeshRuntimeManager::DetachComponents()
{
    for (NavMeshAgent* agent : m_Agents)
        agent->RemoveFromCrowd();
    for (OffMeshLink* link : m_Links)
        link->RemoveConnection();
}

void NavMeshRuntimeManager::Cleanup()
{
    CompletePendingCarving();
    // Has to precede the freeing of the mesh, because RemoveOffMeshConnection does nothing once
    // m_Mesh is null.
    DetachComponents();
    FreeMeshAndQueries();
    m_NextSurfaceId = 0;
    m_Surfaces.clear();
    // The crowd keeps its old values for now; InitializeCrowd passes these defaults on at the next
    // load.
    m_PredictionTime = kDefaultPredictionTime;
    m_PathIterations = kDefaultPathIterations;
}

void NavMeshRuntimeManager::CollectLoadedData(std::set<int>& out) const
{
    // Reads through the asset pointer, so each recorded asset must still be alive. An asset loaded
    // twice appears once in the set.
    for (const auto& [id, surface] : m_Surfaces)
        out.insert(surface.data->GetInstanceID());
}

dtPolygonRef NavMeshRuntimeManager::AddOffMeshConnection(const Vector3f& start, const Vector3f& end, uint32_t userId,
                                                         bool bidirectional, int area)
{
    if (!m_Mesh)
        return 0;
    dtOffMeshLinkParams params{};
    for (int axis = 0; axis < 3; ++axis)
    {
        params.start[axis] = start[axis];
        params.end[axis] = end[axis];
    }
    // Link components supply no radius, so the connection takes the baked agent radius. The
    // parameters must therefore belong to the current mesh, which the null test above ensures.
    params.radius = m_BakeParameters.walkableRadius;
    params.costOverride = -1.0f;
    params.direction = bidirectional ? 1 : 0;
    params.flags = 1u << (uint32_t(area) % 32);
    params.area = uint8_t(area);
    params.linkType = 0;
    params.userId = userId;
    return m_Mesh->addOffMeshLink(params);
}

void NavMeshRuntimeManager::RemoveOffMeshConnection(dtPolygonRef ref)
{
    if (m_Mesh)
        m_Mesh->removeOffMeshLink(ref);
}

void NavMeshRuntimeManager::SetOffMeshConnectionCost(dtPolygonRef ref, float cost)
{
    // Every negative cost is folded into -1, the value that new links start with.
    if (m_Mesh)
        m_Mesh->setOffMeshLinkCostOverride(ref, cost < 0.0f ? -1.0f : cost);
}

// Inactive means flags of 0. The area stays on the link when it is switched off, so the bit can be
// rebuilt from it: area 5 gives 32. A link that already has flags is left as it is when activated.
void NavMeshRuntimeManager::SetOffMeshConnectionActive(dtPolygonRef ref, bool active)
{
    if (!m_Mesh)
        return;
    uint32_t flags = 0;
    uint8_t area = 0;
    m_Mesh->polygonFlagsAndArea(ref, &flags, &area);
    if (active && flags == 0)
        m_Mesh->setOffMeshLinkFlags(ref, 1u << (area % 32));
    else if (!active && flags != 0)
        m_Mesh->setOffMeshLinkFlags(ref, 0);
}

// On false the output arguments keep the values they came with.
bool NavMeshRuntimeManager::GetOffMeshConnection(dtPolygonRef ref, Vector3f& start, Vector3f& end,
                                                 float& radius) const
{
    const dtOffMeshLinkEntry* entry = m_Mesh ? m_Mesh->offMeshLinkByRef(ref) : nullptr;
    if (!entry)
        return false;
    start = Vector3f(entry->ends[0].pos[0], entry->ends[0].pos[1], entry->ends[0].pos[2]);
    end = Vector3f(entry->ends[1].pos[0], entry->ends[1].pos[1], entry->ends[1].pos[2]);
    radius = entry->radius;
    return true;
}

void NavMeshRuntimeManager::GetTileBounds(std::vector<NavMeshTileBounds>& out) const
{
    // Results are appended, so the reservation counts what is already in the vector. It is an
    // upper limit, as blobs without a full header add nothing.
    size_t total = out.size();
    for (const auto& [id, surface] : m_Surfaces)
        total += surface.data->m_NavMeshTiles.size();
    out.reserve(total);
    for (const auto& [id, surface] : m_Surfaces)
    {
        for (const NavMeshTileData& tile : surface.data->m_NavMeshTiles)
        {
            // The bounds come from the baked blobs, not from the live mesh, so a tile that carving
            // has removed or replaced is still listed with its original extent.
            const dtTileHeader* header = BakedHeader(tile);
            if (!header)
                continue;
            NavMeshTileBounds bounds;
            for (int axis = 0; axis < 3; ++axis)
            {
                bounds.bmin[axis] = header->bmin[axis];
                bounds.bmax[axis] = header->bmax[axis];
            }
            bounds.x = header->x;
            bounds.y = header->y;
            bounds.surfaceId = id;
            out.push_back(bounds);
        }
    }
}

// The result points into the asset and holds only as long as the asset's tile list is unchanged.
// The tile's cell is stored only in its header, hence the linear search.
const NavMeshTileData* NavMeshRuntimeManager::FindBakedTile(int surfaceId, int x, int y) const
{
    auto found = m_Surfaces.find(surfaceId);
    if (found == m_Surfaces.end())
        return nullptr;
    for (const NavMeshTileData& tile : found->second.data->m_NavMeshTiles)
    {
        const dtTileHeader* header = BakedHeader(tile);
        if (header && header->x == x && header->y == y)
            return &tile;
    }
    return nullptr;
}

void NavMeshRuntimeManager::RemoveTileAt(int surfaceId, int x, int y)
{
    if (!m_Mesh)
        return;
    if (const dtPolygonRef ref = m_Mesh->tileRefAt(uint32_t(surfaceId), x, y))
        m_Mesh->eraseTile(ref, nullptr, nullptr);
}

void NavMeshRuntimeManager::RestoreBakedTile(int surfaceId, int x, int y)
{
    const NavMeshTileData* baked = FindBakedTile(surfaceId, x, y);
    if (!m_Mesh || !baked || baked->m_MeshData.empty())
        return;
    // The live mesh reads the asset's blob in place, as loading inserted it.
    unsigned char* blob = const_cast<unsigned char*>(baked->m_MeshData.data());
    // Comparing data pointers tells a baked tile from a carved one, whose data is a separate
    // block. If the baked tile is already live, nothing is erased or inserted.
    const dtMeshTile* live = m_Mesh->tileAt(uint32_t(surfaceId), x, y);
    if (live && live->data == blob)
        return;
    RemoveTileAt(surfaceId, x, y);
    m_Mesh->insertTile(blob, int(baked->m_MeshData.size()), 0, uint32_t(surfaceId), nullptr);
}

// Takes over the block in every case, including a missing mesh, so the caller must not touch it
// after a failure. The block must come from dtAlloc. The cell is not emptied here; that is
// RemoveTileAt's part.
NavStatus NavMeshRuntimeManager::AddCarvedTile(unsigned char* data, int size, int surfaceId)
{
    const NavStatus status =
        m_Mesh ? m_Mesh->insertTile(data, size, kNavTileOwnsData, uint32_t(surfaceId), nullptr) : NAV_FAILURE;
    if (NavStatusFailed(status))
        dtFree(data);
    return status;
}

// An index other than -1 means already registered, which keeps a component from being listed
// twice. The warning looks for an obstacle that is itself registered, so it comes from whichever
// of the two registers second, and registration goes on regardless.
void NavMeshRuntimeManager::RegisterAgent(NavMeshAgent& agent, int& index)
{
    if (index != -1)
        return;
    Kyvex::GameObject* gameObject = agent.GetGameObject();
    NavMeshObstacle* obstacle = gameObject ? gameObject->QueryComponent<NavMeshObstacle>() : nullptr;
    WarnWhenBothRegistered(agent, obstacle && obstacle->ManagerIndex() != -1);
    index = int(m_Agents.size());
    m_Agents.push_back(&agent);
}

void NavMeshRuntimeManager::UnregisterAgent(int& index)
{
    RemoveFromList(m_Agents, index, [](NavMeshAgent* agent) -> int& { return agent->ManagerIndex(); });
}

void NavMeshRuntimeManager::RegisterObstacle(NavMeshObstacle& obstacle, int& index)
{
    if (index != -1)
        return;
    Kyvex::GameObject* gameObject = obstacle.GetGameObject();
    NavMeshAgent* agent = gameObject ? gameObject->QueryComponent<NavMeshAgent>() : nullptr;
    WarnWhenBothRegistered(obstacle, agent && agent->ManagerIndex() != -1);
    index = int(m_Obstacles.size());
    // Both handles start at -1: registering only lists the obstacle, without entering it in
    // carving or the crowd.
    m_Obstacles.push_back(NavMeshObstacleEntry{&obstacle, -1, -1});
}

void NavMeshRuntimeManager::UnregisterObstacle(int& index)
{
    // The handles are given back before the entry leaves the list, since RemoveFromList overwrites
    // the slot with the last entry and the handles would be lost.
    if (index >= 0 && index < int(m_Obstacles.size()))
    {
        NavMeshObstacleEntry& entry = m_Obstacles[index];
        if (m_Carving && entry.carveHandle != -1)
            m_Carving->RemoveObstacle(entry.carveHandle);
        if (m_Crowd && entry.crowdHandle != -1)
            m_Crowd->unregisterObstacle(entry.crowdHandle);
    }
    RemoveFromList(m_Obstacles, index,
                   [](NavMeshObstacleEntry& entry) -> int& { return entry.obstacle->ManagerIndex(); });
}

void NavMeshRuntimeManager::RegisterOffMeshLink(OffMeshLink& link, int& index)
{
    if (index != -1)
        return;
    index = int(m_Links.size());
    m_Links.push_back(&link);
}

void NavMeshRuntimeManager::UnregisterOffMeshLink(int& index)
{
    RemoveFromList(m_Links, index, [](OffMeshLink* link) -> int& { return link->ManagerIndex(); });
}

// A second call changes nothing, so the existing manager and its registrations survive.
void InitializeNavMeshRuntimeManager()
{
    if (gNavMeshRuntimeManager)
        return;
    gNavMeshRuntimeManager = KYVEX_NEW(NavMeshRuntimeManager, kMemAI)();
    GetPlayerLoopHooks().slots[kHookNavigationUpdate] = NavigationUpdateStep;
    GetPlayerLoopHooks().slots[kHookNavigationObstacles] = NavigationObstaclesStep;
}

void CleanupNavMeshRuntimeManager()
{
    if (gNavMeshRuntimeManager)
        KYVEX_DELETE(gNavMeshRuntimeManager, kMemAI);
    // The steps stay in their player-loop slots; they fetch this pointer on each run and skip
    // their work once it is null.
    gNavMeshRuntimeManager = nullptr;
}

NavMeshRuntimeManager* GetNavMeshRuntimeManager() { return gNavMeshRuntimeManager; }
