/*
 * Keeps an agent's strip of polygons from its position to its target and repairs it as the agent
 * moves. Moves and shortcuts ask the query for the polygons crossed and splice that list onto the
 * front, so the strip is not searched again from scratch. The object owns its path buffer, and
 * allocation comes first, since without capacity there is no room for a path. A stamp compared
 * with the mesh's tells whether the strip is out of date.
 */
#include "Runtime/Navigation/Runtime/PathCorridor.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavVector.h"

namespace
{
// The largest index of path holding a reference of visited, and the
// smallest index of visited holding that reference; false when none.
bool FindCommon(const dtPolygonRef* path, int n, const dtPolygonRef* visited, int nv, int& outPath, int& outVisited)
{
    for (int i = n - 1; i >= 0; --i)
    {
        for (int j = 0; j < nv; ++j)
        {
            if (path[i] == visited[j])
            {
                outPath = i;
                outVisited = j;
                return true;
            }
        }
    }
    return false;
}

// Moves path[from .. n - 1] (cut to fit max behind a prefix of prefixLength)
// to start at prefixLength; returns how many were kept.
int KeepTail(dtPolygonRef* path, int n, int max, int from, int prefixLength)
{
    const int kept = std::max(0, std::min(n - from, max - prefixLength));
    std::memmove(path + prefixLength, path + from, sizeof(dtPolygonRef) * size_t(kept));
    return kept;
}
}  // namespace

// visited runs from the old polygon to the new one, so its part from the meeting point on goes in
// front, reversed. Path A B C D with visited A B E meets at B and becomes E B C D.
int spliceMovedPrefix(dtPolygonRef* path, int n, int max, const dtPolygonRef* visited, int nv)
{
    int i, j;
    if (!FindCommon(path, n, visited, nv, i, j))
        return n;
    const int prefix = std::min(nv - j, max);
    // The tail moves first, since writing the prefix could overwrite it.
    const int kept = KeepTail(path, n, max, i + 1, prefix);
    for (int k = 0; k < prefix; ++k)
        path[k] = visited[nv - 1 - k];
    return prefix + kept;
}

// Here visited runs the same way as the path: A B C D with visited A E C meets at C, takes A E and
// keeps C D. A meeting at visited's first entry shortens nothing, so the path stays.
int spliceShortcutPrefix(dtPolygonRef* path, int n, int max, const dtPolygonRef* visited, int nv)
{
    int i, j;
    if (!FindCommon(path, n, visited, nv, i, j) || j <= 0)
        return n;
    const int prefix = std::min(j, max);
    const int kept = KeepTail(path, n, max, i, prefix);
    for (int k = 0; k < prefix; ++k)
        path[k] = visited[k];
    return prefix + kept;
}

dtAgentCorridor::~dtAgentCorridor() { dtFree(m_Path); }

dtAgentCorridor::dtAgentCorridor(dtAgentCorridor&& other) noexcept
{
    std::memcpy(m_Position, other.m_Position, sizeof(m_Position));
    std::memcpy(m_Target, other.m_Target, sizeof(m_Target));
    m_Mesh = other.m_Mesh;
    m_Path = other.m_Path;
    m_Count = other.m_Count;
    m_Capacity = other.m_Capacity;
    m_GrowthStep = other.m_GrowthStep;
    m_Flags = other.m_Flags;
    m_Stamp = other.m_Stamp;
    // Leaves the buffer with one owner, so the other's destructor does not free it again.
    other.m_Path = nullptr;
    other.m_Count = other.m_Capacity = 0;
}

void dtAgentCorridor::freePath()
{
    dtFree(m_Path);
    m_Path = nullptr;
    // A zero growth step also stops replacePath from growing the buffer until allocatePath
    // succeeds again.
    m_Count = m_Capacity = m_GrowthStep = 0;
}

bool dtAgentCorridor::allocatePath(const dtNavMesh* mesh, int maxPath)
{
    dtFree(m_Path);
    m_Mesh = mesh;
    m_Path = maxPath > 0 ? static_cast<dtPolygonRef*>(dtAlloc(sizeof(dtPolygonRef) * size_t(maxPath))) : nullptr;
    // After a failed allocation both are 0, which resetTo and replacePath read as no room.
    m_Capacity = m_GrowthStep = m_Path ? maxPath : 0;
    m_Count = 0;
    m_Flags = kNavCorridorValid;
    m_Stamp = meshStamp();
    return m_Path != nullptr;
}

void dtAgentCorridor::resetTo(dtPolygonRef ref, const float* pos)
{
    m_Stamp = meshStamp();
    if (m_Capacity < 1)
        return;
    m_Count = 1;
    // With ref 0 the path holds a single 0 entry, position and target keep their values, and
    // cornersAhead finds no corners.
    m_Path[0] = ref;
    if (ref)
    {
        dtCopy3(m_Position, pos);
        dtCopy3(m_Target, pos);
        m_Flags = kNavCorridorValid;
    }
    else
        m_Flags = 0;
}

void dtAgentCorridor::invalidate()
{
    if (m_Capacity >= 1)
    {
        m_Path[0] = 0;
        m_Count = 1;
    }
    m_Flags = 0;
    m_Stamp = meshStamp();
}

void dtAgentCorridor::collapseToTarget()
{
    dtCopy3(m_Position, m_Target);
    if (m_Count > 0)
    {
        m_Path[0] = m_Path[m_Count - 1];
        m_Count = 1;
    }
}

void dtAgentCorridor::replacePath(const float* target, const dtNavMeshQuery& query, const dtPolygonRef* path, int n,
                                  bool partial)
{
    if (n > m_Capacity && m_GrowthStep > 0)
    {
        // Rounds up to a whole number of steps: n = 70 with step 32 gives 96. If the reallocation
        // fails, the old buffer stays and the path is cut to fit it.
        const int wanted = (n + m_GrowthStep - 1) / m_GrowthStep * m_GrowthStep;
        if (void* grown = dtRealloc(m_Path, sizeof(dtPolygonRef) * size_t(wanted)))
        {
            m_Path = static_cast<dtPolygonRef*>(grown);
            m_Capacity = wanted;
        }
    }
    n = std::min(n, m_Capacity);
    dtCopy3(m_Target, target);
    std::memmove(m_Path, path, sizeof(dtPolygonRef) * size_t(std::max(n, 0)));
    m_Count = std::max(n, 0);
    m_Flags = uint8_t((m_Count > 0 ? kNavCorridorValid : 0) | (partial ? kNavCorridorPartial : 0));
    // The last polygon's surface sets the target's height; if the lookup fails, the given height
    // stays. The stamp is not touched here, so a stale corridor stays stale.
    if (m_Count > 0)
    {
        float height = m_Target[1];
        if (NavStatusSucceeded(query.polygonHeight(m_Path[m_Count - 1], m_Target, height)))
            m_Target[1] = height;
    }
}

NavStatus dtAgentCorridor::cornersAhead(float* outVerts, uint8_t* outFlags, dtPolygonRef* outRefs, int& outCount,
                                        int max, const dtNavMeshQuery& query) const
{
    outCount = 0;
    if (m_Count <= 0 || m_Path[0] == 0)
        return NAV_SUCCESS;
    int count = 0;
    const NavStatus status =
        query.buildStraightPath(m_Position, m_Target, m_Path, m_Count, outVerts, outFlags, outRefs, count, max);
    if (count == 0)
        return NAV_SUCCESS;
    // Corners at the position itself say nothing about where to go.
    int skip = 0;
    while (skip < count && !(outFlags[skip] & kNavStraightPathOffMeshLink))
    {
        const float dx = outVerts[skip * 3] - m_Position[0], dz = outVerts[skip * 3 + 2] - m_Position[2];
        // 0.0001 is 0.01 squared, so corners within a hundredth of a unit in x-z are dropped. An
        // off-mesh link's start is kept even there, because it must still be entered.
        if (dx * dx + dz * dz >= 0.0001f)
            break;
        ++skip;
    }
    if (skip > 0)
    {
        count -= skip;
        std::memmove(outVerts, outVerts + skip * 3, sizeof(float) * 3 * size_t(count));
        std::memmove(outFlags, outFlags + skip, size_t(count));
        if (outRefs)
            std::memmove(outRefs, outRefs + skip, sizeof(dtPolygonRef) * size_t(count));
    }
    // The link has to be crossed before later corners matter, so the list ends with it.
    for (int i = 0; i < count; ++i)
    {
        if (outFlags[i] & kNavStraightPathOffMeshLink)
        {
            count = i + 1;
            break;
        }
    }
    outCount = count;
    return NAV_SUCCESS | (status & NAV_PARTIAL_RESULT);
}

bool dtAgentCorridor::advancePosition(const float* newPos, dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    if (newPos[0] == m_Position[0] && newPos[2] == m_Position[2])
        return true;
    enum
    {
        kMaxVisited = 16
    };
    dtPolygonRef visited[kMaxVisited];
    int visitedCount = 0;
    float result[3];
    if (m_Count <= 0 ||
        NavStatusFailed(query.slideAlongSurface(m_Path[0], m_Position, newPos, filter, result, visited, visitedCount,
                                                kMaxVisited)))
    {
        // Position and path stay as they were; only the valid bit is dropped.
        m_Flags &= uint8_t(~kNavCorridorValid);
        return false;
    }
    m_Count = spliceMovedPrefix(m_Path, m_Count, m_Capacity, visited, visitedCount);
    // Runs after the splice, when path entry 0 is the polygon the slide ended in; the earlier
    // entry could give another surface's height.
    float height = m_Position[1];
    if (NavStatusSucceeded(query.polygonHeight(m_Path[0], result, height)))
        result[1] = height;
    else
        result[1] = m_Position[1];
    dtCopy3(m_Position, result);
    return true;
}

bool dtAgentCorridor::shortcutByRay(const float* next, const dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    enum
    {
        kMaxRayPath = 32
    };
    if (m_Count <= 0)
        return false;
    dtRaycastHit hit;
    dtPolygonRef crossed[kMaxRayPath];
    int count = 0;
    query.castRay(m_Path[0], m_Position, next, filter, hit, crossed, &count, kMaxRayPath);
    // The ray must have entered a second polygon and covered more than 99 percent of the way to
    // next; otherwise the path is left alone.
    if (count > 1 && hit.t > 0.99f)
    {
        m_Count = spliceShortcutPrefix(m_Path, m_Count, m_Capacity, crossed, count);
        return true;
    }
    return false;
}

bool dtAgentCorridor::shortcutBySearch(dtNavMeshQuery& query, const dtQueryFilter& filter)
{
    enum
    {
        kMaxSearchPath = 8,
        kSearchIterations = 8
    };
    if (m_Count < 3)
        return false;
    // The query holds the search between these calls, so begin, continue, finish and copy must run
    // in this order.
    query.beginPathSearch(m_Path[0], m_Path[m_Count - 1], m_Position, m_Target, filter);
    // Only a search that ends within its few iterations gives a shortcut.
    if (!NavStatusSucceeded(query.continuePathSearch(kSearchIterations, nullptr)))
        return false;
    int length = 0;
    if (NavStatusFailed(query.finishPartialPathSearch(m_Path, m_Count, length)))
        return false;
    dtPolygonRef shortcut[kMaxSearchPath];
    int count = 0;
    if (NavStatusFailed(query.copySearchPath(shortcut, count, kMaxSearchPath)) || count < 1)
        return false;
    m_Count = spliceShortcutPrefix(m_Path, m_Count, m_Capacity, shortcut, count);
    return true;
}

bool dtAgentCorridor::enterOffMeshLink(dtPolygonRef linkRef, float* outStart, float* outEnd,
                                       const dtNavMeshQuery& query)
{
    int at = -1;
    for (int i = 0; i < m_Count; ++i)
    {
        if (m_Path[i] == linkRef)
        {
            at = i;
            break;
        }
    }
    // The link needs a polygon before it, to tell the direction of travel, and one after it to
    // continue on.
    if (at < 0 || at == m_Count - 1 || at == 0)
        return false;
    const dtPolygonRef before = m_Path[at - 1];
    if (NavStatusFailed(m_Mesh->offMeshLinkEndPoints(before, linkRef, outStart, outEnd)))
        return false;
    // Path A B L C D with the link at index 2 keeps C D, and the position jumps to the link's far
    // end.
    m_Count -= at + 1;
    std::memmove(m_Path, m_Path + at + 1, sizeof(dtPolygonRef) * size_t(m_Count));
    dtCopy3(m_Position, outEnd);
    return true;
}

void dtAgentCorridor::setValid(bool valid)
{
    m_Flags = valid ? uint8_t(m_Flags | kNavCorridorValid) : uint8_t(m_Flags & ~kNavCorridorValid);
}

// 0 is reserved as the stale mark, so isStale reports it whatever the mesh's stamp is.
void dtAgentCorridor::markStale(bool stale) { m_Stamp = stale ? 0 : meshStamp(); }

bool dtAgentCorridor::isStale() const { return m_Stamp == 0 || m_Stamp != meshStamp(); }

bool dtAgentCorridor::retarget(dtPolygonRef ref, const float* pos)
{
    // An empty path counts as ending in 0. The target may move only within the last polygon of a
    // current corridor, since the path then still leads to it; otherwise nothing changes.
    const dtPolygonRef last = m_Count > 0 ? m_Path[m_Count - 1] : 0;
    if (ref != last || isStale())
        return false;
    dtCopy3(m_Target, pos);
    return true;
}
