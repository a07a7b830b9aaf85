#pragma once
// Polygon tessellation with the libtess2 calling sequence: make a
// tessellator, add contours, tessellate, read the vertices and the index
// lists, delete it. The non-zero and odd winding rules are offered.
//
// Output: polygons run counter-clockwise around +z; a vertex is an input
// point or a point made where edges cross; vertices are float pairs (x, y).
// With polygon size 3 each element is one triangle (three indices); with a
// larger size N, neighbouring triangles are merged into convex polygons of
// at most N vertices and each element holds N indices, padded with -1. The
// order of elements and vertices is the tessellator's own: callers compare
// geometry, not order.
//
// Failures (bad arguments, a tessellation error) are reported through the
// kit's log handler and a zero result. A tessellator belongs to one thread
// at a time; the log handler is process-wide and set before use.

struct TESStesselator;
typedef float TESSreal;
typedef int TESSindex;

enum TessWindingRule
{
  TESS_WINDING_ODD = 0,
  TESS_WINDING_NONZERO = 1,
};

enum TessElementType
{
  TESS_POLYGONS = 0,
};

// The default allocator is the only one: pass null.
struct TESSalloc;

TESStesselator* tessNewTess(TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);
// Adds a closed contour of `count` points, `size` (2 or 3) coordinates each,
// `stride` bytes apart. Empty contours are skipped.
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
// 1 on success, 0 when the arguments are refused or the tessellation fails
// (the results are then empty). vertexSize must be 2, normal null.
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal);
int tessGetVertexCount(TESStesselator* tess);
const TESSreal* tessGetVertices(TESStesselator* tess);
int tessGetElementCount(TESStesselator* tess);
const TESSindex* tessGetElements(TESStesselator* tess);

// Where the kit's error messages go; null restores the default (stderr).
typedef void (*TessLogHandler)(const char* message);
void tessSetLogHandler(TessLogHandler handler);
