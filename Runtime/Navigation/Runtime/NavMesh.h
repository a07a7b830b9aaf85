#pragma once
// dtNavMesh: the walkable surface every navigation query, agent and carving
// operation works on. A set of tiles keyed by (surface ID, x, y), one blob
// each (NavMeshTile.h); tiles of different surface IDs never connect.
// Adjacency is built at insertion in one mesh-wide pool of links, across
// tile borders and to run-time off-mesh links. Polygons, tiles and off-mesh
// links are named by salted dtPolygonRef values, so a stale reference is
// refused instead of reaching new data.
//
// Ownership: a blob inserted with flags bit 0 (kNavTileOwnsData) belongs to
// the mesh and is freed with dtFree; otherwise the caller keeps it and it
// must outlive the tile. All memory comes from the allocation hooks
// (NavAlloc.h); the three pools grow by doubling and are addressed by
// index, so growing never invalidates references (tile pointers handed out
// stay valid only until the next insertion).
//
// Threading: changed only on the main thread; any number of threads may
// read it while nothing changes it. Nothing here logs.
#include <cstdint>

#include "Runtime/Navigation/Runtime/NavMeshTile.h"
#include "Runtime/Navigation/Runtime/NavMeshTypes.h"

struct NavMeshParams
{
    float tileSize = 0.0f;  // world size of a tile cell, > 0
    float walkableHeight = 0.0f;
    float walkableRadius = 0.0f;
    float walkableClimb = 0.0f;
    float cellSize = 0.0f;  // voxel size of the bake

    static const char* GetTypeString() { return "NavMeshParams"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(walkableHeight, "walkableHeight");
        transfer.Transfer(walkableRadius, "walkableRadius");
        transfer.Transfer(walkableClimb, "walkableClimb");
        transfer.Transfer(cellSize, "cellSize");
    }
};

enum
{
    kNavTileOwnsData = 1,
    kNavLookupSize = 1024,
    kNavPolygonBatch = 32,
    kNavMaxTilesPerCell = 32,
    kNavMaxEdgePolyline = 16,
};

struct dtMeshTile
{
    uint32_t surfaceId;
    uint32_t salt;  // low 16 bits only, never 0
    dtTileHeader* header;  // null while the slot is free
    int32_t* linkHeads;    // polyCount link indices, -1 = none
    dtPolygon* polygons;
    float* verts;
    dtDetailSubMesh* detailMeshes;
    float* detailVerts;
    uint16_t* detailTris;
    dtBoundsNode* bvTree;  // null when bvNodeCount is 0
    unsigned char* data;
    int32_t dataSize;
    int32_t flags;  // kNavTileOwnsData
    int32_t next;   // next slot of the lookup bucket, or next free slot
};

struct dtPolyLink
{
    dtPolygonRef ref;  // target
    int32_t next;      // next link of the same owner, -1 = end
    // Edge of the owning polygon; for an off-mesh owner the end (0 start,
    // 1 end) the link belongs to; for a link to an off-mesh link that end.
    uint8_t edge;
    uint8_t side;  // 0-7 across a tile border, kNavLinkSideInternal otherwise
    uint8_t bmin;  // part of the owner's edge the target covers, 1/255 units
    uint8_t bmax;
};

struct dtOffMeshLinkParams
{
    float start[3];
    float end[3];
    float radius;
    float costOverride;  // negative: use the area cost
    uint8_t direction;   // bit 0: traversable from the end too
    uint32_t flags;
    uint8_t area;  // 0..31
    uint16_t linkType;
    uint32_t userId;
};

struct dtOffMeshLinkEnd
{
    float pos[3];      // requested
    float snapped[3];  // on the mesh, once connected
    int32_t tileX;
    int32_t tileY;
    uint8_t connected;
};

struct dtOffMeshLinkEntry
{
    dtOffMeshLinkEnd ends[2];  // start, end
    float radius;
    float costOverride;  // -1 = use the area cost
    uint8_t direction;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    uint32_t userId;
    int32_t firstLink;  // -1 = none
    uint32_t salt;
    int32_t next;  // next active entry, or next free slot
    uint8_t active;  // in the active list; a free slot never resolves
};

// Vertex i of a polygon, and vertex `index` of a detail triangle of it (a
// polygon vertex below vertCount, else a detail vertex of its sub-mesh).
inline const float* dtPolygonVertex(const dtMeshTile& tile, const dtPolygon& polygon, int i)
{
    return &tile.verts[polygon.verts[i] * 3];
}
inline const float* dtDetailVertex(const dtMeshTile& tile, const dtPolygon& polygon, int index)
{
    if (index < polygon.vertCount)
        return dtPolygonVertex(tile, polygon, index);
    const dtDetailSubMesh& detail = tile.detailMeshes[&polygon - tile.polygons];
    return &tile.detailVerts[(detail.vertBase + uint32_t(index - polygon.vertCount)) * 3];
}

// Receives the polygons a box query finds, in batches of at most
// kNavPolygonBatch polygons of one tile.
class dtQueryCallback
{
public:
    virtual ~dtQueryCallback() = default;
    virtual void visitPolygons(const dtMeshTile* tile, const dtPolygon* const* polygons, const dtPolygonRef* refs,
                               int count) = 0;
};

class dtNavMesh
{
public:
    dtNavMesh() = default;
    ~dtNavMesh();
    dtNavMesh(const dtNavMesh&) = delete;
    dtNavMesh& operator=(const dtNavMesh&) = delete;

    // NAV_SUCCESS; NAV_FAILURE | NAV_INVALID_PARAM for a tile size that is
    // not a positive finite number or other negative or non-finite
    // parameters; NAV_FAILURE | NAV_OUT_OF_MEMORY.
    NavStatus initialize(const NavMeshParams& params);
    const NavMeshParams& params() const { return m_Params; }

    // Wrong magic or version: NAV_FAILURE | NAV_WRONG_MAGIC / _VERSION; a
    // tile already at (surfaceId, x, y) or sections that do not add up to
    // size: NAV_FAILURE; content that does not hold together (counts,
    // indices, codes, bounds tree, areas): NAV_FAILURE | NAV_INVALID_PARAM;
    // no slot: NAV_FAILURE | NAV_OUT_OF_MEMORY. A refused blob leaves the
    // mesh unchanged. outRef (may be null) receives the tile reference.
    NavStatus insertTile(unsigned char* data, int size, int flags, uint32_t surfaceId, dtPolygonRef* outRef);
    // outData / outSize (may be null) receive the blob when the caller owns
    // it, else null and 0.
    NavStatus eraseTile(dtPolygonRef tileRef, unsigned char** outData, int* outSize);

    const dtMeshTile* tileAt(uint32_t surfaceId, int x, int y) const;
    dtPolygonRef tileRefAt(uint32_t surfaceId, int x, int y) const;
    // Tiles at (x, y) of any surface, newest first; returns the count.
    int tilesAt(int x, int y, const dtMeshTile** out, int max) const;
    int neighbourTilesAt(int x, int y, int side, const dtMeshTile** out, int max) const;
    const dtMeshTile* tileByRef(dtPolygonRef ref) const;
    dtPolygonRef tileRefOf(const dtMeshTile* tile) const;
    int tileCount() const { return m_TileCount; }
    int tileCapacity() const { return m_TileCapacity; }
    const dtMeshTile* tileAtSlot(int slot) const { return slot >= 0 && slot < m_TileCapacity ? &m_Tiles[slot] : nullptr; }

    NavStatus resolveRef(dtPolygonRef ref, const dtMeshTile** outTile, const dtPolygon** outPolygon) const;
    void resolveRefUnchecked(dtPolygonRef ref, const dtMeshTile** outTile, const dtPolygon** outPolygon) const;
    bool isValidRef(dtPolygonRef ref) const;

    // Cell of a world position, measured from the world origin.
    void tileCoordinates(const float* pos, int& outX, int& outY) const;

    void collectPolygons(const float* center, const float* extents, dtQueryCallback& callback) const;
    void collectPolygonsInTile(const dtMeshTile* tile, const float* center, const float* extents,
                               dtQueryCallback& callback) const;
    // The polygon in the box whose nearest detail-surface point is nearest
    // to center (3D), 0 when none; no filter applies.
    dtPolygonRef findNearestPoly(const float* center, const float* extents, float* outNearest) const;
    // Nearest point of the polygon's detail triangles to pos.
    void nearestPointInTilePolygon(const dtMeshTile* tile, const dtPolygon* polygon, const float* pos,
                                   float* out) const;

    // Vertex count (0 for off-mesh links and invalid references); outVerts
    // receives 3 floats per vertex, outNeighbours vertCount x perEdge
    // polygon references per edge, zero-filled.
    int polygonGeometry(dtPolygonRef ref, float* outVerts, dtPolygonRef* outNeighbours, int perEdge) const;
    const dtPolyLink* firstLinkOf(dtPolygonRef ref) const;
    const dtPolyLink* nextLinkOf(const dtPolyLink* link) const { return link ? linkAt(link->next) : nullptr; }
    const dtPolyLink* linkAt(int index) const { return index >= 0 && index < m_LinkCapacity ? &m_Links[index] : nullptr; }
    uint32_t polygonFlags(dtPolygonRef ref) const;
    uint8_t polygonArea(dtPolygonRef ref) const;
    void polygonFlagsAndArea(dtPolygonRef ref, uint32_t* outFlags, uint8_t* outArea) const;

    // 0 when the mesh holds no tile, no slot can be had or the area is not
    // below kNavAreaCount.
    dtPolygonRef addOffMeshLink(const dtOffMeshLinkParams& params);
    NavStatus removeOffMeshLink(dtPolygonRef ref);
    const dtOffMeshLinkEntry* offMeshLinkByRef(dtPolygonRef ref) const;
    // The link's ends in the order it is walked when entered from fromRef.
    NavStatus offMeshLinkEndPoints(dtPolygonRef fromRef, dtPolygonRef linkRef, float* outStart, float* outEnd) const;
    NavStatus setOffMeshLinkCostOverride(dtPolygonRef ref, float cost);
    NavStatus setOffMeshLinkFlags(dtPolygonRef ref, uint32_t flags);
    NavStatus offMeshLinkUserId(dtPolygonRef ref, uint32_t& outUserId) const;
    // Bumped on every off-mesh link change (never 0); path corridors keep
    // it to notice that their path may be stale.
    int changeStamp() const { return m_ChangeStamp; }
    dtPolygonRef offMeshLinkRefOf(const dtOffMeshLinkEntry* entry) const;
    int firstActiveOffMeshLink() const { return m_ActiveOffMeshHead; }
    const dtOffMeshLinkEntry* offMeshLinkAt(int index) const
    {
        return index >= 0 && index < m_OffMeshCapacity ? &m_OffMeshLinks[index] : nullptr;
    }

    // Widened by every insertion, never narrowed.
    void cellBounds(int& minX, int& minY, int& maxX, int& maxY) const;

private:
    dtMeshTile* mutableTileByRef(dtPolygonRef ref);
    dtOffMeshLinkEntry* mutableOffMeshLink(dtPolygonRef ref);
    int32_t* linkHeadOf(dtPolygonRef ownerRef);
    int allocLink();
    void freeLink(int index);
    void addLink(int32_t& head, dtPolygonRef target, int edge, int side, int bmin, int bmax);
    void removeLink(dtPolygonRef fromRef, dtPolygonRef toRef);

    void linkInternalEdges(dtMeshTile& tile);
    void linkTileEdges(dtMeshTile& tile, const dtMeshTile& target, int side);
    int edgeDetailPolyline(const dtMeshTile& tile, const dtPolygon& polygon, int edge, float* out, int max) const;
    int matchEdgePolygons(const float* polyline, int n, const dtMeshTile& tile, int side, dtPolygonRef* outRefs,
                          float* outRanges, int max) const;
    void unlinkTile(dtMeshTile& tile);
    void detachOffMeshLinks(dtPolygonRef tileRef);
    void attachOffMeshLinks(const dtMeshTile& tile);
    void linkOffMeshLink(int index);
    void unlinkOffMeshLink(dtOffMeshLinkEntry& entry, dtPolygonRef entryRef);
    void bumpChangeStamp();

    int takeTileSlot();
    int takeOffMeshSlot();
    static int bucketOf(int x, int y);

    NavMeshParams m_Params;
    int32_t* m_Lookup = nullptr;  // kNavLookupSize slot indices, -1 = empty

    int m_TileFreeHead = -1;
    int m_TileCapacity = 0;
    dtMeshTile* m_Tiles = nullptr;
    int m_TileCount = 0;

    int m_LinkFreeHead = -1;
    int m_LinkCapacity = 0;
    dtPolyLink* m_Links = nullptr;

    int m_OffMeshFreeHead = -1;
    int m_OffMeshCapacity = 0;
    dtOffMeshLinkEntry* m_OffMeshLinks = nullptr;
    int m_ActiveOffMeshHead = -1;

    int m_ChangeStamp = 1;
    int m_CellMinX = 0x7FFFFFFF;
    int m_CellMinY = 0x7FFFFFFF;
    int m_CellMaxX = int(0x80000000u);
    int m_CellMaxY = int(0x80000000u);
};
