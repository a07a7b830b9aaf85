/*
 * Answers nearest-point, path and surface-walk questions about one navigation mesh. A path search
 * runs as beginPathSearch, then continuePathSearch as often as needed, then a finish call and
 * copySearchPath; findPath does the whole chain in one call. These calls share m_Search,
 * m_MainPool and m_Open, so a query holds one path search at a time and copying the path ends it.
 * buildStraightPath then turns the polygon list into corner points through the portals that
 * edgeBetween returns. slideAlongSurface and collectNeighbourPolygons walk breadth first in
 * m_SmallPool, which they clear on entry, and so leave a running path search alone.
 */
#include "Runtime/Navigation/Runtime/NavMeshQuery.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavGeometry.h"
#include "Runtime/Navigation/Runtime/NavVector.h"

namespace
{
// Signed x-z area of a, b, c: positive when a -> b -> c turns the way the
// mesh's polygons wind.
float Area2D(const float* a, const float* b, const float* c)
{
    // With a = (0, 0), b = (0, 1) and c = (1, 1) in x-z this is 1 * 1 - 0 * 1 = 1, so going up z
    // and then up x counts as positive. Three points on one line give 0, and height plays no part.
    return (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
}

// The limit applies to the squared distance: 2^-28 means that points closer than 2^-14, about
// 0.00006 units, count as one. Height is part of the distance.
bool SamePoint(const float* a, const float* b) { return dtDistanceSq3(a, b) < 1.0f / (1 << 28); }

// Keeps the closest polygon that passes the filter over all the batches the mesh hands to
// visitPolygons, since the best result carries over from call to call. It holds references and a
// bare pointer to the centre, so it must not outlive the call that set it up.
class FilteredNearestQuery : public dtQueryCallback
{
public:
    FilteredNearestQuery(const dtNavMeshQuery& query, const dtQueryFilter& filter, const float* center)
        : m_Query(query), m_Filter(filter), m_Center(center)
    {
    }
    void visitPolygons(const dtMeshTile*, const dtPolygon* const* polygons, const dtPolygonRef* refs,
                       int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            // The flags are tested first because this is cheap, while the nearest point below
            // needs the polygon's geometry and height.
            if (!m_Filter.passes(polygons[i]->flags))
                continue;
            float point[3];
            m_Query.nearestPointOnPolygon(refs[i], m_Center, point);
            const float distSq = dtDistanceSq3(point, m_Center);
            // Starting from FLT_MAX lets the first candidate in; the strict comparison then keeps
            // the earlier of two equally near polygons.
            if (distSq < bestDistSq)
            {
                bestDistSq = distSq;
                bestRef = refs[i];
                dtCopy3(bestPoint, point);
            }
        }
    }
    // Stays 0 when no polygon passed, which findNearestPoly hands on as "nothing found".
    dtPolygonRef bestRef = 0;
    float bestDistSq = FLT_MAX;
    float bestPoint[3] = {};

private:
    const dtNavMeshQuery& m_Query;
    const dtQueryFilter& m_Filter;
    const float* m_Center;
};

// A first-in first-out queue of at most kNavBreadthFirstQueue nodes at a
// time. It is a ring, so a walk may pass more nodes through it in all
// (up to the small pool's size); only a node met while the queue is full
// is left unexpanded.
struct NodeQueue
{
    dtSearchNode* items[kNavBreadthFirstQueue];
    int head = 0;
    int size = 0;
    bool empty() const { return size == 0; }
    bool full() const { return size >= kNavBreadthFirstQueue; }
    // Drops the node without a signal when the queue is full, so the walks ask full() before they
    // push a polygon they have found.
    void push(dtSearchNode* node)
    {
        if (full())
            return;
        // The write slot wraps: with head on the last slot and one node queued, the new node goes
        // to slot 0.
        items[(head + size) % kNavBreadthFirstQueue] = node;
        ++size;
    }
    // Does not test for an empty queue; the caller must have seen empty() return false, or size
    // would go negative.
    dtSearchNode* pop()
    {
        dtSearchNode* node = items[head];
        head = (head + 1) % kNavBreadthFirstQueue;
        --size;
        return node;
    }
};
}  // namespace

// Returns a query that is ready for use, or null when either its own memory or that of its pools
// can't be had. The result belongs to the caller and must go back through dtFreeNavMeshQuery.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* mesh, int maxNodes)
{
    void* memory = dtAlloc(sizeof(dtNavMeshQuery));
    if (!memory)
        return nullptr;
    std::memset(memory, 0, sizeof(dtNavMeshQuery));
    dtNavMeshQuery* query = new (memory) dtNavMeshQuery();
    // The object is already constructed here, so a failed setup goes through the normal free path,
    // which also runs the destructors of the pools that were created.
    if (NavStatusFailed(query->initialize(mesh, maxNodes)))
    {
        dtFreeNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query)
{
    if (!query)
        return;
    // The object was built with placement new in memory from dtAlloc, so the destructor is called
    // by hand and the memory goes back to dtFree; a plain delete would use the wrong allocator.
    query->~dtNavMeshQuery();
    dtFree(query);
}

// The small pool has a fixed size and is created for every query, while the main pool and the open
// list exist only for a positive maxNodes. A query made with 0 still answers point, ray and walk
// questions, but beginPathSearch refuses to start on it.
NavStatus dtNavMeshQuery::initialize(const dtNavMesh* mesh, int maxNodes)
{
    m_Mesh = mesh;
    m_Search = SearchState();
    if (!m_SmallPool.create(kNavSmallPoolNodes, kNavSmallPoolBuckets))
        return NAV_FAILURE | NAV_OUT_OF_MEMORY;
    if (maxNodes > 0)
    {
        // Aims at about four nodes per hash bucket, with the bucket count rounded up to a power of
        // two: 1000 nodes give 250, and so 256 buckets. The open list gets room for every node of
        // the pool, since a node is in it at most once.
        if (!m_MainPool.create(maxNodes, NavNextPowerOfTwo(maxNodes / 4)) || !m_Open.create(maxNodes))
            return NAV_FAILURE | NAV_OUT_OF_MEMORY;
    }
    return NAV_SUCCESS;
}

bool dtNavMeshQuery::passes(const dtQueryFilter& filter, dtPolygonRef ref) const
{
    return filter.passes(m_Mesh->polygonFlags(ref));
}

// Cost per unit of distance inside the polygon. An off-mesh link may carry its own cost, where
// exactly -1 stands for "use the area's cost"; any other value, 0 included, is taken as it is.
float dtNavMeshQuery::areaCostOf(const dtQueryFilter& filter, dtPolygonRef ref) const
{
    if (NavRefIsOffMeshLink(ref))
    {
        const dtOffMeshLinkEntry* entry = m_Mesh->offMeshLinkByRef(ref);
        if (entry && entry->costOverride != -1.0f)
            return entry->costOverride;
    }
    // The remainder keeps the index within kNavAreaCount whatever area number the polygon carries.
    return filter.areaCost[m_Mesh->polygonArea(ref) % kNavAreaCount];
}

// ---- points on polygons ----

NavStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter& filter,
                                          dtPolygonRef* outRef, float* outPoint) const
{
    if (outRef)
        *outRef = 0;
    if (!center || !extents)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    FilteredNearestQuery nearest(*this, filter, center);
    m_Mesh->collectPolygons(center, extents, nearest);
    if (outRef)
        *outRef = nearest.bestRef;
    if (outPoint && nearest.bestRef)
        dtCopy3(outPoint, nearest.bestPoint);
    return NAV_SUCCESS;
}

namespace
{
// The snapped end of an off-mesh link nearer to pos (the start on ties).
void NearerLinkEnd(const dtOffMeshLinkEntry& entry, const float* pos, float* out)
{
    const float* start = entry.ends[0].snapped;
    const float* end = entry.ends[1].snapped;
    dtCopy3(out, dtDistanceSq3(pos, end) < dtDistanceSq3(pos, start) ? end : start);
}
}  // namespace

// Works in x-z. A position over the polygon comes back unchanged, with its own height; one outside
// is moved to the closest edge and takes its height from that edge. For an off-mesh link the
// answer is one of its two ends.
NavStatus dtNavMeshQuery::nearestPointOnPolygonBoundary(dtPolygonRef ref, const float* pos, float* out) const
{
    if (NavRefIsOffMeshLink(ref))
    {
        const dtOffMeshLinkEntry* entry = m_Mesh->offMeshLinkByRef(ref);
        if (!entry)
            return NAV_FAILURE | NAV_INVALID_PARAM;
        NearerLinkEnd(*entry, pos, out);
        return NAV_SUCCESS;
    }
    float verts[kNavMaxVertsPerPolygon * 3];
    const int n = m_Mesh->polygonGeometry(ref, verts, nullptr, 0);
    if (n == 0)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    float edgeDistSq[kNavMaxVertsPerPolygon], edgeT[kNavMaxVertsPerPolygon];
    // Fills both arrays for all n edges as well as telling whether pos is inside; the search for
    // the nearest edge below depends on them.
    if (polygonEdgeDistancesSq2D(pos, verts, n, edgeDistSq, edgeT))
    {
        dtCopy3(out, pos);
        return NAV_SUCCESS;
    }
    int nearest = 0;
    for (int j = 1; j < n; ++j)
    {
        if (edgeDistSq[j] < edgeDistSq[nearest])
            nearest = j;
    }
    // edgeT runs from vertex j (0) to vertex j + 1 (1), and the remainder closes the outline, so
    // in a polygon of 4 vertices edge 3 runs from vertex 3 back to vertex 0.
    dtLerp3(out, &verts[nearest * 3], &verts[((nearest + 1) % n) * 3], edgeT[nearest]);
    return NAV_SUCCESS;
}

// Takes the boundary answer and then replaces its height with that of the detail surface. The
// second step is needed because a position inside the outline comes back with the caller's own y.
NavStatus dtNavMeshQuery::nearestPointOnPolygon(dtPolygonRef ref, const float* pos, float* out) const
{
    // A link's ends already have their heights, so there is no surface to sample.
    if (NavRefIsOffMeshLink(ref))
        return nearestPointOnPolygonBoundary(ref, pos, out);
    const NavStatus status = nearestPointOnPolygonBoundary(ref, pos, out);
    if (NavStatusFailed(status))
        return status;
    float height = 0.0f;
    polygonHeight(ref, out, height);
    out[1] = height;
    return NAV_SUCCESS;
}

// Height of the surface under or over pos. The detail triangles are tried first; the closest
// triangle edge serves positions that lie outside them, for instance just past the rim through
// rounding.
NavStatus dtNavMeshQuery::polygonHeight(dtPolygonRef ref, const float* pos, float& outHeight) const
{
    if (NavRefIsOffMeshLink(ref))
    {
        const dtOffMeshLinkEntry* entry = m_Mesh->offMeshLinkByRef(ref);
        if (!entry)
            return NAV_FAILURE | NAV_INVALID_PARAM;
        const float* start = entry->ends[0].snapped;
        const float* end = entry->ends[1].snapped;
        const float d1 = dtDistance3(pos, start), d2 = dtDistance3(pos, end);
        // Blends the end heights by the share of the distance from the start: with heights 0 and 4
        // and distances 1 and 3, the result is 0 + 1/4 * 4 = 1. When both distances are 0 the ends
        // coincide with pos, and the test avoids dividing by zero.
        outHeight = d1 + d2 > 0.0f ? start[1] + d1 / (d1 + d2) * (end[1] - start[1]) : start[1];
        return NAV_SUCCESS;
    }
    const dtMeshTile* tile = nullptr;
    const dtPolygon* polygon = nullptr;
    if (ref == 0 || NavStatusFailed(m_Mesh->resolveRef(ref, &tile, &polygon)))
        return NAV_FAILURE | NAV_INVALID_PARAM;
    // Detail meshes lie in the same order as the tile's polygons, so the polygon's offset in its
    // array is also the index of its detail mesh.
    const dtDetailSubMesh& detail = tile->detailMeshes[polygon - tile->polygons];
    auto corner = [&](int t, int k) {
        return dtDetailVertex(*tile, *polygon, tile->detailTris[(size_t(detail.triBase) + t) * kNavDetailTriStride + k]);
    };
    for (int t = 0; t < detail.triCount; ++t)
    {
        float h;
        if (heightOnTriangle(pos, corner(t, 0), corner(t, 1), corner(t, 2), h))
        {
            outHeight = h;
            return NAV_SUCCESS;
        }
    }
    // Outside every triangle: the height of the nearest triangle edge.
    outHeight = FLT_MAX;
    float bestDistSq = FLT_MAX;
    // Corner pairs for the three edges of a triangle, used as indices for corner().
    static const int kEdges[3][2] = {{2, 0}, {0, 1}, {1, 2}};
    for (int t = 0; t < detail.triCount; ++t)
    {
        for (const auto& edge : kEdges)
        {
            const float* a = corner(t, edge[0]);
            const float* b = corner(t, edge[1]);
            float along;
            const float distSq = segmentDistanceSq2D(pos, a, b, along);
            if (distSq < bestDistSq)
            {
                bestDistSq = distSq;
                // The edge is chosen by distance in x-z alone, and the height is then read at the
                // closest point along it.
                outHeight = a[1] + (b[1] - a[1]) * along;
            }
        }
    }
    return NAV_SUCCESS;
}

// ---- path search ----

dtSearchNode* dtNavMeshQuery::parentOf(const dtSearchNode& node, const dtSearchNodePool& pool) const
{
    // Parent fields hold the pool index plus one, so that 0 can mean "no parent"; index 0 is a
    // real node and is stored as 1.
    const uint32_t parent = node.parentIndex();
    return parent ? pool.nodeAt(int(parent) - 1) : nullptr;
}

// Drops whatever search was in progress and sets up a new one. The filter is kept by address, so
// it must stay alive and unchanged until the search is over. Only the start polygon is checked
// against the filter here; an end polygon that the filter refuses is never entered, and the search
// then yields a partial path.
NavStatus dtNavMeshQuery::beginPathSearch(dtPolygonRef start, dtPolygonRef end, const float* startPos,
                                          const float* endPos, const dtQueryFilter& filter)
{
    m_Search = SearchState();
    m_Search.start = start;
    m_Search.end = end;
    dtCopy3(m_Search.startPos, startPos);
    dtCopy3(m_Search.endPos, endPos);
    m_Search.filter = &filter;
    if (!m_Mesh->isValidRef(start) || !m_Mesh->isValidRef(end) || m_MainPool.maxNodes() == 0)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    if (!passes(filter, start))
        return NAV_FAILURE;
    // No nodes are made in this case. The finish and copy calls repeat this test and answer with
    // the single polygon without looking at the pool.
    if (start == end)
    {
        m_Search.status = NAV_SUCCESS;
        return m_Search.status;
    }
    m_MainPool.clear();
    m_Open.clear();
    float nearest[3];
    nearestPointOnPolygon(start, endPos, nearest);
    // The estimate is the straight distance from the polygon's closest point to the goal, scaled
    // down slightly so that it stays just under the real distance.
    const float h = 0.999f * dtDistance3(endPos, nearest);
    dtSearchNode* node = m_MainPool.nodeFor(start);
    dtCopy3(node->position, startPos);
    node->cost = 0.0f;
    node->total = h;
    node->state = kNavNodeOpen;
    m_Open.push(node);
    // The start is the first best node, so a search that never gets nearer to the goal still has a
    // path to return: the start polygon alone.
    m_Search.bestNode = node;
    m_Search.bestHeuristic = h;
    m_Search.status = NAV_IN_PROGRESS;
    return m_Search.status;
}

// One A* step: reaches every linked polygon the filter allows from node and opens or improves its
// entry. parentRef is the polygon node was entered from; it is skipped because going straight back
// can't shorten a path.
void dtNavMeshQuery::expandLinks(dtSearchNode& node, dtPolygonRef parentRef)
{
    const dtQueryFilter& filter = *m_Search.filter;
    const dtPolygonRef from = node.reference;
    const float fromCost = areaCostOf(filter, from);
    for (const dtPolyLink* link = m_Mesh->firstLinkOf(from); link; link = m_Mesh->nextLinkOf(link))
    {
        const dtPolygonRef target = link->ref;
        if (target == 0 || target == parentRef || !passes(filter, target))
            continue;
        dtSearchNode* next = m_MainPool.nodeFor(target);
        // A full pool doesn't stop the search. The status bit records that the result may fall
        // short, and links to polygons that already have a node are still followed.
        if (!next)
        {
            m_Search.status |= NAV_OUT_OF_NODES;
            continue;
        }
        const bool seen = (next->state & (kNavNodeOpen | kNavNodeClosed)) != 0;
        // The crossing point is chosen once, from the first polygon that reaches the target, and
        // is kept when a cheaper way is found later. The node has no open or closed state until it
        // passes the tests below.
        if (!seen)
        {
            float a[3], b[3];
            if (NavStatusFailed(edgeBetween(from, target, a, b)))
                continue;
            const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            // Portals of off-mesh links are single points with length 0, which would divide by
            // zero in the projection; for these and other tiny portals the first end is used.
            if (lengthSq > 0.0001f)
            {
                const float along = ((node.position[0] - a[0]) * d[0] + (node.position[1] - a[1]) * d[1] +
                                     (node.position[2] - a[2]) * d[2]) /
                                    lengthSq;
                // The parent's position is projected onto the portal and held away from its
                // corners: on a portal 10 units long, a projection that falls before the start
                // lands at 0.5.
                dtLerp3(next->position, a, b, std::clamp(along, 0.05f, 0.95f));
            }
            else
                dtCopy3(next->position, a);
        }
        // The distance is charged at the cost of the polygon being left: 4 units through an area
        // of cost 2 add 8.
        float cost = node.cost + dtDistance3(next->position, node.position) * fromCost;
        float h = 0.0f;
        if (target == m_Search.end)
            cost += dtDistance3(m_Search.endPos, next->position) * areaCostOf(filter, target);
        else
        {
            float boundary[3];
            if (NavStatusFailed(nearestPointOnPolygonBoundary(target, m_Search.endPos, boundary)))
                continue;
            h = 0.999f * dtDistance3(m_Search.endPos, boundary);
        }
        // Remembers the polygon nearest to the goal for a partial path. The estimate depends on
        // the polygon and not on the way there, so a cheaper route to the same polygon does not
        // change this choice.
        if (h < m_Search.bestHeuristic)
        {
            m_Search.bestHeuristic = h;
            m_Search.bestNode = next;
        }
        // A known node is touched only if this way is strictly cheaper. Both totals contain the
        // same estimate, so this compares the real costs.
        if (seen && cost + h >= next->total)
            continue;
        const bool wasOpen = (next->state & kNavNodeOpen) != 0;
        next->setParentIndex(uint32_t(m_MainPool.indexOf(&node) + 1));
        next->cost = cost;
        next->total = cost + h;
        // A closed node may be opened again when a cheaper way to it turns up, and its links are
        // then expanded once more with the lower cost.
        next->state &= ~kNavNodeClosed;
        // The total has just gone down, so a node already in the open list must be moved to its
        // new place there; pushing it again would put it in twice.
        if (wasOpen)
            m_Open.raise(next);
        else
        {
            next->state |= kNavNodeOpen;
            m_Open.push(next);
        }
    }
}

// Expands at most maxIterations nodes and returns, so that a long search can be spread over
// several calls. A search that is finished or failed returns its status at once with 0 iterations.
NavStatus dtNavMeshQuery::continuePathSearch(int maxIterations, int* outIterations)
{
    int done = 0;
    if (outIterations)
        *outIterations = 0;
    if (!NavStatusInProgress(m_Search.status))
        return m_Search.status;
    // The mesh may have changed since the last call, so both end polygons are checked again before
    // any node is used.
    if (!m_Mesh->isValidRef(m_Search.start) || !m_Mesh->isValidRef(m_Search.end))
    {
        m_Search.status = NAV_FAILURE;
        return m_Search.status;
    }
    // Detail bits such as NAV_OUT_OF_NODES are carried over when the status changes to success, so
    // the caller still learns of them.
    const NavStatus details = NAV_STATUS_DETAIL_MASK;
    while (done < maxIterations && !m_Open.empty())
    {
        dtSearchNode* node = m_Open.pop();
        node->state = (node->state & ~kNavNodeOpen) | kNavNodeClosed;
        ++done;
        // The goal counts as reached when it leaves the open list and not when it is first seen,
        // so that a cheaper way found in between still wins.
        if (node->reference == m_Search.end)
        {
            // Needed although expandLinks tracks the best node: another polygon whose outline
            // holds the end position, such as a floor above at matching height, also gets estimate
            // 0 and may have taken the place first.
            m_Search.bestNode = node;
            m_Search.status = NAV_SUCCESS | (m_Search.status & details);
            break;
        }
        const dtSearchNode* parent = parentOf(*node, m_MainPool);
        const dtPolygonRef parentRef = parent ? parent->reference : 0;
        // Nodes outlive the call that made them, so a polygon removed between two calls shows up
        // here and fails the search.
        if (!m_Mesh->isValidRef(node->reference) || (parentRef && !m_Mesh->isValidRef(parentRef)))
        {
            m_Search.status = NAV_FAILURE;
            break;
        }
        expandLinks(*node, parentRef);
    }
    // Everything reachable has been seen without meeting the goal. This still counts as success;
    // finishPathSearch adds NAV_PARTIAL_RESULT when it finds that the best node is not the goal.
    if (NavStatusInProgress(m_Search.status) && m_Open.empty())
        m_Search.status = NAV_SUCCESS | (m_Search.status & details);
    if (outIterations)
        *outIterations = done;
    return m_Search.status;
}

// Returns the number of nodes in the chain and leaves the start in firstPathNode. With start <- A
// <- B and last = B, the links become start -> A -> B, B gets parent 0, and the result is 3.
// Calling parentOf from firstPathNode then walks the path forward.
int dtNavMeshQuery::reverseChain(dtSearchNode* last)
{
    // Turns the parent chain last -> ... -> start around, so that each
    // node's parent field names the next node toward `last`.
    dtSearchNode* previous = nullptr;
    dtSearchNode* node = last;
    int length = 0;
    while (node)
    {
        // Read before the parent field is overwritten on the following line, or the rest of the
        // chain would be lost.
        dtSearchNode* next = parentOf(*node, m_MainPool);
        node->setParentIndex(previous ? uint32_t(m_MainPool.indexOf(previous) + 1) : 0);
        previous = node;
        node = next;
        ++length;
    }
    m_Search.firstPathNode = previous;
    return length;
}

// Ends the search and gives the length of its path. It may be called while the search is still in
// progress: the path then leads to the polygon nearest the goal so far and is marked partial.
NavStatus dtNavMeshQuery::finishPathSearch(int& outLength)
{
    outLength = 0;
    if (NavStatusFailed(m_Search.status))
    {
        m_Search = SearchState();
        return NAV_FAILURE;
    }
    if (m_Search.start == m_Search.end)
    {
        outLength = 1;
        return NAV_SUCCESS;
    }
    // The chain must be turned around only once, as a second pass would undo the first. A set
    // firstPathNode shows that it is done, so repeated calls return the stored length.
    if (!m_Search.firstPathNode)
    {
        if (m_Search.bestNode->reference != m_Search.end)
            m_Search.status |= NAV_PARTIAL_RESULT;
        m_Search.status = NAV_SUCCESS | (m_Search.status & NAV_STATUS_DETAIL_MASK);
        m_Search.pathLength = reverseChain(m_Search.bestNode);
    }
    outLength = m_Search.pathLength;
    return m_Search.status;
}

// Used in place of finishPathSearch when the caller already has a path and wants the search to
// join it. The chain is turned around on the spot, so this is called once per search.
NavStatus dtNavMeshQuery::finishPartialPathSearch(const dtPolygonRef* existing, int existingCount, int& outLength)
{
    outLength = 0;
    if (!existing || existingCount <= 0)
        return NAV_FAILURE;
    if (NavStatusFailed(m_Search.status))
    {
        m_Search = SearchState();
        return NAV_FAILURE;
    }
    if (m_Search.start == m_Search.end)
    {
        outLength = 1;
        return NAV_SUCCESS;
    }
    // Goes from the far end of the old path, so the first hit is the furthest polygon the search
    // has reached. With the old path A, B, C, D and only A and B reached, the new path ends at B.
    for (int i = existingCount - 1; i >= 0; --i)
    {
        dtSearchNode* node = m_MainPool.lookupNode(existing[i]);
        // Being in the pool is not enough: expandLinks can create a node and then give up on it
        // before it gets a position or a parent. Only opened or closed nodes have a usable chain.
        if (!node || !(node->state & (kNavNodeOpen | kNavNodeClosed)))
            continue;
        m_Search.status = NAV_SUCCESS | (m_Search.status & NAV_STATUS_DETAIL_MASK);
        m_Search.bestNode = node;
        m_Search.pathLength = reverseChain(node);
        outLength = m_Search.pathLength;
        return m_Search.status;
    }
    m_Search = SearchState();
    return NAV_FAILURE;
}

// Writes the path from start to goal and then clears the search, so a path can be copied once. It
// finishes the search itself if that was not done before.
NavStatus dtNavMeshQuery::copySearchPath(dtPolygonRef* outPath, int& outCount, int max)
{
    outCount = 0;
    if (NavStatusFailed(m_Search.status))
    {
        m_Search = SearchState();
        return NAV_FAILURE;
    }
    NavStatus status = NAV_SUCCESS;
    if (m_Search.start == m_Search.end)
    {
        if (max > 0)
            outPath[outCount++] = m_Search.start;
        else
            status |= NAV_BUFFER_TOO_SMALL;
    }
    else
    {
        int length = 0;
        if (!m_Search.firstPathNode)
            finishPathSearch(length);
        status |= m_Search.status & NAV_STATUS_DETAIL_MASK;
        // A buffer that the path fills to the last entry counts as too small,
        // as for every other path output of the query.
        for (const dtSearchNode* node = m_Search.firstPathNode; node && outCount < max;
             node = parentOf(*node, m_MainPool))
            outPath[outCount++] = node->reference;
        // A path of 3 polygons in a buffer of 3 is written completely and still carries this bit,
        // since the count alone can't tell it from a cut-off path.
        if (outCount >= max)
            status |= NAV_BUFFER_TOO_SMALL;
    }
    m_Search = SearchState();
    return status;
}

// The whole search in one call. It works on the same m_Search as the sliced calls, so running it
// discards a sliced search that was under way.
NavStatus dtNavMeshQuery::findPath(dtPolygonRef start, dtPolygonRef end, const float* startPos, const float* endPos,
                                   const dtQueryFilter& filter, dtPolygonRef* outPath, int& outCount, int max)
{
    outCount = 0;
    NavStatus status = beginPathSearch(start, end, startPos, endPos, filter);
    if (NavStatusFailed(status))
        return status;
    // The condition does the work: each round allows about a billion node expansions and repeats
    // until the search reports an end. When start and end are the same polygon it stops at once.
    while (NavStatusInProgress(continuePathSearch(1 << 30, nullptr)))
    {
    }
    return copySearchPath(outPath, outCount, max);
}

// ---- portals and the straight path ----

NavStatus dtNavMeshQuery::edgeBetween(dtPolygonRef from, dtPolygonRef to, float* outA, float* outB) const
{
    if (NavRefIsOffMeshLink(from) || NavRefIsOffMeshLink(to))
    {
        const dtOffMeshLinkEntry* entry = m_Mesh->offMeshLinkByRef(NavRefIsOffMeshLink(from) ? from : to);
        if (!entry)
            return NAV_FAILURE | NAV_INVALID_PARAM;
        for (const dtPolyLink* link = m_Mesh->firstLinkOf(from); link; link = m_Mesh->nextLinkOf(link))
        {
            if (link->ref != to)
                continue;
            // On links to or from an off-mesh link, the low bit of edge picks the end that is
            // touched. Both outputs get that same point, which makes a portal of zero width.
            dtCopy3(outA, entry->ends[link->edge & 1].snapped);
            dtCopy3(outB, outA);
            return NAV_SUCCESS;
        }
        return NAV_FAILURE;
    }
    const dtMeshTile* tile = nullptr;
    const dtPolygon* polygon = nullptr;
    if (from == 0 || to == 0 || NavStatusFailed(m_Mesh->resolveRef(from, &tile, &polygon)) ||
        NavStatusFailed(m_Mesh->resolveRef(to, nullptr, nullptr)))
        return NAV_FAILURE | NAV_INVALID_PARAM;
    for (const dtPolyLink* link = m_Mesh->firstLinkOf(from); link; link = m_Mesh->nextLinkOf(link))
    {
        // A reference alone is not enough here: the edge number must also name one of this
        // polygon's own edges before it is used to fetch vertices.
        if (link->ref != to || link->edge >= polygon->vertCount)
            continue;
        const float* start = dtPolygonVertex(*tile, *polygon, link->edge);
        const float* end = dtPolygonVertex(*tile, *polygon, (link->edge + 1) % polygon->vertCount);
        if (link->side == kNavLinkSideInternal || (link->bmin == 0 && link->bmax == 255))
        {
            dtCopy3(outA, start);
            dtCopy3(outB, end);
        }
        else
        {
            // bmin and bmax give the open part of the edge in steps of 1/255: 51 and 204 leave the
            // stretch from 0.2 to 0.8.
            dtLerp3(outA, start, end, std::max(float(link->bmin) / 255.0f, 0.0f));
            dtLerp3(outB, start, end, std::min(float(link->bmax) / 255.0f, 1.0f));
        }
        return NAV_SUCCESS;
    }
    return NAV_FAILURE | NAV_INVALID_PARAM;
}

namespace
{
// The output of a straight path: points that equal the last one replace
// its flag and reference instead of being appended.
struct StraightPathOut
{
    float* points;
    uint8_t* flags;
    dtPolygonRef* refs;
    // Refers to the caller's count, so the number of points is up to date wherever
    // buildStraightPath returns.
    int& count;
    int max;

    void append(const float* point, uint8_t flag, dtPolygonRef ref)
    {
        // Tested before the room check, so the last point can still get a new flag and reference
        // when the buffer is full. This is how a corner at the end position becomes the end point.
        if (count > 0 && SamePoint(&points[(count - 1) * 3], point))
        {
            if (flags)
                flags[count - 1] = flag;
            if (refs)
                refs[count - 1] = ref;
            return;
        }
        if (count >= max)
            return;
        dtCopy3(&points[count * 3], point);
        if (flags)
            flags[count] = flag;
        if (refs)
            refs[count] = ref;
        ++count;
    }
    bool full() const { return count >= max; }
    // A buffer filled to the last entry is reported as too small even if the path fits exactly:
    // start and end with max = 2 already set the bit.
    NavStatus status(NavStatus base) const { return full() ? (base | NAV_BUFFER_TOO_SMALL) : base; }
};

// One side of the funnel: its point, the reference beyond it, whether that
// is an off-mesh link, and the portal index where it was set.
struct FunnelSide
{
    float point[3];
    // 0 once the side has been set from the end position, which lies beyond the last polygon.
    dtPolygonRef ref;
    bool offMesh;
    int index;
};

uint8_t CornerFlag(const FunnelSide& side)
{
    if (side.ref == 0)
        return kNavStraightPathEnd;
    return side.offMesh ? kNavStraightPathOffMeshLink : 0;
}
}  // namespace

// Pulls a string through the portals. Seen from apex, left and right bound the directions still
// open; each portal narrows them, and when one side crosses the other, the crossed point becomes a
// corner and the new apex. The points run from startPos to endPos, with only the corners between
// them.
NavStatus dtNavMeshQuery::buildStraightPath(const float* startPos, const float* endPos, const dtPolygonRef* path,
                                            int pathCount, float* outPoints, uint8_t* outFlags, dtPolygonRef* outRefs,
                                            int& outCount, int max) const
{
    outCount = 0;
    if (!path || pathCount <= 0 || path[0] == 0 || max <= 0)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    StraightPathOut out{outPoints, outFlags, outRefs, outCount, max};
    out.append(startPos, kNavStraightPathStart, path[0]);
    float apex[3];
    dtCopy3(apex, startPos);
    FunnelSide left{{startPos[0], startPos[1], startPos[2]}, path[0], false, 0};
    FunnelSide right = left;
    for (int i = 0; i < pathCount; ++i)
    {
        float portalLeft[3], portalRight[3];
        dtPolygonRef nextRef = 0;
        bool nextOffMesh = false;
        if (i + 1 < pathCount)
        {
            nextRef = path[i + 1];
            nextOffMesh = NavRefIsOffMeshLink(nextRef);
            // The two polygons are no longer joined, so the path ends on path[i] at the point
            // closest to the goal and is reported as partial.
            if (NavStatusFailed(edgeBetween(path[i], nextRef, portalLeft, portalRight)))
            {
                float closest[3];
                if (NavStatusSucceeded(nearestPointOnPolygonBoundary(path[i], endPos, closest)) && !out.full())
                    out.append(closest, 0, path[i]);
                return out.status(NAV_SUCCESS | NAV_PARTIAL_RESULT);
            }
            if (i == 0)
            {
                float along;
                // A start that lies on the first portal, within about 0.001 units, gives no usable
                // directions to its ends, so that portal is skipped. If it leads to an off-mesh
                // link, the link's entry is recorded here, since no later portal would do it.
                if (segmentDistanceSq2D(apex, portalLeft, portalRight, along) < 1.0000001e-6f)
                {
                    if (nextOffMesh && !out.full())
                        out.append(portalLeft, kNavStraightPathOffMeshLink, nextRef);
                    continue;
                }
            }
        }
        else
        {
            // The last round uses the end position as a portal of zero width, with nextRef still
            // 0; CornerFlag recognises the end by that.
            dtCopy3(portalLeft, endPos);
            dtCopy3(portalRight, endPos);
        }

        // True when the new right point does not widen the funnel. A point further out leaves the
        // side as it was.
        if (Area2D(apex, right.point, portalRight) <= 0.0f)
        {
            // Narrows the side if it still sits on the apex or if the new point has not crossed
            // the left side. With apex (0, 0), left (-1, 2) and portalRight (-3, 3) in x-z, the
            // area is 2 * -3 - (-1 * 3) = -3, so the side has crossed and left becomes a corner.
            if (SamePoint(apex, right.point) || Area2D(apex, left.point, portalRight) > 0.0f)
                right = FunnelSide{{portalRight[0], portalRight[1], portalRight[2]}, nextRef, nextOffMesh, i};
            else
            {
                dtCopy3(apex, left.point);
                const uint8_t flag = CornerFlag(left);
                out.append(apex, flag, left.ref);
                const int restart = left.index;
                // Both sides now sit on the new apex, so the next portal sets them afresh through
                // the SamePoint tests.
                right = left;
                if (flag == kNavStraightPathEnd || out.full())
                    return out.status(NAV_SUCCESS);
                // The scan goes back to the portal where the corner was set, and the loop's
                // increment moves on to the one after it. Portals passed since then were judged
                // from the old apex and must be looked at again.
                i = restart;
                continue;
            }
        }
        // The mirror image of the right side, with the signs reversed; a crossing here makes the
        // right point the corner.
        if (Area2D(apex, left.point, portalLeft) >= 0.0f)
        {
            if (SamePoint(apex, left.point) || Area2D(apex, right.point, portalLeft) < 0.0f)
                left = FunnelSide{{portalLeft[0], portalLeft[1], portalLeft[2]}, nextRef, nextOffMesh, i};
            else
            {
                dtCopy3(apex, right.point);
                const uint8_t flag = CornerFlag(right);
                out.append(apex, flag, right.ref);
                const int restart = right.index;
                left = right;
                if (flag == kNavStraightPathEnd || out.full())
                    return out.status(NAV_SUCCESS);
                i = restart;
                continue;
            }
        }
    }
    // If the last corner already lies at the end position, append only changes its flag to
    // kNavStraightPathEnd and its reference to 0.
    out.append(endPos, kNavStraightPathEnd, 0);
    return out.status(NAV_SUCCESS);
}

// ---- walks over the surface ----

NavStatus dtNavMeshQuery::slideAlongSurface(dtPolygonRef start, const float* startPos, const float* endPos,
                                            const dtQueryFilter& filter, float* outPos, dtPolygonRef* outVisited,
                                            int& outCount, int max)
{
    outCount = 0;
    if (!m_Mesh->isValidRef(start) || NavRefIsOffMeshLink(start))
        return NAV_FAILURE | NAV_INVALID_PARAM;
    if (!passes(filter, start))
        return NAV_FAILURE;
    m_SmallPool.clear();
    dtSearchNode* startNode = m_SmallPool.nodeFor(start);
    startNode->state = kNavNodeClosed;
    float center[3];
    dtLerp3(center, startPos, endPos, 0.5f);
    // The walk only crosses edges that touch the circle around the middle of the move, which keeps
    // it near the line. The extra 0.001 gives room for rounding and keeps the circle from
    // shrinking to nothing when both positions are equal.
    const float radius = dtDistance3(startPos, endPos) * 0.5f + 0.001f;
    const float radiusSq = radius * radius;
    float best[3];
    dtCopy3(best, startPos);
    float bestDistSq = FLT_MAX;
    dtSearchNode* bestNode = nullptr;
    NodeQueue queue;
    queue.push(startNode);
    while (!queue.empty())
    {
        dtSearchNode* node = queue.pop();
        float verts[kNavMaxVertsPerPolygon * 3];
        dtPolygonRef neighbours[int(kNavMaxVertsPerPolygon) * int(kNavMaxNeighboursPerEdge)];
        const int n = m_Mesh->polygonGeometry(node->reference, verts, neighbours, kNavMaxNeighboursPerEdge);
        if (n == 0)
            continue;
        if (pointInConvexPolygon2D(endPos, verts, n))
        {
            bestNode = node;
            dtCopy3(best, endPos);
            break;
        }
        // j trails i by one, so the edge runs from vertex j to vertex i, beginning with the
        // closing edge from the last vertex to the first. Neighbours are stored under j, the
        // edge's first vertex.
        for (int i = 0, j = n - 1; i < n; j = i++)
        {
            const float* a = &verts[j * 3];
            const float* b = &verts[i * 3];
            // An edge is a wall when no neighbour beyond it is passable.
            bool passable = false;
            for (int k = 0; k < kNavMaxNeighboursPerEdge; ++k)
            {
                const dtPolygonRef ref = neighbours[j * kNavMaxNeighboursPerEdge + k];
                if (ref == 0 || !passes(filter, ref))
                    continue;
                // Set before the tests on the node and the distance: an edge to a polygon already
                // visited or too far away is not followed, but it is not a wall either.
                passable = true;
                dtSearchNode* next = m_SmallPool.nodeFor(ref);
                float along;
                if (!next || (next->state & kNavNodeClosed) || segmentDistanceSq2D(center, a, b, along) > radiusSq)
                    continue;
                // Marked when queued and not when taken out, so a polygon enters the queue once
                // and keeps the parent that found it first, which gives the shortest chain in
                // steps.
                next->state = kNavNodeClosed;
                next->setParentIndex(uint32_t(m_SmallPool.indexOf(node) + 1));
                if (!queue.full())
                    queue.push(next);
            }
            if (passable)
                continue;
            float along;
            const float distSq = segmentDistanceSq2D(endPos, a, b, along);
            if (distSq < bestDistSq)
            {
                bestDistSq = distSq;
                dtLerp3(best, a, b, along);
                bestNode = node;
            }
        }
    }
    NavStatus status = NAV_SUCCESS;
    // No wall was met and no polygon held endPos, so the position stays at the start and the
    // visited list is empty.
    if (!bestNode)
    {
        dtCopy3(outPos, startPos);
        return status;
    }
    // The chain from the best node back to the start, written start first.
    int length = 0;
    for (const dtSearchNode* node = bestNode; node; node = parentOf(*node, m_SmallPool))
        ++length;
    // Too long a chain loses its far end and keeps the part at the start. With 5 polygons and max
    // = 3, skip is 2 and outCount 3; the walk back passes indices 4 and 3 and writes 2, 1 and 0.
    const int skip = std::max(length - max, 0);
    if (length >= max)
        status |= NAV_BUFFER_TOO_SMALL;
    outCount = length - skip;
    int at = length - 1;
    for (const dtSearchNode* node = bestNode; node; node = parentOf(*node, m_SmallPool), --at)
    {
        if (at < outCount)
            outVisited[at] = node->reference;
    }
    dtCopy3(outPos, best);
    return status;
}

// Follows the line from polygon to polygon in x-z until it ends or meets an edge it can't cross.
// It uses neither node pool. hit.t is the fraction of the line covered, 1 when the end is reached.
NavStatus dtNavMeshQuery::castRay(dtPolygonRef start, const float* startPos, const float* endPos,
                                  const dtQueryFilter& filter, dtRaycastHit& hit, dtPolygonRef* outPath,
                                  int* outCount, int max) const
{
    hit = dtRaycastHit();
    if (outCount)
        *outCount = 0;
    if (!m_Mesh->isValidRef(start) || NavRefIsOffMeshLink(start))
        return NAV_FAILURE | NAV_INVALID_PARAM;
    if (!passes(filter, start))
        return NAV_FAILURE;
    NavStatus status = NAV_SUCCESS;
    float t = 0.0f, cost = 0.0f;
    int count = 0;
    dtPolygonRef current = start, previous = start;
    // For a polygon that can't be read or that the line misses: the ray ends where it left the
    // previous polygon.
    auto finishEarly = [&]() {
        hit.t = t;
        hit.lastPolygon = previous;
        hit.nextPolygon = current;
    };
    while (true)
    {
        const dtMeshTile* tile = nullptr;
        const dtPolygon* polygon = nullptr;
        float verts[kNavMaxVertsPerPolygon * 3];
        const int n = m_Mesh->polygonGeometry(current, verts, nullptr, 0);
        if (n == 0 || NavStatusFailed(m_Mesh->resolveRef(current, &tile, &polygon)))
        {
            finishEarly();
            break;
        }
        float tmin, tmax;
        int segMin, segMax;
        if (!clipSegmentByPolygon2D(startPos, endPos, verts, n, tmin, tmax, segMin, segMax) && segMax != -1)
        {
            finishEarly();
            break;
        }
        // t only moves forward. Where the line passes through a corner, the exit fraction may fail
        // to grow, and the test keeps such a polygon from adding a negative cost.
        if (tmax > t)
        {
            cost += (tmax - t) * filter.areaCost[polygon->area % kNavAreaCount];
            t = tmax;
        }
        if (outPath)
        {
            // A full buffer stops the recording but not the ray, so the hit is still complete.
            if (count < max)
                outPath[count++] = current;
            else
                status |= NAV_BUFFER_TOO_SMALL;
        }
        // No exit edge means that the line ends inside this polygon.
        if (segMax == -1)
        {
            hit.t = 1.0f;
            hit.lastPolygon = hit.nextPolygon = current;
            break;
        }
        // The polygon beyond the exit edge, counting a partial border link
        // only when the exit point lies in its part of the edge.
        const float* ea = &verts[segMax * 3];
        const float* eb = &verts[((segMax + 1) % n) * 3];
        dtPolygonRef beyond = 0;
        for (const dtPolyLink* link = m_Mesh->firstLinkOf(current); link; link = m_Mesh->nextLinkOf(link))
        {
            if (link->edge != segMax || NavRefIsOffMeshLink(link->ref) || link->ref == 0)
                continue;
            if (link->side != kNavLinkSideInternal && (link->bmin > 0 || link->bmax < 255))
            {
                // Picks the coordinate along which the border edge runs: z for sides 0 and 4, x
                // for sides 2 and 6. Partial links on other sides are passed over.
                const int axis = (link->side == 0 || link->side == 4) ? 2 : ((link->side == 2 || link->side == 6) ? 0 : -1);
                if (axis < 0)
                    continue;
                const float exit = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
                float lo = ea[axis] + (eb[axis] - ea[axis]) * (float(link->bmin) / 255.0f);
                float hi = ea[axis] + (eb[axis] - ea[axis]) * (float(link->bmax) / 255.0f);
                // The edge may run toward smaller coordinates: from 10 to 0 with bmin 51 and bmax
                // 102, lo is 8 and hi is 6, so they are exchanged before the test.
                if (lo > hi)
                    std::swap(lo, hi);
                if (exit < lo || exit > hi)
                    continue;
            }
            beyond = link->ref;
            break;
        }
        if (beyond && passes(filter, beyond))
        {
            previous = current;
            current = beyond;
            continue;
        }
        const float dx = eb[0] - ea[0], dz = eb[2] - ea[2];
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length > 0.0f)
        {
            // The edge direction turned by a quarter, as x and z. Given the winding of the mesh's
            // polygons, it points back into the polygon the ray was in. An edge of zero length
            // leaves the default normal.
            hit.hitNormal[0] = dz / length;
            hit.hitNormal[1] = -dx / length;
        }
        hit.t = t;
        hit.lastPolygon = current;
        // 0 at a plain wall; at a polygon that the filter refuses it is that polygon, so the
        // caller can tell the two apart.
        hit.nextPolygon = beyond;
        break;
    }
    // The sum was built from fractions of the line, so the full length turns it into distance
    // times area cost. A line of 10 units with 0.5 in cost 1 and 0.5 in cost 3 costs 2 * 10 = 20.
    hit.pathCost = cost * dtDistance3(startPos, endPos);
    if (outCount)
        *outCount = count;
    return status;
}

// Collects the polygons around center, nearest in steps first, by crossing edges that lie within
// radius of it. outParents, if given, names the polygon each one was entered from, with 0 for the
// start.
NavStatus dtNavMeshQuery::collectNeighbourPolygons(dtPolygonRef start, const float* center,
                                                   const dtQueryFilter& filter, dtPolygonRef* outRefs,
                                                   dtPolygonRef* outParents, int& outCount, int max, float radius)
{
    outCount = 0;
    if (!m_Mesh->isValidRef(start) || NavRefIsOffMeshLink(start))
        return NAV_FAILURE | NAV_INVALID_PARAM;
    if (!passes(filter, start))
        return NAV_FAILURE;
    NavStatus status = NAV_SUCCESS;
    m_SmallPool.clear();
    dtSearchNode* startNode = m_SmallPool.nodeFor(start);
    startNode->state = kNavNodeClosed;
    if (max > 0)
    {
        outRefs[outCount] = start;
        if (outParents)
            outParents[outCount] = 0;
        ++outCount;
    }
    else
        status |= NAV_BUFFER_TOO_SMALL;
    const float radiusSq = radius * radius;
    NodeQueue queue;
    queue.push(startNode);
    while (!queue.empty())
    {
        dtSearchNode* node = queue.pop();
        const dtPolygonRef current = node->reference;
        for (const dtPolyLink* link = m_Mesh->firstLinkOf(current); link; link = m_Mesh->nextLinkOf(link))
        {
            const dtPolygonRef ref = link->ref;
            if (ref == 0 || NavRefIsOffMeshLink(ref))
                continue;
            dtSearchNode* next = m_SmallPool.nodeFor(ref);
            if (!next || (next->state & kNavNodeClosed) || !passes(filter, ref))
                continue;
            float a[3], b[3], along;
            // A polygon refused for distance is not marked, so it can still be reached over
            // another edge that lies nearer.
            if (NavStatusFailed(edgeBetween(current, ref, a, b)) || segmentDistanceSq2D(center, a, b, along) > radiusSq)
                continue;
            // Marked before the overlap test, so a polygon that fails it is not tried again from
            // another side.
            next->state = kNavNodeClosed;
            next->setParentIndex(uint32_t(m_SmallPool.indexOf(node) + 1));

            // A polygon that overlaps a result it is not connected to (a
            // floor above or below) is left out.
            float verts[kNavMaxVertsPerPolygon * 3];
            const int n = m_Mesh->polygonGeometry(ref, verts, nullptr, 0);
            bool overlaps = false;
            for (int k = 0; k < outCount && !overlaps; ++k)
            {
                bool connected = false;
                // The links followed here are those of current, the polygon the walk comes from.
                // Results that touch current skip the overlap test against ref.
                for (const dtPolyLink* l = m_Mesh->firstLinkOf(current); l && !connected; l = m_Mesh->nextLinkOf(l))
                    connected = l->ref == outRefs[k];
                if (connected)
                    continue;
                float other[kNavMaxVertsPerPolygon * 3];
                const int m = m_Mesh->polygonGeometry(outRefs[k], other, nullptr, 0);
                overlaps = polygonsOverlap2D(verts, n, other, m);
            }
            // Nothing is queued either, so the walk does not go on through a polygon that was left
            // out.
            if (overlaps)
                continue;
            if (outCount < max)
            {
                outRefs[outCount] = ref;
                if (outParents)
                    outParents[outCount] = current;
                ++outCount;
            }
            else
                status |= NAV_BUFFER_TOO_SMALL;
            // Reached even when the output is full: the walk then continues without writing, and
            // the status tells the caller that polygons are missing.
            if (!queue.full())
                queue.push(next);
        }
    }
    return status;
}

// Splits the outline into walls, given with reference 0, and openings, given with the polygon
// beyond. Openings are written only if outRefs is passed; without it the output holds walls alone.
// Each segment takes six floats, start point then end point.
NavStatus dtNavMeshQuery::collectWallSegments(dtPolygonRef ref, const dtQueryFilter& filter, float* outSegments,
                                              dtPolygonRef* outRefs, int& outCount, int max) const
{
    outCount = 0;
    const dtMeshTile* tile = nullptr;
    const dtPolygon* polygon = nullptr;
    if (ref == 0 || NavRefIsOffMeshLink(ref) || NavStatusFailed(m_Mesh->resolveRef(ref, &tile, &polygon)))
        return NAV_FAILURE | NAV_INVALID_PARAM;
    if (!filter.passes(polygon->flags))
        return NAV_FAILURE;
    NavStatus status = NAV_SUCCESS;
    const dtPolygonRef base = m_Mesh->tileRefOf(tile);
    auto emit = [&](const float* a, const float* b, float t0, float t1, dtPolygonRef segmentRef) {
        if (outCount >= max)
        {
            status |= NAV_BUFFER_TOO_SMALL;
            return;
        }
        dtLerp3(&outSegments[outCount * 6], a, b, t0);
        dtLerp3(&outSegments[outCount * 6 + 3], a, b, t1);
        if (outRefs)
            outRefs[outCount] = segmentRef;
        ++outCount;
    };
    for (int j = 0; j < polygon->vertCount; ++j)
    {
        const float* a = dtPolygonVertex(*tile, *polygon, j);
        const float* b = dtPolygonVertex(*tile, *polygon, (j + 1) % polygon->vertCount);
        const uint16_t code = polygon->neis[j];
        if (!(code & kNavBorderEdge))
        {
            // Inside a tile the code is the neighbour's index plus one, and 0 means no neighbour:
            // code 3 names polygon 2, whose reference is the tile's base with 2 in its low bits.
            const dtPolygonRef neighbour = code ? (base | dtPolygonRef(code - 1)) : 0;
            if (neighbour && passes(filter, neighbour))
            {
                if (outRefs)
                    emit(a, b, 0.0f, 1.0f, neighbour);
            }
            else
                emit(a, b, 0.0f, 1.0f, 0);
            continue;
        }
        struct Interval
        {
            int tmin, tmax;
            dtPolygonRef ref;
        };
        Interval intervals[kNavMaxBorderIntervals + 2];
        int count = 0;
        // Closed ends at 0 and 255 frame the list, so that the gaps before the first opening and
        // after the last are found by the same comparison as those in between.
        intervals[count++] = Interval{-1, 0, 0};
        for (const dtPolyLink* link = m_Mesh->firstLinkOf(ref); link; link = m_Mesh->nextLinkOf(link))
        {
            if (link->edge != j || NavRefIsOffMeshLink(link->ref) || link->ref == 0 || !passes(filter, link->ref) ||
                count - 1 >= kNavMaxBorderIntervals)
                continue;
            const Interval added{link->bmin, link->bmax, link->ref};
            int at = 1;
            // Finds the place that keeps the openings sorted along the edge, whatever order the
            // links come in.
            while (at < count && intervals[at].tmin < added.tmax)
                ++at;
            // The ranges overlap and move up by one place, so the copy has to run from the back.
            std::copy_backward(intervals + at, intervals + count, intervals + count + 1);
            intervals[at] = added;
            ++count;
        }
        intervals[count++] = Interval{255, 256, 0};
        for (int k = 1; k < count; ++k)
        {
            const Interval& previous = intervals[k - 1];
            const Interval& current = intervals[k];
            if (outRefs && current.ref)
                emit(a, b, float(current.tmin) / 255.0f, float(current.tmax) / 255.0f, current.ref);
            // A gap between two neighbouring entries is wall. One opening from 51 to 204 gives the
            // opening 0.2 to 0.8, then the walls 0 to 0.2 and 0.8 to 1; with no opening, 0 against
            // 255 makes the whole edge one wall.
            if (previous.tmax != current.tmin)
                emit(a, b, float(previous.tmax) / 255.0f, float(current.tmin) / 255.0f, 0);
        }
    }
    return status;
}
