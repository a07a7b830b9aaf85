/*
 * Keeps navigation tiles in slots, joins their polygons by links, and answers lookups by
 * reference, cell or box. Inserting a tile checks its buffer, points the tile's arrays into it,
 * then links inner edges, tiles of the same and neighbouring cells, and waiting off-mesh ends;
 * erasing undoes this before the slot gets a new salt, so that old references stop resolving.
 * Tiles, links and off-mesh entries live in three growing pools with free lists, so chains hold
 * indices, and pointers into a pool last only until it grows. Call initialize first, since it
 * creates the cell lookup.
 */
#include "Runtime/Navigation/Runtime/NavMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavGeometry.h"

namespace
{
// Grows an index-addressed pool to twice its capacity (4 at first) through
// the reallocation hook; false when no memory can be had.
template <class T>
bool GrowPool(T*& items, int& capacity, int& newCapacity)
{
    // The caller's capacity is left as it was. The caller must first set up the records from the
    // old capacity to the new one, and only then store the new value.
    newCapacity = capacity == 0 ? 4 : capacity * 2;
    // Doubling from 4 stops at 67108864 items, because the next step, 134217728, is above the
    // limit.
    if (newCapacity > 0x7FFFFFF || newCapacity <= capacity)
        return false;
    // The records are moved as raw bytes, so T must be trivially copyable. On failure items keeps
    // its old pointer and the pool stays usable.
    T* grown = static_cast<T*>(dtRealloc(items, sizeof(T) * size_t(newCapacity)));
    if (!grown)
        return false;
    items = grown;
    return true;
}

bool IsFinite(float v) { return std::isfinite(v); }

bool BoxesOverlap(const float* amin, const float* amax, const float* bmin, const float* bmax)
{
    return amin[0] <= bmax[0] && amax[0] >= bmin[0] && amin[1] <= bmax[1] && amax[1] >= bmin[1] &&
           amin[2] <= bmax[2] && amax[2] >= bmin[2];
}

// A quantised bounds coordinate, kept inside 16 bits whatever the factor.
int Quantise(float value)
{
    // Written as a negated comparison so that NaN lands on 0 together with the negative values.
    if (!(value > 0.0f))
        return 0;
    return value >= 65535.0f ? 65535 : int(value);
}

// Points of an edge polyline projected onto the border line of a side: (u,
// y) with u ascending; all zeros for diagonal sides.
void ProjectEdgePolyline(const float* points, int n, int side, float* out)
{
    // Sides 0 and 4 have a border of constant x, so u is z there; sides 2 and 6 have a border of
    // constant z, so u is x.
    const bool alongZ = side == 0 || side == 4;
    const bool alongX = side == 2 || side == 6;
    if (!alongZ && !alongX)
    {
        std::fill(out, out + n * 2, 0.0f);
        return;
    }
    const int axis = alongZ ? 2 : 0;
    // Two edges that face each other across a border may run in opposite directions. Reversing the
    // one that descends lets the matcher compare both as ascending ranges: u values 8, 5, 2 come
    // out as 2, 5, 8.
    const bool forward = points[axis] < points[(n - 1) * 3 + axis];
    for (int i = 0; i < n; ++i)
    {
        const float* p = &points[(forward ? i : n - 1 - i) * 3];
        out[i * 2] = p[axis];
        out[i * 2 + 1] = p[1];
    }
}

// Height of the projected segment s0-s1 at u.
float HeightAt(const float* s0, const float* s1, float u)
{
    // The division needs s0 and s1 to differ in u. matchEdgePolygons ensures this by calling only
    // where two segments overlap by at least 0.02.
    return s0[1] + (u - s0[0]) * (s1[1] - s0[1]) / (s1[0] - s0[0]);
}

// Receives the polygon batches of one search and keeps the closest point over all of them. The
// strict comparison lets the first of several equally near polygons win, and bestRef stays 0 when
// nothing was visited. The centre is held by pointer, so it must outlive the query.
class NearestQuery : public dtQueryCallback
{
public:
    NearestQuery(const dtNavMesh& mesh, const float* center) : m_Mesh(mesh), m_Center(center) {}
    void visitPolygons(const dtMeshTile* tile, const dtPolygon* const* polygons, const dtPolygonRef* refs,
                       int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            float point[3];
            m_Mesh.nearestPointInTilePolygon(tile, polygons[i], m_Center, point);
            const float d[3] = {point[0] - m_Center[0], point[1] - m_Center[1], point[2] - m_Center[2]};
            const float distSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (distSq < bestDistSq)
            {
                bestDistSq = distSq;
                bestRef = refs[i];
                std::memcpy(bestPoint, point, sizeof(point));
            }
        }
    }
    dtPolygonRef bestRef = 0;
    float bestDistSq = FLT_MAX;
    float bestPoint[3] = {};

private:
    const dtNavMesh& m_Mesh;
    const float* m_Center;
};
}  // namespace

dtNavMesh::~dtNavMesh()
{
    for (int i = 0; i < m_TileCapacity; ++i)
    {
        dtMeshTile& tile = m_Tiles[i];
        // The walk covers the capacity, not the tile count, because free slots lie between used
        // ones. A null header marks a free slot, which has no data or link heads to release.
        if (!tile.header)
            continue;
        if (tile.flags & kNavTileOwnsData)
            dtFree(tile.data);
        dtFree(tile.linkHeads);
    }
    dtFree(m_Tiles);
    dtFree(m_Links);
    dtFree(m_OffMeshLinks);
    dtFree(m_Lookup);
}

// tileSize must be above zero because tileCoordinates divides by it, while the other four values
// may be zero. A repeated call reuses the lookup table but resets every bucket, so it belongs
// before the first insertTile: tiles already present would no longer be found by cell.
NavStatus dtNavMesh::initialize(const NavMeshParams& params)
{
    const float values[4] = {params.walkableHeight, params.walkableRadius, params.walkableClimb, params.cellSize};
    if (!IsFinite(params.tileSize) || params.tileSize <= 0.0f)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    for (float value : values)
    {
        if (!IsFinite(value) || value < 0.0f)
            return NAV_FAILURE | NAV_INVALID_PARAM;
    }
    m_Params = params;
    if (!m_Lookup)
        m_Lookup = static_cast<int32_t*>(dtAlloc(sizeof(int32_t) * kNavLookupSize));
    if (!m_Lookup)
        return NAV_FAILURE | NAV_OUT_OF_MEMORY;
    std::fill(m_Lookup, m_Lookup + kNavLookupSize, -1);
    return NAV_SUCCESS;
}

int dtNavMesh::bucketOf(int x, int y)
{
    // The mask needs kNavLookupSize to be a power of two. Going through unsigned arithmetic gives
    // negative coordinates a defined bucket. Different cells can share a bucket, so whoever walks
    // a chain must still compare x and y.
    return int((uint32_t(x) * 0x8DA6B343u + uint32_t(y) * 0xD8163841u) & (kNavLookupSize - 1));
}

// The second cell coordinate comes from z, not y. Flooring keeps cells equally wide on both sides
// of zero: with a tileSize of 10, x = -5 falls in cell -1 and z = 25 in cell 2.
void dtNavMesh::tileCoordinates(const float* pos, int& outX, int& outY) const
{
    auto cell = [this](float v) {
        float f = v / m_Params.tileSize;
        // The negated test also catches NaN. Both clamps keep the quotient in a range where the
        // conversion to int is defined.
        if (!(f > -16777216.0f))
            f = -16777216.0f;
        if (f > 16777216.0f)
            f = 16777216.0f;
        return int(std::floor(f));
    };
    outX = cell(pos[0]);
    outY = cell(pos[2]);
}

// insertTile widens these limits and eraseTile does not narrow them, so they may enclose cells
// that no longer hold a tile.
void dtNavMesh::cellBounds(int& minX, int& minY, int& maxX, int& maxY) const
{
    minX = m_CellMinX;
    minY = m_CellMinY;
    maxX = m_CellMaxX;
    maxY = m_CellMaxY;
}

// ---- tile slots and lookup ----

int dtNavMesh::takeTileSlot()
{
    // A slot's next field has two uses: it chains free slots here, and tiles of one bucket while
    // the slot is in use. Growing may move the whole pool, so a reference to a tile must be taken
    // after this call, as insertTile does.
    if (m_TileFreeHead < 0)
    {
        int newCapacity = 0;
        if (!GrowPool(m_Tiles, m_TileCapacity, newCapacity))
            return -1;
        // Filling from the top down leaves the lowest new index at the head of the free list, so
        // slots are handed out in ascending order. The zeroed header marks each one as empty.
        for (int i = newCapacity - 1; i >= m_TileCapacity; --i)
        {
            std::memset(&m_Tiles[i], 0, sizeof(dtMeshTile));
            m_Tiles[i].salt = 1;
            m_Tiles[i].next = m_TileFreeHead;
            m_TileFreeHead = i;
        }
        m_TileCapacity = newCapacity;
    }
    const int slot = m_TileFreeHead;
    m_TileFreeHead = m_Tiles[slot].next;
    m_Tiles[slot].next = -1;
    return slot;
}

// Finds the single tile of one surface in a cell; insertTile relies on it to refuse a second. The
// returned pointer leads into the tile pool and may dangle after a later insert.
const dtMeshTile* dtNavMesh::tileAt(uint32_t surfaceId, int x, int y) const
{
    if (!m_Lookup)
        return nullptr;
    for (int i = m_Lookup[bucketOf(x, y)]; i >= 0; i = m_Tiles[i].next)
    {
        const dtMeshTile& tile = m_Tiles[i];
        if (tile.header && tile.header->x == x && tile.header->y == y && tile.surfaceId == surfaceId)
            return &tile;
    }
    return nullptr;
}

dtPolygonRef dtNavMesh::tileRefAt(uint32_t surfaceId, int x, int y) const { return tileRefOf(tileAt(surfaceId, x, y)); }

// Gathers the tiles of all surfaces in the cell and stops without notice once max are written, so
// a result equal to max may be incomplete.
int dtNavMesh::tilesAt(int x, int y, const dtMeshTile** out, int max) const
{
    int n = 0;
    if (!m_Lookup)
        return 0;
    for (int i = m_Lookup[bucketOf(x, y)]; i >= 0 && n < max; i = m_Tiles[i].next)
    {
        const dtMeshTile& tile = m_Tiles[i];
        if (tile.header && tile.header->x == x && tile.header->y == y)
            out[n++] = &tile;
    }
    return n;
}

int dtNavMesh::neighbourTilesAt(int x, int y, int side, const dtMeshTile** out, int max) const
{
    int nx, ny;
    NavNeighbourCell(x, y, side, nx, ny);
    return tilesAt(nx, ny, out, max);
}

const dtMeshTile* dtNavMesh::tileByRef(dtPolygonRef ref) const
{
    if (ref == 0)
        return nullptr;
    const uint32_t slot = NavRefTileSlot(ref);
    // Slot and salt alone do not prove that a tile is there: a slot that was never filled has salt
    // 1 and a null header. Callers therefore test the header as well.
    if (slot >= uint32_t(m_TileCapacity) || m_Tiles[slot].salt != NavRefSalt(ref))
        return nullptr;
    return &m_Tiles[slot];
}

dtMeshTile* dtNavMesh::mutableTileByRef(dtPolygonRef ref) { return const_cast<dtMeshTile*>(tileByRef(ref)); }

dtPolygonRef dtNavMesh::tileRefOf(const dtMeshTile* tile) const
{
    if (!tile)
        return 0;
    // The slot number is a pointer difference, so tile must be an element of m_Tiles and not a
    // copy.
    return NavTileRef(uint32_t(tile - m_Tiles), tile->salt);
}

NavStatus dtNavMesh::resolveRef(dtPolygonRef ref, const dtMeshTile** outTile, const dtPolygon** outPolygon) const
{
    if (outTile)
        *outTile = nullptr;
    if (outPolygon)
        *outPolygon = nullptr;
    if (ref == 0)
        return NAV_FAILURE;
    // An off-mesh reference succeeds with both outputs null, and its entry is not looked up.
    // Callers that go on to use the tile or polygon must sort out such references first;
    // isValidRef is the call that checks the entry.
    if (NavRefIsOffMeshLink(ref))
        return NAV_SUCCESS;
    const dtMeshTile* tile = tileByRef(ref);
    if (!tile || !tile->header || NavRefIndex(ref) >= uint32_t(tile->header->polyCount))
        return NAV_FAILURE | NAV_INVALID_PARAM;
    if (outTile)
        *outTile = tile;
    if (outPolygon)
        *outPolygon = &tile->polygons[NavRefIndex(ref)];
    return NAV_SUCCESS;
}

// Tests neither slot, salt nor index, so ref must be known to be valid at this moment. Both
// outputs are required here, unlike in resolveRef.
void dtNavMesh::resolveRefUnchecked(dtPolygonRef ref, const dtMeshTile** outTile, const dtPolygon** outPolygon) const
{
    if (NavRefIsOffMeshLink(ref))
    {
        *outTile = nullptr;
        *outPolygon = nullptr;
        return;
    }
    const dtMeshTile* tile = &m_Tiles[NavRefTileSlot(ref)];
    *outTile = tile;
    *outPolygon = &tile->polygons[NavRefIndex(ref)];
}

bool dtNavMesh::isValidRef(dtPolygonRef ref) const
{
    if (ref == 0)
        return false;
    if (NavRefIsOffMeshLink(ref))
        return offMeshLinkByRef(ref) != nullptr;
    const dtMeshTile* tile = tileByRef(ref);
    return tile && tile->header && NavRefIndex(ref) < uint32_t(tile->header->polyCount);
}

// ---- links ----

int dtNavMesh::allocLink()
{
    // Works like takeTileSlot: the pool doubles when its free list is empty, and the new links are
    // chained so that the lowest index comes out first.
    if (m_LinkFreeHead < 0)
    {
        int newCapacity = 0;
        if (!GrowPool(m_Links, m_LinkCapacity, newCapacity))
            return -1;
        for (int i = newCapacity - 1; i >= m_LinkCapacity; --i)
        {
            m_Links[i] = dtPolyLink{0, m_LinkFreeHead, 0, 0, 0, 0};
            m_LinkFreeHead = i;
        }
        m_LinkCapacity = newCapacity;
    }
    const int index = m_LinkFreeHead;
    m_LinkFreeHead = m_Links[index].next;
    return index;
}

// Takes a link that is already out of its owner's chain: next is overwritten here, so freeing one
// still in a chain would lead that chain into the free list.
void dtNavMesh::freeLink(int index)
{
    m_Links[index].ref = 0;
    m_Links[index].next = m_LinkFreeHead;
    m_LinkFreeHead = index;
}

void dtNavMesh::addLink(int32_t& head, dtPolygonRef target, int edge, int side, int bmin, int bmax)
{
    // `head` may live in a pool that allocLink does not touch (tile link
    // heads, off-mesh entries), so it stays valid across the growth.
    const int index = allocLink();
    // Without memory for a link, the chain stays as it was and the connection is not made.
    if (index < 0)
        return;
    // The new link goes to the front and takes the old head as its next, so a chain lists its
    // links in reverse order of adding.
    m_Links[index] = dtPolyLink{target, head, uint8_t(edge), uint8_t(side), uint8_t(bmin), uint8_t(bmax)};
    head = index;
}

// Returns the address of the head rather than its value, so that callers can prepend to or cut
// from the chain. The result is null for a stale reference, and it must not be kept across changes
// to the pools.
int32_t* dtNavMesh::linkHeadOf(dtPolygonRef ownerRef)
{
    if (NavRefIsOffMeshLink(ownerRef))
    {
        dtOffMeshLinkEntry* entry = mutableOffMeshLink(ownerRef);
        return entry ? &entry->firstLink : nullptr;
    }
    const dtMeshTile* tile = nullptr;
    if (NavStatusFailed(resolveRef(ownerRef, &tile, nullptr)))
        return nullptr;
    return &m_Tiles[tile - m_Tiles].linkHeads[NavRefIndex(ownerRef)];
}

void dtNavMesh::removeLink(dtPolygonRef fromRef, dtPolygonRef toRef)
{
    int32_t* head = linkHeadOf(fromRef);
    if (!head)
        return;
    // at points to the index that leads to the current link, either the head or a previous next
    // field, so removing the first link needs no special case. One call removes at most one link.
    for (int32_t* at = head; *at >= 0; at = &m_Links[*at].next)
    {
        const int index = *at;
        if (m_Links[index].ref != toRef)
            continue;
        *at = m_Links[index].next;
        // In links owned by an off-mesh entry, edge holds the end number, 0 or 1. Clearing
        // connected lets attachOffMeshLinks try that end again when another tile arrives.
        if (NavRefIsOffMeshLink(fromRef))
            mutableOffMeshLink(fromRef)->ends[m_Links[index].edge & 1].connected = 0;
        freeLink(index);
        return;
    }
}

const dtPolyLink* dtNavMesh::firstLinkOf(dtPolygonRef ref) const
{
    // The cast only lets the const call share the lookup; nothing is written through the pointer.
    int32_t* head = const_cast<dtNavMesh*>(this)->linkHeadOf(ref);
    return head ? linkAt(*head) : nullptr;
}

void dtNavMesh::linkInternalEdges(dtMeshTile& tile)
{
    const dtPolygonRef base = tileRefOf(&tile);
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        const dtPolygon& polygon = tile.polygons[i];
        // Because addLink prepends, going from the last edge to the first leaves the chain in
        // ascending edge order.
        for (int j = polygon.vertCount - 1; j >= 0; --j)
        {
            // A code that is positive as a signed 16-bit number is a neighbour index plus one, so
            // 5 links to polygon 4. Zero and negative codes get no link here.
            const int16_t code = int16_t(polygon.neis[j]);
            if (code > 0)
                addLink(tile.linkHeads[i], base | dtPolygonRef(code - 1), j, kNavLinkSideInternal, 0, 0);
        }
    }
}

// Builds the height profile of one polygon edge: its two end vertices plus the detail vertices
// lying on it, ordered from start to end. Two edges can then be compared by their detailed heights
// rather than by their end points alone. max must be at least 2 for both ends to survive.
int dtNavMesh::edgeDetailPolyline(const dtMeshTile& tile, const dtPolygon& polygon, int edge, float* out,
                                  int max) const
{
    struct Entry
    {
        float t;
        const float* point;
    };
    Entry entries[64];
    const float* a = dtPolygonVertex(tile, polygon, edge);
    const float* b = dtPolygonVertex(tile, polygon, (edge + 1) % polygon.vertCount);
    const float length = std::hypot(b[0] - a[0], b[2] - a[2]);
    const float invLength = length > 0.0f ? 1.0f / length : 0.0f;
    int n = 0;
    entries[n++] = Entry{0.0f, a};
    entries[n++] = Entry{1.0f, b};
    // The index is again a pointer difference, so polygon has to be a reference into
    // tile.polygons.
    const dtDetailSubMesh& detail = tile.detailMeshes[&polygon - tile.polygons];
    for (int i = 0; i < detail.vertCount && n < 64; ++i)
    {
        const float* v = &tile.detailVerts[(detail.vertBase + uint32_t(i)) * 3];
        float unused;
        // Only detail vertices within 0.01 of the edge in the x-z plane count, since the squared
        // distance is compared with 0.0001.
        if (segmentDistanceSq2D(v, a, b, unused) >= 0.0001f)
            continue;
        const float t = invLength * std::hypot(v[0] - a[0], v[2] - a[2]);
        // Drops vertices that coincide with an end. For an edge of zero length invLength is 0, so
        // t is always 0 and only the two ends remain.
        if (t < 0.0001f || t > 0.9999f)
            continue;
        int at = 0;
        while (at < n && entries[at].t < t)
            ++at;
        std::copy_backward(entries + at, entries + n, entries + n + 1);
        entries[at] = Entry{t, v};
        ++n;
    }
    // Too long a profile loses the inner point that lies closest to the line between its
    // neighbours, one per round. For heights 0, 1, 2, 0 at equal steps, the second point lies
    // exactly on the line from the first to the third and goes first. The ends are not candidates.
    while (n > max)
    {
        int weakest = 1;
        float weakestDistSq = FLT_MAX;
        for (int i = 1; i < n - 1; ++i)
        {
            float unused;
            const float distSq = segmentDistanceSq(entries[i].point, entries[i - 1].point, entries[i + 1].point, unused);
            if (distSq < weakestDistSq)
            {
                weakestDistSq = distSq;
                weakest = i;
            }
        }
        std::copy(entries + weakest + 1, entries + n, entries + weakest);
        --n;
    }
    for (int i = 0; i < n; ++i)
        std::memcpy(&out[i * 3], entries[i].point, sizeof(float) * 3);
    return n;
}

// Looks in tile for border edges on the given side that lie on the same border line as the
// polyline and meet it in both length and height. A polygon is reported at most once, and the
// search stops when max results are found. n must not exceed kNavMaxEdgePolyline, the size of the
// local buffer.
int dtNavMesh::matchEdgePolygons(const float* polyline, int n, const dtMeshTile& tile, int side, dtPolygonRef* outRefs,
                                 float* outRanges, int max) const
{
    if (n < 2)
        return 0;
    float query[kNavMaxEdgePolyline * 2];
    ProjectEdgePolyline(polyline, n, side, query);
    // This is the coordinate that stays constant along the border, the opposite choice to that in
    // ProjectEdgePolyline. Diagonal sides get -1 and therefore match nothing.
    const int axis = (side == 2 || side == 6) ? 2 : ((side == 0 || side == 4) ? 0 : -1);
    const float line = axis >= 0 ? polyline[axis] : 0.0f;
    const float climbSq = m_Params.cellSize * m_Params.cellSize;
    const dtPolygonRef base = tileRefOf(&tile);
    int found = 0;
    for (int i = 0; i < tile.header->polyCount && found < max; ++i)
    {
        const dtPolygon& polygon = tile.polygons[i];
        bool matched = false;
        for (int k = 0; k < polygon.vertCount && !matched; ++k)
        {
            if (polygon.neis[k] != (kNavBorderEdge | side))
                continue;
            const float* start = dtPolygonVertex(tile, polygon, k);
            if (axis < 0 || std::fabs(start[axis] - line) > 0.01f)
                continue;
            float points[kNavMaxEdgePolyline * 3];
            const int m = edgeDetailPolyline(tile, polygon, k, points, kNavMaxEdgePolyline);
            float candidate[kNavMaxEdgePolyline * 2];
            ProjectEdgePolyline(points, m, side, candidate);
            for (int s = 0; s + 1 < n && !matched; ++s)
            {
                const float* s0 = &query[s * 2];
                const float* s1 = &query[s * 2 + 2];
                for (int t = 0; t + 1 < m && !matched; ++t)
                {
                    const float* t0 = &candidate[t * 2];
                    const float* t1 = &candidate[t * 2 + 2];
                    // Shrinking the overlap by 0.01 at both ends keeps edges that merely touch at
                    // a corner from matching: ranges 0 to 4 and 4 to 8 give lo = 4.01 and hi =
                    // 3.99.
                    const float lo = std::max(s0[0], t0[0]) + 0.01f;
                    const float hi = std::min(s1[0], t1[0]) - 0.01f;
                    if (lo > hi)
                        continue;
                    const float dlo = HeightAt(t0, t1, lo) - HeightAt(s0, s1, lo);
                    const float dhi = HeightAt(t0, t1, hi) - HeightAt(s0, s1, hi);
                    // The segments meet if one crosses the other or if the gap at either end is at
                    // most cellSize. With a cellSize of 0.2, gaps of 0.5 and -0.5 match, as do 0.5
                    // and 0.1, but 0.5 and 0.3 do not.
                    matched = dlo * dhi < 0.0f || dhi * dhi <= climbSq || dlo * dlo <= climbSq;
                }
            }
            if (matched)
            {
                // The range reported is the overlap of the two whole edges, not only of the pair
                // of segments that matched.
                outRanges[found * 2] = std::max(query[0], candidate[0]);
                outRanges[found * 2 + 1] = std::min(query[(n - 1) * 2], candidate[(m - 1) * 2]);
                outRefs[found++] = base | dtPolygonRef(i);
            }
        }
    }
    return found;
}

// Writes links into tile only, pointing at target. A passage usable both ways takes a second call
// with the tiles exchanged. A side of -1 accepts border edges of every side, which insertTile uses
// for tiles sharing a cell.
void dtNavMesh::linkTileEdges(dtMeshTile& tile, const dtMeshTile& target, int side)
{
    if (tile.surfaceId != target.surfaceId)
        return;
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        const dtPolygon& polygon = tile.polygons[i];
        for (int j = 0; j < polygon.vertCount; ++j)
        {
            const uint16_t code = polygon.neis[j];
            const int edgeSide = code & 0xFF;
            if (!(code & kNavBorderEdge) || (side != -1 && edgeSide != side))
                continue;
            float points[kNavMaxEdgePolyline * 3];
            const int n = edgeDetailPolyline(tile, polygon, j, points, kNavMaxEdgePolyline);
            // An edge links to at most four polygons of the target tile.
            dtPolygonRef refs[4];
            float ranges[4 * 2];
            const int matches = matchEdgePolygons(points, n, target, NavOppositeSide(edgeSide), refs, ranges, 4);
            const int axis = (edgeSide == 0 || edgeSide == 4) ? 2 : 0;
            const float va = dtPolygonVertex(tile, polygon, j)[axis];
            const float vb = dtPolygonVertex(tile, polygon, (j + 1) % polygon.vertCount)[axis];
            for (int k = 0; k < matches; ++k)
            {
                float t0 = 0.0f, t1 = 1.0f;
                if (vb != va)
                {
                    // Turns the world range into fractions of this edge, which may run downwards.
                    // With va = 10, vb = 0 and a range of 2.5 to 7.5, t0 = 0.75 and t1 = 0.25;
                    // after sorting, the link stores 63 and 191 out of 255.
                    t0 = (ranges[k * 2] - va) / (vb - va);
                    t1 = (ranges[k * 2 + 1] - va) / (vb - va);
                }
                const float lo = std::clamp(std::min(t0, t1), 0.0f, 1.0f);
                const float hi = std::clamp(std::max(t0, t1), 0.0f, 1.0f);
                addLink(tile.linkHeads[i], refs[k], j, edgeSide, int(lo * 255.0f), int(hi * 255.0f));
            }
        }
    }
}

// ---- insert and erase ----

NavStatus dtNavMesh::insertTile(unsigned char* data, int size, int flags, uint32_t surfaceId, dtPolygonRef* outRef)
{
    if (outRef)
        *outRef = 0;
    // The size is tested before the header is read, and the four-byte alignment is needed because
    // the arrays are later used in place through typed pointers.
    if (!data || size < int(sizeof(dtTileHeader)) || (reinterpret_cast<uintptr_t>(data) & 3) != 0 || !m_Lookup)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    dtTileHeader* header = reinterpret_cast<dtTileHeader*>(data);
    if (header->magic != kNavMeshMagic)
        return NAV_FAILURE | NAV_WRONG_MAGIC;
    if (header->version != kNavMeshVersion)
        return NAV_FAILURE | NAV_WRONG_VERSION;
    if (tileAt(surfaceId, header->x, header->y))
        return NAV_FAILURE;
    int64_t expected = 0;
    if (!NavTileDataSize(*header, expected))
        return NAV_FAILURE | NAV_INVALID_PARAM;
    // The size worked out from the header's counts must match exactly, since the pointers set up
    // below are derived from those same counts.
    if (expected != size)
        return NAV_FAILURE;
    if (!NavTileContentHoldsTogether(*header, data + sizeof(dtTileHeader)))
        return NAV_FAILURE | NAV_INVALID_PARAM;

    // Both allocations come before any change to the lookup, so a failed insert leaves no
    // half-registered tile, and the buffer remains with the caller whatever the flags say.
    int32_t* linkHeads = static_cast<int32_t*>(dtAlloc(sizeof(int32_t) * size_t(std::max(header->polyCount, 1))));
    if (!linkHeads)
        return NAV_FAILURE | NAV_OUT_OF_MEMORY;
    const int slot = takeTileSlot();
    if (slot < 0)
    {
        dtFree(linkHeads);
        return NAV_FAILURE | NAV_OUT_OF_MEMORY;
    }
    dtMeshTile& tile = m_Tiles[slot];
    const int bucket = bucketOf(header->x, header->y);
    tile.next = m_Lookup[bucket];
    m_Lookup[bucket] = slot;

    // The arrays follow the header in this fixed order and are not copied, so the buffer must live
    // as long as the tile. Vertices take 12 bytes each, three floats; the bounds tree comes last
    // and may be absent.
    unsigned char* p = data + sizeof(dtTileHeader);
    tile.verts = reinterpret_cast<float*>(p);
    p += size_t(header->vertCount) * 12;
    tile.polygons = reinterpret_cast<dtPolygon*>(p);
    p += size_t(header->polyCount) * sizeof(dtPolygon);
    tile.detailMeshes = reinterpret_cast<dtDetailSubMesh*>(p);
    p += size_t(header->detailMeshCount) * sizeof(dtDetailSubMesh);
    tile.detailVerts = reinterpret_cast<float*>(p);
    p += size_t(header->detailVertCount) * 12;
    tile.detailTris = reinterpret_cast<uint16_t*>(p);
    p += size_t(header->detailTriCount) * 2 * kNavDetailTriStride;
    tile.bvTree = header->bvNodeCount > 0 ? reinterpret_cast<dtBoundsNode*>(p) : nullptr;
    tile.surfaceId = surfaceId;
    tile.header = header;
    tile.data = data;
    tile.dataSize = size;
    tile.flags = flags;
    tile.linkHeads = linkHeads;
    // -1 ends a chain. The heads have to be reset before any linking, because addLink takes the
    // old head as the new link's next.
    std::fill(linkHeads, linkHeads + header->polyCount, -1);

    linkInternalEdges(tile);
    const dtMeshTile* others[kNavMaxTilesPerCell];
    const int sameCell = tilesAt(header->x, header->y, others, kNavMaxTilesPerCell);
    for (int i = 0; i < sameCell; ++i)
    {
        // The tile is already in the lookup at this point, so the search for its cell also returns
        // the tile itself.
        if (others[i] == &tile)
            continue;
        dtMeshTile& other = m_Tiles[others[i] - m_Tiles];
        linkTileEdges(tile, other, -1);
        linkTileEdges(other, tile, -1);
    }
    for (int side = 0; side < 8; ++side)
    {
        const int count = neighbourTilesAt(header->x, header->y, side, others, kNavMaxTilesPerCell);
        for (int i = 0; i < count; ++i)
        {
            dtMeshTile& neighbour = m_Tiles[others[i] - m_Tiles];
            // Links are made in both directions, each tile using its own name for the shared
            // border. Linking can grow the link pool but not the tile pool, so the references held
            // here stay good.
            linkTileEdges(tile, neighbour, side);
            linkTileEdges(neighbour, tile, NavOppositeSide(side));
        }
    }
    // The cell bounds take the new cell before off-mesh ends look for their
    // nearest polygon, so that they can find it in this tile.
    m_CellMinX = std::min(m_CellMinX, header->x);
    m_CellMinY = std::min(m_CellMinY, header->y);
    m_CellMaxX = std::max(m_CellMaxX, header->x);
    m_CellMaxY = std::max(m_CellMaxY, header->y);
    attachOffMeshLinks(tile);

    if (outRef)
        *outRef = tileRefOf(&tile);
    ++m_TileCount;
    return NAV_SUCCESS;
}

void dtNavMesh::unlinkTile(dtMeshTile& tile)
{
    const dtPolygonRef base = tileRefOf(&tile);
    for (int i = 0; i < tile.header->polyCount; ++i)
    {
        // The head moves on before the link is touched, so the chain stays whole while removeLink
        // edits others, possibly in this same tile. The link's ref must be read before freeLink
        // clears it. Where the target has no link back, removeLink changes nothing.
        while (tile.linkHeads[i] >= 0)
        {
            const int index = tile.linkHeads[i];
            tile.linkHeads[i] = m_Links[index].next;
            removeLink(m_Links[index].ref, base | dtPolygonRef(i));
            freeLink(index);
        }
    }
}

void dtNavMesh::detachOffMeshLinks(dtPolygonRef tileRef)
{
    // By tile reference, not by cell: an end may have connected to a polygon
    // of a neighbouring cell, and a one-way end has no link back from its
    // polygon, so only the entry's own links say what it is attached to.
    const uint64_t tileBits = NavTileRef(NavRefTileSlot(tileRef), NavRefSalt(tileRef));
    for (int e = m_ActiveOffMeshHead; e >= 0; e = m_OffMeshLinks[e].next)
    {
        dtOffMeshLinkEntry& entry = m_OffMeshLinks[e];
        for (int32_t* at = &entry.firstLink; *at >= 0;)
        {
            const int index = *at;
            const dtPolygonRef target = m_Links[index].ref;
            // Masking off the low twenty bits leaves the part that identifies the tile, so a link
            // to any of its polygons compares equal to tileBits. After a removal at stays put,
            // because it already leads to the following link.
            if (NavRefIsOffMeshLink(target) || (target & ~dtPolygonRef(0xFFFFF)) != tileBits)
            {
                at = &m_Links[index].next;
                continue;
            }
            *at = m_Links[index].next;
            entry.ends[m_Links[index].edge & 1].connected = 0;
            freeLink(index);
        }
    }
}

NavStatus dtNavMesh::eraseTile(dtPolygonRef tileRef, unsigned char** outData, int* outSize)
{
    if (outData)
        *outData = nullptr;
    if (outSize)
        *outSize = 0;
    dtMeshTile* found = mutableTileByRef(tileRef);
    if (!found || !found->header || NavRefIsOffMeshLink(tileRef))
        return NAV_FAILURE | NAV_INVALID_PARAM;
    dtMeshTile& tile = *found;
    const int slot = int(&tile - m_Tiles);
    for (int32_t* at = &m_Lookup[bucketOf(tile.header->x, tile.header->y)]; *at >= 0; at = &m_Tiles[*at].next)
    {
        if (*at == slot)
        {
            *at = tile.next;
            break;
        }
    }
    // Links are undone while the tile still has its header, link heads and old salt: the links to
    // remove are found by references built from that salt.
    unlinkTile(tile);
    detachOffMeshLinks(tileRefOf(&tile));
    // A buffer the tile owns is freed and the outputs stay null and 0. Any other buffer goes back
    // through outData, and the caller must release it.
    if (tile.flags & kNavTileOwnsData)
        dtFree(tile.data);
    else
    {
        if (outData)
            *outData = tile.data;
        if (outSize)
            *outSize = tile.dataSize;
    }
    dtFree(tile.linkHeads);
    // The salt is saved across the clearing because it has to differ from the previous one:
    // references to the erased tile then fail in tileByRef even after the slot is filled again.
    const uint32_t salt = NavNextSalt(tile.salt);
    std::memset(&tile, 0, sizeof(dtMeshTile));
    tile.salt = salt;
    tile.next = m_TileFreeHead;
    m_TileFreeHead = slot;
    --m_TileCount;
    return NAV_SUCCESS;
}

// ---- polygon collection ----

void dtNavMesh::collectPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents,
                                      dtQueryCallback& callback) const
{
    const dtPolygon* polygons[kNavPolygonBatch];
    dtPolygonRef refs[kNavPolygonBatch];
    int n = 0;
    const dtPolygonRef base = tileRefOf(tile);
    auto add = [&](int index) {
        polygons[n] = &tile->polygons[index];
        refs[n] = base | dtPolygonRef(index);
        // Polygons go to the callback in batches of at most kNavPolygonBatch, and a remainder is
        // delivered after the search. The arrays are local and reused, so a callback must not keep
        // pointers to them.
        if (++n == kNavPolygonBatch)
        {
            callback.visitPolygons(tile, polygons, refs, n);
            n = 0;
        }
    };
    const float bmin[3] = {center[0] - extents[0], center[1] - extents[1], center[2] - extents[2]};
    const float bmax[3] = {center[0] + extents[0], center[1] + extents[1], center[2] + extents[2]};
    const dtTileHeader& header = *tile->header;
    if (tile->bvTree)
    {
        int qmin[3], qmax[3];
        for (int a = 0; a < 3; ++a)
        {
            const float lo = std::clamp(bmin[a], header.bmin[a], header.bmax[a]) - header.bmin[a];
            const float hi = std::clamp(bmax[a], header.bmin[a], header.bmax[a]) - header.bmin[a];
            // The low end is rounded down to an even number and the high end up to an odd one, so
            // rounding can only enlarge the box. With a factor of 10, an offset of 0.73 becomes 6
            // as a minimum and 9 as a maximum.
            qmin[a] = Quantise(header.bvQuantFactor * lo) & 0xFFFE;
            qmax[a] = Quantise(header.bvQuantFactor * hi + 1.0f) | 1;
        }
        for (int i = 0; i < header.bvNodeCount;)
        {
            const dtBoundsNode& node = tile->bvTree[i];
            const bool overlap = qmin[0] <= node.bmax[0] && qmax[0] >= node.bmin[0] && qmin[1] <= node.bmax[1] &&
                                 qmax[1] >= node.bmin[1] && qmin[2] <= node.bmax[2] && qmax[2] >= node.bmin[2];
            const bool leaf = node.i >= 0;
            if (leaf && overlap)
                add(node.i);
            // Nodes lie in depth-first order, so the next index is the first child or the next
            // subtree. A leaf has i >= 0, its polygon index; an inner node stores minus the number
            // of nodes to skip. If node 3 holds -6 and misses the box, the walk continues at node
            // 9.
            i += (overlap || leaf) ? 1 : -node.i;
        }
    }
    else
    {
        for (int i = 0; i < header.polyCount; ++i)
        {
            // Without a tree each polygon's box is built from its own vertices; the heights of
            // detail vertices do not enter into it.
            const dtPolygon& polygon = tile->polygons[i];
            float pmin[3], pmax[3];
            std::memcpy(pmin, dtPolygonVertex(*tile, polygon, 0), sizeof(pmin));
            std::memcpy(pmax, pmin, sizeof(pmax));
            for (int j = 1; j < polygon.vertCount; ++j)
            {
                const float* v = dtPolygonVertex(*tile, polygon, j);
                for (int a = 0; a < 3; ++a)
                {
                    pmin[a] = std::min(pmin[a], v[a]);
                    pmax[a] = std::max(pmax[a], v[a]);
                }
            }
            if (BoxesOverlap(bmin, bmax, pmin, pmax))
                add(i);
        }
    }
    if (n > 0)
        callback.visitPolygons(tile, polygons, refs, n);
}

void dtNavMesh::collectPolygons(const float* center, const float* extents, dtQueryCallback& callback) const
{
    const float lo[3] = {center[0] - extents[0], center[1] - extents[1], center[2] - extents[2]};
    const float hi[3] = {center[0] + extents[0], center[1] + extents[1], center[2] + extents[2]};
    int minX, minY, maxX, maxY;
    tileCoordinates(lo, minX, minY);
    tileCoordinates(hi, maxX, maxY);
    // Clipping to the occupied cells keeps a very large box from visiting endless empty ones. With
    // a tileSize of 10, a centre at x = 9 and an extent of 2 span 7 to 11, hence cells 0 and 1.
    minX = std::max(minX, m_CellMinX);
    minY = std::max(minY, m_CellMinY);
    maxX = std::min(maxX, m_CellMaxX);
    maxY = std::min(maxY, m_CellMaxY);
    const dtMeshTile* tiles[kNavMaxTilesPerCell];
    for (int y = minY; y <= maxY; ++y)
    {
        for (int x = minX; x <= maxX; ++x)
        {
            const int count = tilesAt(x, y, tiles, kNavMaxTilesPerCell);
            for (int i = 0; i < count; ++i)
                collectPolygonsInTile(tiles[i], center, extents, callback);
        }
    }
}

// The distance is three-dimensional and is measured to the detail surface, not to the flat
// polygon. polygon must point into tile->polygons, and out is left unwritten if there is no
// triangle to test.
void dtNavMesh::nearestPointInTilePolygon(const dtMeshTile* tile, const dtPolygon* polygon, const float* pos,
                                          float* out) const
{
    const dtDetailSubMesh& detail = tile->detailMeshes[polygon - tile->polygons];
    float bestDistSq = FLT_MAX;
    auto consider = [&](const float* a, const float* b, const float* c) {
        float point[3];
        closestPointOnTriangle(pos, a, b, c, point);
        const float d[3] = {point[0] - pos[0], point[1] - pos[1], point[2] - pos[2]};
        const float distSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (distSq < bestDistSq)
        {
            bestDistSq = distSq;
            std::memcpy(out, point, sizeof(point));
        }
    };
    for (int t = 0; t < detail.triCount; ++t)
    {
        const uint16_t* tri = &tile->detailTris[(size_t(detail.triBase) + t) * kNavDetailTriStride];
        consider(dtDetailVertex(*tile, *polygon, tri[0]), dtDetailVertex(*tile, *polygon, tri[1]),
                 dtDetailVertex(*tile, *polygon, tri[2]));
    }
    // A polygon baked without detail triangles is its own fan.
    if (detail.triCount == 0)
    {
        for (int j = 2; j < polygon->vertCount; ++j)
            consider(dtPolygonVertex(*tile, *polygon, 0), dtPolygonVertex(*tile, *polygon, j - 1),
                     dtPolygonVertex(*tile, *polygon, j));
    }
}

dtPolygonRef dtNavMesh::findNearestPoly(const float* center, const float* extents, float* outNearest) const
{
    // The box only selects polygons whose bounds overlap it, so the nearest point itself may lie
    // outside. A caller that needs a hard limit has to test the distance, as linkOffMeshLink does.
    // With no polygon found, the result is 0 and outNearest is untouched.
    NearestQuery query(*this, center);
    collectPolygons(center, extents, query);
    if (outNearest && query.bestRef)
        std::memcpy(outNearest, query.bestPoint, sizeof(query.bestPoint));
    return query.bestRef;
}

// outVerts needs room for three floats per vertex and outNeighbours for perEdge references per
// edge. Either may be null, and a stale or off-mesh reference returns 0 with nothing written.
int dtNavMesh::polygonGeometry(dtPolygonRef ref, float* outVerts, dtPolygonRef* outNeighbours, int perEdge) const
{
    const dtMeshTile* tile = nullptr;
    const dtPolygon* polygon = nullptr;
    if (NavRefIsOffMeshLink(ref) || NavStatusFailed(resolveRef(ref, &tile, &polygon)))
        return 0;
    const int count = polygon->vertCount;
    if (outVerts)
    {
        for (int i = 0; i < count; ++i)
            std::memcpy(&outVerts[i * 3], dtPolygonVertex(*tile, *polygon, i), sizeof(float) * 3);
    }
    if (outNeighbours)
    {
        std::fill(outNeighbours, outNeighbours + count * perEdge, dtPolygonRef(0));
        for (const dtPolyLink* link = firstLinkOf(ref); link; link = nextLinkOf(link))
        {
            // In a link to an off-mesh entry, edge is an end number and not a polygon edge, so it
            // must not be used to choose a slot. Neighbours beyond perEdge on one edge are
            // dropped.
            if (NavRefIsOffMeshLink(link->ref) || link->edge >= count)
                continue;
            dtPolygonRef* slots = &outNeighbours[link->edge * perEdge];
            for (int k = 0; k < perEdge; ++k)
            {
                if (slots[k] == 0)
                {
                    slots[k] = link->ref;
                    break;
                }
            }
        }
    }
    return count;
}

void dtNavMesh::polygonFlagsAndArea(dtPolygonRef ref, uint32_t* outFlags, uint8_t* outArea) const
{
    // These zeros are what a stale reference yields, so the result cannot be told apart from a
    // polygon with no flags and area 0.
    uint32_t flags = 0;
    uint8_t area = 0;
    if (NavRefIsOffMeshLink(ref))
    {
        if (const dtOffMeshLinkEntry* entry = offMeshLinkByRef(ref))
        {
            flags = entry->flags;
            area = entry->area;
        }
    }
    else
    {
        const dtPolygon* polygon = nullptr;
        if (NavStatusSucceeded(resolveRef(ref, nullptr, &polygon)))
        {
            flags = polygon->flags;
            area = polygon->area;
        }
    }
    if (outFlags)
        *outFlags = flags;
    if (outArea)
        *outArea = area;
}

uint32_t dtNavMesh::polygonFlags(dtPolygonRef ref) const
{
    // Needs no initial value, because polygonFlagsAndArea writes to a non-null output on every
    // path.
    uint32_t flags;
    polygonFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint8_t dtNavMesh::polygonArea(dtPolygonRef ref) const
{
    uint8_t area;
    polygonFlagsAndArea(ref, nullptr, &area);
    return area;
}

// ---- off-mesh links ----

const dtOffMeshLinkEntry* dtNavMesh::offMeshLinkByRef(dtPolygonRef ref) const
{
    if (!NavRefIsOffMeshLink(ref))
        return nullptr;
    const uint32_t index = NavRefIndex(ref);
    // The index is checked first, so the entry is not read out of bounds. Salt then rejects
    // references to a removed link, and active rejects slots that are not in use.
    if (index >= uint32_t(m_OffMeshCapacity) || m_OffMeshLinks[index].salt != NavRefSalt(ref) ||
        !m_OffMeshLinks[index].active)
        return nullptr;
    return &m_OffMeshLinks[index];
}

dtOffMeshLinkEntry* dtNavMesh::mutableOffMeshLink(dtPolygonRef ref)
{
    return const_cast<dtOffMeshLinkEntry*>(offMeshLinkByRef(ref));
}

dtPolygonRef dtNavMesh::offMeshLinkRefOf(const dtOffMeshLinkEntry* entry) const
{
    return entry ? NavOffMeshLinkRef(uint32_t(entry - m_OffMeshLinks), entry->salt) : 0;
}

// Same scheme as takeTileSlot, with next chaining free entries here and active ones once
// addOffMeshLink has taken the slot.
int dtNavMesh::takeOffMeshSlot()
{
    if (m_OffMeshFreeHead < 0)
    {
        int newCapacity = 0;
        // Off-mesh references carry a 16-bit index.
        if (m_OffMeshCapacity >= 0x10000 || !GrowPool(m_OffMeshLinks, m_OffMeshCapacity, newCapacity))
            return -1;
        newCapacity = std::min(newCapacity, 0x10000);
        for (int i = newCapacity - 1; i >= m_OffMeshCapacity; --i)
        {
            std::memset(&m_OffMeshLinks[i], 0, sizeof(dtOffMeshLinkEntry));
            m_OffMeshLinks[i].salt = 1;
            m_OffMeshLinks[i].firstLink = -1;
            m_OffMeshLinks[i].next = m_OffMeshFreeHead;
            m_OffMeshFreeHead = i;
        }
        m_OffMeshCapacity = newCapacity;
    }
    const int index = m_OffMeshFreeHead;
    m_OffMeshFreeHead = m_OffMeshLinks[index].next;
    return index;
}

// Moves the stamp on whenever an off-mesh link is added or removed. Unsigned arithmetic makes the
// wrap well defined, and 0 is skipped: 0xFFFFFFFF is followed by 1.
void dtNavMesh::bumpChangeStamp()
{
    const uint32_t next = uint32_t(m_ChangeStamp) + 1;
    m_ChangeStamp = next == 0 ? 1 : int(next);
}

dtPolygonRef dtNavMesh::addOffMeshLink(const dtOffMeshLinkParams& params)
{
    // Refused while the mesh has no tile, so tiles must be inserted before links. The result is 0
    // on this and the other failures.
    if (m_TileCount == 0 || params.area >= kNavAreaCount)
        return 0;
    const int index = takeOffMeshSlot();
    if (index < 0)
        return 0;
    dtOffMeshLinkEntry& entry = m_OffMeshLinks[index];
    // The salt has to survive the clearing, since it is what tells this use of the slot from
    // earlier ones.
    const uint32_t salt = entry.salt;
    std::memset(&entry, 0, sizeof(entry));
    entry.salt = salt;
    entry.active = 1;
    entry.next = m_ActiveOffMeshHead;
    m_ActiveOffMeshHead = index;
    std::memcpy(entry.ends[0].pos, params.start, sizeof(params.start));
    std::memcpy(entry.ends[1].pos, params.end, sizeof(params.end));
    entry.radius = params.radius;
    // Negative costs and NaN are all stored as -1, so later code has a single value to test for.
    entry.costOverride = params.costOverride >= 0.0f ? params.costOverride : -1.0f;
    entry.direction = params.direction;
    entry.flags = params.flags;
    entry.area = params.area;
    entry.linkType = params.linkType;
    entry.userId = params.userId;
    entry.firstLink = -1;
    for (dtOffMeshLinkEnd& end : entry.ends)
        tileCoordinates(end.pos, end.tileX, end.tileY);
    // The link is created and its reference returned even if an end finds no polygon; such an end
    // waits for attachOffMeshLinks.
    linkOffMeshLink(index);
    bumpChangeStamp();
    return NavOffMeshLinkRef(uint32_t(index), salt);
}

void dtNavMesh::linkOffMeshLink(int index)
{
    const float extents[3] = {m_Params.walkableRadius, m_Params.walkableClimb, m_Params.walkableRadius};
    for (int e = 0; e < 2; ++e)
    {
        dtOffMeshLinkEntry& entry = m_OffMeshLinks[index];
        dtOffMeshLinkEnd& end = entry.ends[e];
        // Skipping connected ends makes repeated calls harmless; otherwise each retry would add a
        // second pair of links.
        if (end.connected)
            continue;
        float nearest[3];
        const dtPolygonRef polygon = findNearestPoly(end.pos, extents, nearest);
        if (!polygon)
            continue;
        const float dx = nearest[0] - end.pos[0], dz = nearest[2] - end.pos[2];
        // The search box is square, so its corners reach beyond the radius. With a walkableRadius
        // of 0.5, an offset of 0.4 on both axes gives 0.32 against 0.25 and is rejected.
        if (dx * dx + dz * dz > m_Params.walkableRadius * m_Params.walkableRadius ||
            std::fabs(nearest[1] - end.pos[1]) > m_Params.walkableClimb)
            continue;
        std::memcpy(end.snapped, nearest, sizeof(nearest));
        const dtPolygonRef linkRef = NavOffMeshLinkRef(uint32_t(index), entry.salt);
        addLink(entry.firstLink, polygon, e, kNavLinkSideInternal, 0, 0);
        // The entry always links to the polygon, but the polygon links back only at the start, or
        // at both ends when bit 0 of direction is set. This is what lets a one-way link be entered
        // from its start alone.
        if (e == 0 || (entry.direction & 1))
        {
            if (int32_t* head = linkHeadOf(polygon))
                addLink(*head, linkRef, e, kNavLinkSideInternal, 0, 0);
        }
        end.connected = 1;
    }
}

void dtNavMesh::attachOffMeshLinks(const dtMeshTile& tile)
{
    // An end connects to the nearest polygon within its search box, which
    // may lie in a neighbouring cell: every unconnected end whose box reaches
    // the new tile's cell is retried.
    const float extents[3] = {m_Params.walkableRadius, m_Params.walkableClimb, m_Params.walkableRadius};
    for (int e = m_ActiveOffMeshHead; e >= 0; e = m_OffMeshLinks[e].next)
    {
        const dtOffMeshLinkEntry& entry = m_OffMeshLinks[e];
        bool reaches = false;
        for (const dtOffMeshLinkEnd& end : entry.ends)
        {
            if (end.connected)
                continue;
            // Height plays no part here because cells divide only the x-z plane; linkOffMeshLink
            // checks it later.
            const float lo[3] = {end.pos[0] - extents[0], end.pos[1], end.pos[2] - extents[2]};
            const float hi[3] = {end.pos[0] + extents[0], end.pos[1], end.pos[2] + extents[2]};
            int minX, minY, maxX, maxY;
            tileCoordinates(lo, minX, minY);
            tileCoordinates(hi, maxX, maxY);
            reaches |= tile.header->x >= minX && tile.header->x <= maxX && tile.header->y >= minY &&
                       tile.header->y <= maxY;
        }
        if (reaches)
            linkOffMeshLink(e);
    }
}

void dtNavMesh::unlinkOffMeshLink(dtOffMeshLinkEntry& entry, dtPolygonRef entryRef)
{
    while (entry.firstLink >= 0)
    {
        const int index = entry.firstLink;
        entry.firstLink = m_Links[index].next;
        // Removes the polygon's link back to this entry, if there is one; the end of a one-way
        // link has none. As in unlinkTile, the head advances first and the ref is read before the
        // link is freed.
        removeLink(m_Links[index].ref, entryRef);
        freeLink(index);
    }
    entry.ends[0].connected = 0;
    entry.ends[1].connected = 0;
}

NavStatus dtNavMesh::removeOffMeshLink(dtPolygonRef ref)
{
    dtOffMeshLinkEntry* entry = mutableOffMeshLink(ref);
    if (!entry)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    // Must come before the salt changes, because the polygons' links are found by comparing with
    // the old reference.
    unlinkOffMeshLink(*entry, ref);
    const int index = int(entry - m_OffMeshLinks);
    for (int32_t* at = &m_ActiveOffMeshHead; *at >= 0; at = &m_OffMeshLinks[*at].next)
    {
        if (*at == index)
        {
            *at = entry->next;
            break;
        }
    }
    // The new salt makes old references to this entry fail in offMeshLinkByRef. Its next field can
    // be reused for the free list only now, after the active list has been closed over the gap.
    entry->salt = NavNextSalt(entry->salt);
    entry->active = 0;
    entry->next = m_OffMeshFreeHead;
    m_OffMeshFreeHead = index;
    bumpChangeStamp();
    return NAV_SUCCESS;
}

NavStatus dtNavMesh::offMeshLinkEndPoints(dtPolygonRef fromRef, dtPolygonRef linkRef, float* outStart,
                                          float* outEnd) const
{
    const dtOffMeshLinkEntry* entry = offMeshLinkByRef(linkRef);
    if (!entry)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    // Finds which end is attached to fromRef and orders the points as a traveller from there meets
    // them: a polygon at end 1 gets ends[1] as start and ends[0] as end. The positions are those
    // given by the creator, not the snapped ones, and nothing is written on failure.
    for (const dtPolyLink* link = linkAt(entry->firstLink); link; link = nextLinkOf(link))
    {
        if (link->ref != fromRef)
            continue;
        if (link->edge > 1)
            return NAV_FAILURE;
        const dtOffMeshLinkEnd& from = entry->ends[link->edge];
        const dtOffMeshLinkEnd& to = entry->ends[1 - link->edge];
        std::memcpy(outStart, from.pos, sizeof(from.pos));
        std::memcpy(outEnd, to.pos, sizeof(to.pos));
        return NAV_SUCCESS;
    }
    return NAV_FAILURE;
}

NavStatus dtNavMesh::setOffMeshLinkCostOverride(dtPolygonRef ref, float cost)
{
    dtOffMeshLinkEntry* entry = mutableOffMeshLink(ref);
    if (!entry)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    // Applies the same rule as addOffMeshLink, so passing any negative cost removes the override
    // value set before and stores -1.
    entry->costOverride = cost >= 0.0f ? cost : -1.0f;
    return NAV_SUCCESS;
}

NavStatus dtNavMesh::setOffMeshLinkFlags(dtPolygonRef ref, uint32_t flags)
{
    dtOffMeshLinkEntry* entry = mutableOffMeshLink(ref);
    if (!entry)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    entry->flags = flags;
    return NAV_SUCCESS;
}

NavStatus dtNavMesh::offMeshLinkUserId(dtPolygonRef ref, uint32_t& outUserId) const
{
    // On a stale reference outUserId keeps its old value, so the status must be checked before
    // using it.
    const dtOffMeshLinkEntry* entry = offMeshLinkByRef(ref);
    if (!entry)
        return NAV_FAILURE | NAV_INVALID_PARAM;
    outUserId = entry->userId;
    return NAV_SUCCESS;
}
