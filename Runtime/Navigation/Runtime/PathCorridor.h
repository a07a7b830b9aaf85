#pragma once
// dtAgentCorridor: a crowd agent's path as a corridor of polygons from the
// one under its position (path[0]) to the one of its target. Moving trims
// the polygons left behind from the front, shortcuts found by rays or small
// searches replace the front, and steering corners are string-pulled from
// the corridor on demand. The corridor keeps the mesh's change stamp of the
// time its path was found, so a path found before an off-mesh link changed
// is recognised as stale.
//
// Ownership and threading: the path array comes from the allocation hooks
// and belongs to the corridor; a corridor belongs to one agent, touched by
// one job at a time. The queries passed in must serve only that job.
#include <cstdint>

#include "Runtime/Navigation/Runtime/NavMeshQuery.h"

enum : uint8_t
{
    kNavCorridorValid = 1,    // the path starts at a real polygon
    kNavCorridorPartial = 2,  // the path ends short of the target
};

class dtAgentCorridor
{
public:
    dtAgentCorridor() = default;
    ~dtAgentCorridor();
    dtAgentCorridor(const dtAgentCorridor&) = delete;
    dtAgentCorridor& operator=(const dtAgentCorridor&) = delete;
    // Moving hands the path array over (records of a growing crowd move).
    dtAgentCorridor(dtAgentCorridor&& other) noexcept;
    // Frees the path array (the corridor keeps its position and target).
    void freePath();

    // Room for maxPath references (also the step the array grows by).
    bool allocatePath(const dtNavMesh* mesh, int maxPath);
    void resetTo(dtPolygonRef ref, const float* pos);
    void invalidate();
    // The agent has arrived.
    void collapseToTarget();
    // n >= 1; the target's height is taken from the last polygon. The stamp
    // is left to the caller (the search that found the path).
    void replacePath(const float* target, const dtNavMeshQuery& query, const dtPolygonRef* path, int n, bool partial);
    // Up to max corners ahead; an off-mesh link is always the last corner.
    NavStatus cornersAhead(float* outVerts, uint8_t* outFlags, dtPolygonRef* outRefs, int& outCount, int max,
                           const dtNavMeshQuery& query) const;
    // A move constrained to the surface; false (and the corridor invalid)
    // when the slide fails.
    bool advancePosition(const float* newPos, dtNavMeshQuery& query, const dtQueryFilter& filter);
    bool shortcutByRay(const float* next, const dtNavMeshQuery& query, const dtQueryFilter& filter);
    bool shortcutBySearch(dtNavMeshQuery& query, const dtQueryFilter& filter);
    // Enters an off-mesh link on the path: the path continues beyond it and
    // the position becomes the link's far end.
    bool enterOffMeshLink(dtPolygonRef linkRef, float* outStart, float* outEnd, const dtNavMeshQuery& query);

    void setValid(bool valid);
    void markStale(bool stale);
    bool isStale() const;
    // Sets the target when ref is the path's last polygon and the path is
    // not stale.
    bool retarget(dtPolygonRef ref, const float* pos);
    void setStamp(uint32_t stamp) { m_Stamp = stamp; }

    const float* position() const { return m_Position; }
    const float* target() const { return m_Target; }
    const dtPolygonRef* path() const { return m_Path; }
    int pathCount() const { return m_Count; }
    int capacity() const { return m_Capacity; }
    dtPolygonRef firstPolygon() const { return m_Count > 0 ? m_Path[0] : 0; }
    dtPolygonRef lastPolygon() const { return m_Count > 0 ? m_Path[m_Count - 1] : 0; }
    bool isValid() const { return (m_Flags & kNavCorridorValid) != 0; }
    bool isPartial() const { return (m_Flags & kNavCorridorPartial) != 0; }
    uint32_t stamp() const { return m_Stamp; }

private:
    uint32_t meshStamp() const { return m_Mesh ? uint32_t(m_Mesh->changeStamp()) : 0; }

    float m_Position[3] = {};
    float m_Target[3] = {};
    const dtNavMesh* m_Mesh = nullptr;
    dtPolygonRef* m_Path = nullptr;
    int m_Count = 0;
    int m_Capacity = 0;
    int m_GrowthStep = 0;
    uint8_t m_Flags = 0;
    uint32_t m_Stamp = 0;
};

// Merges the polygons a slide visited (start first) into a path: the path
// continues from the last polygon it shares with them, which the visited
// polygons then lead up to in reverse. Returns the new count (at most max).
int spliceMovedPrefix(dtPolygonRef* path, int n, int max, const dtPolygonRef* visited, int nv);
// Replaces the front of a path with a shortcut (visited, start first) up to
// the first polygon they share. Returns the new count (at most max).
int spliceShortcutPrefix(dtPolygonRef* path, int n, int max, const dtPolygonRef* visited, int nv);
