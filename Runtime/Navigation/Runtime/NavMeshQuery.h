#pragma once
// dtNavMeshQuery: the questions agents and the runtime ask of a dtNavMesh:
// the nearest polygon, closest points and heights on a polygon, the
// lowest-cost polygon path (A*, runnable in slices), the corner points of a
// path (string pulling), sliding along the surface, rays across polygons,
// and the polygons and walls near an agent.
//
// Every query takes a dtQueryFilter: a polygon or off-mesh link is passable
// when its flags share a bit with the include mask, and crossing it costs
// distance x the area cost of its area.
//
// Ownership and threading: a query owns its search nodes and open list, so
// one thread uses it at a time; any number of queries may read one mesh
// while the mesh does not change. No operation allocates: breadth-first
// queries use a 64-node pool and a 48-entry queue, and results past these
// limits are dropped.
#include <cstdint>

#include "Runtime/Navigation/Runtime/NavMesh.h"
#include "Runtime/Navigation/Runtime/NavNodePool.h"

struct dtQueryFilter
{
    float areaCost[kNavAreaCount];  // per area byte, >= 0
    uint32_t includeFlags = 0xFFFFFFFFu;

    dtQueryFilter()
    {
        for (float& cost : areaCost)
            cost = 1.0f;
    }
    bool passes(uint32_t flags) const { return (flags & includeFlags) != 0; }
};

struct dtRaycastHit
{
    float t = 0.0f;  // 1 when the end was reached, else where the ray left the last polygon
    float hitNormal[2] = {0.0f, 0.0f};  // x, z; unit, zero when no wall was hit
    float pathCost = 0.0f;
    dtPolygonRef lastPolygon = 0;
    // Beyond the hit edge: the polygon the filter refused, 0 for a wall,
    // the last polygon when the end was reached.
    dtPolygonRef nextPolygon = 0;
};

// Point flags of a straight path.
enum : uint8_t
{
    kNavStraightPathStart = 1,
    kNavStraightPathEnd = 2,
    kNavStraightPathOffMeshLink = 4,
};

enum
{
    kNavSmallPoolNodes = 64,
    kNavSmallPoolBuckets = 32,
    kNavBreadthFirstQueue = 48,
    kNavMaxNeighboursPerEdge = 4,
    kNavMaxBorderIntervals = 16,
};

class dtNavMeshQuery
{
public:
    dtNavMeshQuery() = default;
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    // The small pool, and with maxNodes > 0 the main pool (buckets: the
    // next power of two of maxNodes / 4) and open list. With maxNodes 0 the
    // path search must not be used. NAV_FAILURE | NAV_OUT_OF_MEMORY when an
    // allocation fails.
    NavStatus initialize(const dtNavMesh* mesh, int maxNodes);
    const dtNavMesh* mesh() const { return m_Mesh; }
    const dtSearchNodePool& mainPool() const { return m_MainPool; }

    NavStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter& filter,
                              dtPolygonRef* outRef, float* outPoint) const;
    NavStatus nearestPointOnPolygon(dtPolygonRef ref, const float* pos, float* out) const;
    NavStatus nearestPointOnPolygonBoundary(dtPolygonRef ref, const float* pos, float* out) const;
    NavStatus polygonHeight(dtPolygonRef ref, const float* pos, float& outHeight) const;

    // Sliced A*: begin, continue any number of times, finish, copy.
    NavStatus beginPathSearch(dtPolygonRef start, dtPolygonRef end, const float* startPos, const float* endPos,
                              const dtQueryFilter& filter);
    NavStatus continuePathSearch(int maxIterations, int* outIterations);
    NavStatus finishPathSearch(int& outLength);
    NavStatus finishPartialPathSearch(const dtPolygonRef* existing, int existingCount, int& outLength);
    // Ends the search.
    NavStatus copySearchPath(dtPolygonRef* outPath, int& outCount, int max);
    // The whole search in one call.
    NavStatus findPath(dtPolygonRef start, dtPolygonRef end, const float* startPos, const float* endPos,
                       const dtQueryFilter& filter, dtPolygonRef* outPath, int& outCount, int max);

    // The portal between two adjacent references.
    NavStatus edgeBetween(dtPolygonRef from, dtPolygonRef to, float* outA, float* outB) const;
    float areaCostOf(const dtQueryFilter& filter, dtPolygonRef ref) const;

    // Corner points of a polygon path (kNavStraightPath* flags).
    NavStatus buildStraightPath(const float* startPos, const float* endPos, const dtPolygonRef* path, int pathCount,
                                float* outPoints, uint8_t* outFlags, dtPolygonRef* outRefs, int& outCount,
                                int max) const;
    NavStatus slideAlongSurface(dtPolygonRef start, const float* startPos, const float* endPos,
                                const dtQueryFilter& filter, float* outPos, dtPolygonRef* outVisited,
                                int& outCount, int max);
    NavStatus castRay(dtPolygonRef start, const float* startPos, const float* endPos, const dtQueryFilter& filter,
                      dtRaycastHit& hit, dtPolygonRef* outPath, int* outCount, int max) const;
    NavStatus collectNeighbourPolygons(dtPolygonRef start, const float* center, const dtQueryFilter& filter,
                                       dtPolygonRef* outRefs, dtPolygonRef* outParents, int& outCount, int max,
                                       float radius);
    // Segments are 6 floats (two points).
    NavStatus collectWallSegments(dtPolygonRef ref, const dtQueryFilter& filter, float* outSegments,
                                  dtPolygonRef* outRefs, int& outCount, int max) const;

private:
    struct SearchState
    {
        NavStatus status = NAV_FAILURE;
        dtSearchNode* bestNode = nullptr;
        dtSearchNode* firstPathNode = nullptr;  // set once the chain is turned around
        int pathLength = 0;
        float bestHeuristic = 0.0f;
        dtPolygonRef start = 0;
        dtPolygonRef end = 0;
        float startPos[3] = {};
        float endPos[3] = {};
        const dtQueryFilter* filter = nullptr;
    };
    bool passes(const dtQueryFilter& filter, dtPolygonRef ref) const;
    void expandLinks(dtSearchNode& node, dtPolygonRef parentRef);
    int reverseChain(dtSearchNode* last);
    dtSearchNode* parentOf(const dtSearchNode& node, const dtSearchNodePool& pool) const;

    const dtNavMesh* m_Mesh = nullptr;
    SearchState m_Search;
    dtSearchNodePool m_SmallPool;
    dtSearchNodePool m_MainPool;
    dtSearchOpenList m_Open;
};

// A query made with dtAlloc, null when it cannot be made; freed with
// dtFreeNavMeshQuery.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* mesh, int maxNodes);
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
