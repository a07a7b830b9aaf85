#pragma once
// Builds one carved navigation tile: from a baked tile blob and the obstacle
// shapes that touch it, a new complete blob in the same format with the
// ground under the obstacles cut out, or the word that the baked tile stands
// unchanged. The body of one carving job: it reads only the blob and the
// shapes and writes only its result, so tiles build in parallel without
// locks.
//
// The carved blob has the baked header (with new counts), vertices,
// polygons, detail sub-meshes, detail vertices and detail triangles, and no
// bounds tree: 72 + 12 V + 32 P + 12 P + 12 DV + 8 DT bytes. It is allocated
// with dtAlloc, so the navigation mesh can own it once inserted.
#include <cstdint>

#include "Runtime/Navigation/Runtime/NavMeshCarveShape.h"

// What one tile job produced.
struct NavMeshTileCarveResult
{
    unsigned char* data = nullptr;  // dtAlloc'ed blob, null when none
    int32_t size = 0;               // bytes
    int32_t status = 0;             // NavCarveStatus
};

enum NavCarveStatus : int32_t
{
    kNavCarveNewTile = 0,     // a new blob (null when it could not be allocated)
    kNavCarveKeepBaked = 1,   // nothing was cut: the baked tile stands
    kNavCarveRemoveTile = 2,  // the blob is not a usable tile blob
};

// Orders shapes by centre x, z, y ascending, then by squared extents
// length descending, then by the remaining fields, so that a set of shapes
// carves the same bytes whatever order it came in.
void SortCarveShapes(NavMeshCarveShape* shapes, int count);

// The index limits of a carved tile (lowered only by tests of the overflow
// path).
struct NavCarveLimits
{
    int maxVertices = 65535;
    int maxPolygons = 65534;
};

// Returns the status and fills result.data / result.size for a new blob
// (both cleared first). Wrong magic or version, sections that do not add up
// to dataSize or content that fails the tile checks: kNavCarveRemoveTile. No
// shapes, nothing cut, positions or parameters that are not finite, or a cut
// that would pass the vertex or polygon limit (counted in
// CarvedTileOverflowCount): kNavCarveKeepBaked. The shapes are
// sorted on a copy first; shapes of an unknown kind or with values that are
// not finite are skipped.
int BuildCarvedTile(NavMeshTileCarveResult& result, const unsigned char* data, int dataSize, int shapeCount,
                    const NavMeshCarveShape* shapes, float walkableHeight, float walkableRadius, float tileSize,
                    const NavCarveLimits& limits = NavCarveLimits());

// Tiles kept baked because their cut passed the index limits, since start;
// any thread.
int64_t CarvedTileOverflowCount();
