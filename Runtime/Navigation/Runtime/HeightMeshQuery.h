#pragma once
// Exact agent heights. The navigation polygons follow the walkable surface
// only roughly; a baked mesh may carry exact height meshes and references to
// terrains. HeightMeshQuery snaps a position's height to the highest of
// these surfaces lying just under it (within the vertical offset above it):
// applied to every agent after it moved and to a new agent's start point.
//
// Ownership: the query keeps pointers into the registered arrays (held by
// the NavMeshData asset), which must outlive the registration.
// Threading: registration on the main thread outside the crowd update;
// snapHeight only reads and may run on several jobs at once. Terrains are
// sampled through the terrain module (ITerrainManager), their data objects
// found in the instance-ID map without loading.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Objects/PPtr.h"

// A height-mesh bounds node: a leaf (i >= 0) holds triangles i .. i + n - 1;
// an inner node (i < 0) spans -i nodes, itself included.
struct HeightMeshBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t i = 0;
    int32_t n = 0;

    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        transfer.Transfer(i, "i");
        transfer.Transfer(n, "n");
    }
};

struct HeightMeshData
{
    std::vector<Vector3f> vertices;
    std::vector<int32_t> indices;  // three per triangle
    std::vector<HeightMeshBVNode> nodes;  // empty: test every triangle
    AABB bounds;

    static const char* GetTypeString() { return "HeightMeshData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "m_Vertices");
        transfer.Transfer(indices, "m_Indices");
        transfer.Transfer(bounds, "m_Bounds");
        transfer.Transfer(nodes, "m_Nodes");
    }
};

struct HeightmapData
{
    Vector3f position;  // world position of the terrain
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(position, "position");
        transfer.Transfer(terrainData, "terrainData");
    }
};

// Whether a height mesh read from a file can be queried safely: whole
// triangles whose indices name vertices, leaves whose triangle ranges stay
// inside the triangles, escape offsets that stay inside the node array.
bool IsValidHeightMesh(const HeightMeshData& mesh);

class HeightMeshQuery
{
public:
    HeightMeshQuery() = default;
    virtual ~HeightMeshQuery() = default;

    // verticalOffset: how far above a position a surface may lie and still
    // be snapped to (the runtime passes 1.05 x walkableClimb). The sample
    // square's half size is cellSize, at least 0.001.
    void initialize(float verticalOffset, float cellSize);
    float verticalOffset() const { return m_VerticalOffset; }
    float sampleHalfSize() const { return m_SampleHalfSize; }

    // Registers a surface's height meshes and heightmaps (replacing an entry
    // of that ID) when either is non-empty. Height meshes that are not valid
    // are left out (NavMeshData drops and reports them when it reads them);
    // returns how many.
    int addSurface(int surfaceId, const HeightMeshData* meshes, size_t meshCount, const HeightmapData* heightmaps,
                   size_t heightmapCount);
    void removeSurface(int surfaceId);
    bool hasData() const { return !m_Surfaces.empty(); }

    // Moves pos[1] onto the chosen surface; false (pos unchanged) when no
    // surface lies under pos[1] + the vertical offset.
    bool snapHeight(float* pos) const;

private:
    struct Surface
    {
        std::vector<const HeightMeshData*> meshes;
        const HeightmapData* heightmaps = nullptr;
        size_t heightmapCount = 0;
    };
    void sampleMesh(const HeightMeshData& mesh, const Vector3f& q, float& best) const;
    void sampleTriangle(const HeightMeshData& mesh, int triangle, const Vector3f& q, float& best) const;

    std::map<int, Surface> m_Surfaces;
    float m_VerticalOffset = 0.0f;
    float m_SampleHalfSize = 0.001f;
};
