#pragma once
// NavMeshRuntimeManager: the one process-wide navigation object. It holds
// the live mesh assembled from every loaded NavMeshData (each one a surface
// under its own surface ID, so the meshes of several loaded scenes live side
// by side, provided they were baked with identical settings), the path
// query, the height query and the crowd, and the off-mesh connections of
// the link components. Failures of the navigation runtime (which only
// returns status words) become log messages here.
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
// Threading: main thread only.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Navigation/Runtime/NavMesh.h"

class dtAgentCrowd;
class dtNavMeshQuery;
class HeightMeshQuery;
class NavMeshData;
struct NavMeshTileData;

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

    // The step before the behaviours' Update: the crowd moves its agents.
    void Update();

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

    NavMeshParams m_BakeParameters;
    float m_PredictionTime = kDefaultPredictionTime;
    int m_PathIterations = kDefaultPathIterations;
    dtAgentCrowd* m_Crowd = nullptr;
    dtNavMesh* m_Mesh = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    HeightMeshQuery* m_HeightQuery = nullptr;
    int m_NextSurfaceId = 0;  // 0: none handed out yet
    std::map<int, NavMeshSurface> m_Surfaces;
};

// The manager's life, run by NavMeshSettings' class hooks: creating it also
// installs the navigation step before Update in the player loop (the step
// does nothing while no manager exists).
void InitializeNavMeshRuntimeManager();
void CleanupNavMeshRuntimeManager();
// Null before InitializeNavMeshRuntimeManager and after the clean-up.
NavMeshRuntimeManager* GetNavMeshRuntimeManager();
