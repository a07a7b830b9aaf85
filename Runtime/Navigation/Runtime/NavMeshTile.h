#pragma once
// The tile blob: one baked cell of the navigation mesh, exactly as the
// NavMeshData asset stores it (native byte order, 4-byte aligned, no gaps).
// A 72-byte header, then vertices, polygons, detail sub-meshes, detail
// vertices, detail triangles and bounds-tree nodes, in this order; the
// section sizes add up to the blob size exactly. There is no link section:
// the mesh builds adjacency when the tile is inserted.
#include <cstdint>

#include "Runtime/Navigation/Runtime/NavMeshTypes.h"

enum : int32_t
{
    kNavMeshMagic = 0x444E4156,  // "VAND" in memory on a little-endian machine
    kNavMeshVersion = 16,
};

enum
{
    kNavMaxVertsPerPolygon = 6,
    kNavAreaCount = 32,
    // Neighbour code of a border edge: kNavBorderEdge | side.
    kNavBorderEdge = 0x8000,
    // Link side of a link inside one tile or of an off-mesh connection.
    kNavLinkSideInternal = 255,
};

struct dtTileHeader
{
    int32_t magic;
    int32_t version;
    int32_t x;         // cell column along world x
    int32_t y;         // cell row along world z
    uint32_t reserved;  // carried and byte-swapped, never read
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailMeshCount;  // one per polygon
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;  // 0 = no bounds tree
    float bmin[3];        // world
    float bmax[3];
    float bvQuantFactor;  // bounds-tree units per world unit
};
static_assert(sizeof(dtTileHeader) == 72, "the tile header is 72 bytes");

// Edge j runs from verts[j] to verts[(j + 1) % vertCount]. Neighbour code of
// edge j: 0 solid wall, 1..0x7FFF neighbour polygon index + 1 in the same
// tile, kNavBorderEdge | side a border edge facing the cell on that side.
struct dtPolygon
{
    uint16_t verts[kNavMaxVertsPerPolygon];
    uint16_t neis[kNavMaxVertsPerPolygon];
    uint32_t flags;  // matched against a query filter's include mask; baked as 1 << area
    uint8_t vertCount;  // 3..6
    uint8_t area;       // 0..31, index into the area costs
    uint8_t reserved[2];
};
static_assert(sizeof(dtPolygon) == 32, "a polygon record is 32 bytes");

// A polygon's detail triangles: an index below the polygon's vertCount names
// verts[index], any other index i the detail vertex vertBase + (i - vertCount).
struct dtDetailSubMesh
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};
static_assert(sizeof(dtDetailSubMesh) == 12, "a detail sub-mesh record is 12 bytes");

// Quantised bounds: q = (world - tile bmin) x bvQuantFactor. i >= 0: a leaf
// holding polygon i; i < 0: an inner node whose subtree spans -i nodes.
struct dtBoundsNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i;
};
static_assert(sizeof(dtBoundsNode) == 16, "a bounds node is 16 bytes");

// Detail triangles are four 16-bit values: three vertex indices and one
// value these queries do not read.
enum
{
    kNavDetailTriStride = 4,
};

// Sides of a cell (also neighbour directions): 0 +x, 1 +x+z, 2 +z, 3 -x+z,
// 4 -x, 5 -x-z, 6 -z, 7 +x-z.
inline int NavOppositeSide(int side) { return (side + 4) & 7; }
void NavNeighbourCell(int x, int y, int side, int& outX, int& outY);

// Converts a blob between byte orders in place. The header routine accepts
// a header (72 readable bytes) in either order and reverses its 18 words.
// The body routine needs the header in native order, checks that the
// section sizes match `size` before touching anything, and reverses every
// multi-byte value of the sections. Both return false and leave the bytes
// as they are when they cannot.
bool dtNavMeshHeaderSwapEndian(unsigned char* data);
bool dtNavMeshDataSwapEndian(unsigned char* data, int size);

// The section sizes of a header: false when a count is negative or the sum
// does not fit in 32 bits.
bool NavTileDataSize(const dtTileHeader& header, int64_t& outSize);

// The content checks every blob must pass before anything reads its
// sections (body: the bytes after the header, whose section sizes have
// been checked): polygons of 3 to 6 vertices with indices inside the vertex
// section, neighbour codes naming a polygon of the tile or a side, areas
// below the area count, one detail sub-mesh per polygon whose ranges and
// triangle indices stay inside the detail sections, and a bounds tree whose
// leaves name polygons and whose escape offsets stay inside the tree.
bool NavTileContentHoldsTogether(const dtTileHeader& header, const unsigned char* body);
