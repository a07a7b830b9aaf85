#pragma once
// dtNearbyWalls: the wall segments of the mesh around one crowd agent, the
// nearest eight by x-z distance, cached until the agent has moved far
// enough for the crowd to refresh them. Lives inside the agent record; one
// job touches it at a time.
#include "Runtime/Navigation/Runtime/NavMeshQuery.h"

struct dtWallSegment
{
    float p[3];
    float q[3];
    float d;  // squared x-z distance from the center
};

class dtNearbyWalls
{
public:
    enum
    {
        kMaxSegments = 8,
        kMaxPolygons = 16,
        kMaxSegmentsPerPolygon = 18,
    };
    dtNearbyWalls() { clearWalls(); }

    void clearWalls();
    // Walls (not portals) of the polygons within range of pos; ref 0 clears.
    void refresh(dtPolygonRef ref, const float* pos, dtNavMeshQuery& query, const dtQueryFilter& filter, float range);
    // Keeps the eight nearest, ascending by d.
    void insertWall(const float* segment, float d);

    const float* center() const { return m_Center; }
    int count() const { return m_Count; }
    const dtWallSegment& segment(int i) const { return m_Segments[i]; }

private:
    float m_Center[3];
    dtWallSegment m_Segments[kMaxSegments];
    int m_Count = 0;
};
