#pragma once
// NavMeshRuntimeManager: the one process-wide navigation object. It holds
// the live mesh assembled from every loaded NavMeshData (each one a surface
// under its own surface ID, so the meshes of several loaded scenes live side
// by side, provided they were baked with identical settings), the path
// query, the height query and the crowd, and the off-mesh connections of
// the link components, the carving scheduler, and the registration lists of
// the agent, obstacle and link components. Failures of the navigation
// runtime (which only returns status words) become log messages here.
//
// Per frame, through player-loop hooks 0 and 1: before the behaviours'
// Update, Update applies last frame's carve results, keeps agents on
// re-created links, updates the links, simulates the crowd and writes the
// agents back to their transforms (in at most 16 worker jobs; agents nested
// under another agent's transform are written after them on the main
// thread, parents first, so no job reads a transform another job writes).
// After Update, UpdateObstacles tracks obstacle movement and decides between
// carving and crowd avoidance, and UpdateCarving starts the carve jobs,
// which run into the next frame.
//
// Surface IDs start at 1 and restart at 1 once everything is unloaded. The
// first load creates the mesh and its queries (and, once, the crowd); the
// last unload, a failed first load or Cleanup returns to the state without
// data, in which mesh, query and height query are null.
//
// Ownership: owns the mesh, the queries and the crowd; the tile blobs stay
// owned by their NavMeshData assets (carved tiles by the mesh), so an asset
// must be unloaded before it goes (NavMeshData does that on destroy). All
// runtime memory comes through the five allocation hooks the manager
// installs (navigation label, temporary label; 16-byte aligned).
//
// Carve jobs outlive a frame: loading, unloading and clean-up complete them
// first (they read the surfaces and the baked blobs).
//
// Threading: main thread only (the write-back and carve jobs it starts read
// what the main thread leaves alone until it waits for them).
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Navigation/Runtime/NavMesh.h"

class dtAgentCrowd;
class dtNavMeshQuery;
class HeightMeshQuery;
class NavMeshAgent;
class NavMeshCarving;
class NavMeshData;
class NavMeshObstacle;
class OffMeshLink;
class Transform;
struct NavMeshTileData;

// A registered obstacle with its carving and crowd registrations.
struct NavMeshObstacleEntry
{
    NavMeshObstacle* obstacle = nullptr;
    int32_t carveHandle = -1;  // -1: not registered with carving
    int32_t crowdHandle = -1;  // -1: not in the crowd
};

// One write-back job: a block of agents and their per-frame entries.
struct AgentTransformJob
{
    NavMeshAgent* const* agents = nullptr;
    Transform** transforms = nullptr;
    uint32_t* changeFlags = nullptr;  // kAgentUpdate* bits written
    int32_t count = 0;
    float deltaTime = 0.0f;           // seconds
};

// One loaded NavMeshData: what it put into the live mesh, so unloading
// touches only its own tiles and links.
struct NavMeshSurface
{
    NavMeshData* data = nullptr;              // not owned
    std::vector<uint64_t> tileCells;          // x in the low 32 bits, y in the high 32 bits
    std::vector<dtPolygonRef> connectionRefs; // automatic off-mesh links added from data
};

// A baked tile's bounds, for carving.
struct NavMeshTileBounds
{
    float bmin[3];
    float bmax[3];
    int32_t x;
    int32_t y;
    int32_t surfaceId;
};

class NavMeshRuntimeManager
{
public:
    // Search nodes of the path query and of the crowd's queries.
    static constexpr int kSearchNodes = 4096;
    // Largest difference of the compared bake parameters between surfaces.
    static constexpr float kBakeSettingsTolerance = 1e-5f;
    static constexpr float kDefaultPredictionTime = 2.0f;  // seconds
    static constexpr int kDefaultPathIterations = 100;     // per update
    static constexpr int kMaxAgentJobs = 16;
    static constexpr int kAgentsPerJob = 10;  // one job per started ten agents

    NavMeshRuntimeManager();
    ~NavMeshRuntimeManager();
    NavMeshRuntimeManager(const NavMeshRuntimeManager&) = delete;
    NavMeshRuntimeManager& operator=(const NavMeshRuntimeManager&) = delete;

    // The surface ID of the new surface, 0 when it failed (the failure is
    // logged; an asset without tiles into an empty runtime logs nothing).
    int LoadData(NavMeshData& data);
    void UnloadData(int surfaceId);
    // Unloads every surface made from this asset.
    void UnloadNavMeshData(const NavMeshData& data);
    void Cleanup();
    // Inserts the instance ID of every loaded NavMeshData.
    void CollectLoadedData(std::set<int>& out) const;

    // Off-mesh connections of link components; all 0 / false while there is
    // no mesh.
    dtPolygonRef AddOffMeshConnection(const Vector3f& start, const Vector3f& end, uint32_t userId,
                                      bool bidirectional, int area);
    void RemoveOffMeshConnection(dtPolygonRef ref);
    void SetOffMeshConnectionCost(dtPolygonRef ref, float cost);
    void SetOffMeshConnectionActive(dtPolygonRef ref, bool active);
    bool GetOffMeshConnection(dtPolygonRef ref, Vector3f& start, Vector3f& end, float& radius) const;

    // Carving support: the baked tiles' bounds (surfaces in ID order, empty
    // blobs skipped), a surface's baked tile at a cell, and the live tile at
    // a cell taken out, restored to the baked one or replaced by a carved
    // blob (owned by the mesh; freed with dtFree when refused).
    void GetTileBounds(std::vector<NavMeshTileBounds>& out) const;
    const NavMeshTileData* FindBakedTile(int surfaceId, int x, int y) const;
    void RemoveTileAt(int surfaceId, int x, int y);
    void RestoreBakedTile(int surfaceId, int x, int y);
    NavStatus AddCarvedTile(unsigned char* data, int size, int surfaceId);

    // Components. Register appends and writes the index; unregister moves
    // the last entry into the gap and sets the caller's index to -1.
    void RegisterAgent(NavMeshAgent& agent, int& index);
    void UnregisterAgent(int& index);
    void RegisterObstacle(NavMeshObstacle& obstacle, int& index);
    void UnregisterObstacle(int& index);
    void RegisterOffMeshLink(OffMeshLink& link, int& index);
    void UnregisterOffMeshLink(int& index);

    // Hook 0 (before the behaviours' Update) and hook 1 (after them).
    void Update();
    void UpdateOffMeshLinks();
    void UpdateCrowd();
    void UpdateObstacles();
    void UpdateCarving();

    // The write-back split: fills the block sizes in list order and answers
    // the job count, min(agents / 10 + 1, 16).
    static int SplitAgentJobs(int agentCount, std::array<int, kMaxAgentJobs>& blockSizes);
    static void UpdateAgentTransformsJob(void* jobs, uint32_t index);
    // Jobs of the last write-back, 0 when none ran.
    int LastAgentJobCount() const { return m_LastAgentJobCount; }

    const std::vector<NavMeshAgent*>& GetAgents() const { return m_Agents; }
    const std::vector<NavMeshObstacleEntry>& GetObstacles() const { return m_Obstacles; }
    const std::vector<OffMeshLink*>& GetOffMeshLinks() const { return m_Links; }
    NavMeshCarving* GetCarving() const { return m_Carving; }

    const NavMeshParams& GetBakeParameters() const { return m_BakeParameters; }
    const dtNavMesh* GetNavMesh() const { return m_Mesh; }
    const dtNavMeshQuery* GetNavMeshQuery() const { return m_Query; }
    const HeightMeshQuery* GetHeightMeshQuery() const { return m_HeightQuery; }
    dtAgentCrowd* GetCrowd() const { return m_Crowd; }
    const std::map<int, NavMeshSurface>& GetSurfaces() const { return m_Surfaces; }

private:
    void CreateNavMesh(const NavMeshData& data);
    bool InitializeCrowd(float queryRadius);
    void ReportCreateFailure(const char* step);
    int AddSurface(NavMeshData& data);
    bool InsertTiles(NavMeshData& data, int surfaceId, NavMeshSurface& surface);
    void AddAutomaticLinks(const NavMeshData& data, NavMeshSurface& surface);
    void EraseSurfaceContent(int surfaceId, const NavMeshSurface& surface);
    void FreeMeshAndQueries();
    void DetachComponents();
    void CompletePendingCarving();
    void UpdateObstacleInCrowd(NavMeshObstacleEntry& entry);
    void WriteBackAgents(float deltaTime);
    void SendAgentNotifications(const std::vector<Transform*>& transforms, const std::vector<uint32_t>& flags);

    NavMeshParams m_BakeParameters;
    float m_PredictionTime = kDefaultPredictionTime;
    int m_PathIterations = kDefaultPathIterations;
    dtAgentCrowd* m_Crowd = nullptr;
    dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
    int m_NextSurfaceId = 0;  // 0: none handed out yet
    std::map<int, NavMeshSurface> m_Surfaces;
    std::vector<NavMeshAgent*> m_Agents;
    std::vector<NavMeshObstacleEntry> m_Obstacles;
    std::vector<OffMeshLink*> m_Links;
    NavMeshCarving* m_Carving = nullptr;  // from the first mesh until the manager goes
    int m_LastAgentJobCount = 0;
};

// The manager's life, run by NavMeshSettings' class hooks: creating it also
// installs the navigation steps before and after Update in the player loop
// (they do nothing while no manager exists).
void InitializeNavMeshRuntimeManager();
void CleanupNavMeshRuntimeManager();
// Null before InitializeNavMeshRuntimeManager and after the clean-up.
NavMeshRuntimeManager* GetNavMeshRuntimeManager();
