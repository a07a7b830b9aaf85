/*
 * Gathers the blocking polygon edges around a position into a small sorted cache. A refresh
 * empties the cache, asks the query for the polygons in range and then for each one's edges, and
 * offers the near ones to the sorted insert, which drops the farthest when full.
 */
#include "Runtime/Navigation/Runtime/NearbyWalls.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "Runtime/Navigation/Runtime/NavGeometry.h"

void dtNearbyWalls::clearWalls()
{
    // FLT_MAX marks a center that no real position is near.
    std::fill(m_Center, m_Center + 3, FLT_MAX);
    m_Count = 0;
}

void dtNearbyWalls::insertWall(const float* segment, float d)
{
    int at = m_Count;
    if (m_Count == 0)
        at = 0;
    else if (d >= m_Segments[m_Count - 1].d)
    {
        if (m_Count >= kMaxSegments)
            return;
    }
    else
    {
        at = 0;
        while (at < m_Count && m_Segments[at].d < d)
            ++at;
        // When the list is full the last entry falls off: with 8 walls and at = 3, entries 3 to 6
        // move to 4 to 7.
        const int moved = std::min(m_Count, kMaxSegments - 1) - at;
        if (moved > 0)
            std::memmove(&m_Segments[at + 1], &m_Segments[at], sizeof(dtWallSegment) * size_t(moved));
    }
    dtWallSegment& wall = m_Segments[at];
    std::memcpy(wall.p, segment, sizeof(wall.p));
    std::memcpy(wall.q, segment + 3, sizeof(wall.q));
    wall.d = d;
    m_Count = std::min(m_Count + 1, int(kMaxSegments));
}

void dtNearbyWalls::refresh(dtPolygonRef ref, const float* pos, dtNavMeshQuery& query, const dtQueryFilter& filter,
                            float range)
{
    if (ref == 0)
    {
        clearWalls();
        return;
    }
    std::memcpy(m_Center, pos, sizeof(m_Center));
    m_Count = 0;
    dtPolygonRef polygons[kMaxPolygons];
    int polygonCount = 0;
    query.collectNeighbourPolygons(ref, pos, filter, polygons, nullptr, polygonCount, kMaxPolygons, range);
    const float rangeSq = range * range;
    for (int i = 0; i < polygonCount; ++i)
    {
        float segments[kMaxSegmentsPerPolygon * 6];
        dtPolygonRef refs[kMaxSegmentsPerPolygon];
        int count = 0;
        query.collectWallSegments(polygons[i], filter, segments, refs, count, kMaxSegmentsPerPolygon);
        for (int k = 0; k < count; ++k)
        {
            // An edge whose neighbour the filter accepts is a portal; one with no neighbour, or a
            // refused one, blocks and is kept.
            if (refs[k] != 0 && filter.passes(query.mesh()->polygonFlags(refs[k])))
                continue;
            const float* segment = &segments[k * 6];
            float along;
            const float d = segmentDistanceSq2D(pos, segment, segment + 3, along);
            if (d <= rangeSq)
                insertWall(segment, d);
        }
    }
}
