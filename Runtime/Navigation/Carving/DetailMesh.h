#pragma once
// The detail side of carving. A tile has coarse convex polygons (for
// pathfinding) and, per polygon, a detail mesh of small triangles that
// follows the ground. Carving needs the detail triangles to find the
// ground an obstacle stands on, to put the vertices made by cutting back
// onto the ground, and to give each polygon made by cutting its own detail
// mesh:
// - DetailMesh: the tile's detail geometry unpacked into tile-local arrays
//   (positions minus the tile's centre, the middle of its bounds), with a
//   small bounds tree for every polygon of more than six detail triangles;
//   QueryDetailBVTree hands a polygon's triangles that overlap a box (x and
//   z) to a callback in batches of up to 32.
// - BuildDetailHulls: one obstacle's carve hull turned into the prisms the
//   dynamic mesh cuts with: the x-z footprint of the ground inside the hull,
//   one prism per connected group of touched polygons.
// - PickDetailPolyHeight: the ground height under a point of a polygon.
// - ClipDetailMeshes: the detail meshes of the polygons made by cutting,
//   clipped out of their source polygons' detail triangles.
//
// Everything reads a tile blob that has passed the tile checks
// (NavTileContentHoldsTogether) and runs inside one tile job; nothing is
// shared.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/Runtime/NavMeshTile.h"
#include "Runtime/Navigation/Runtime/ObstacleShapes.h"

struct DetailBVNode
{
    Vector3f bmin, bmax;
    // Leaf: the triangle's number within its polygon; inner node: minus the
    // number of nodes below it.
    int32_t i;
};

struct DetailMesh
{
    // One per tile polygon, in tile order.
    struct Poly
    {
        int32_t vertBase;   // first entry in verts
        int32_t vertCount;  // own vertices, then detail vertices
        int32_t triBase;    // as in the tile
        int32_t triCount;
        int32_t nodeBase;  // 0 and 0 without a tree
        int32_t nodeCount;
    };
    std::vector<Vector3f> verts;
    // The tile's detail triangles unchanged: three vertex numbers local to
    // the polygon and the edge-flag word.
    std::vector<uint16_t> tris;  // kNavDetailTriStride values per triangle
    std::vector<Poly> polys;
    std::vector<DetailBVNode> nodes;

    const uint16_t* Triangle(int index) const { return &tris[size_t(index) * kNavDetailTriStride]; }
    const Vector3f& Vertex(const Poly& poly, int local) const { return verts[size_t(poly.vertBase + local)]; }
};

// The tile's blob viewed through its sections; the header must have passed
// the tile checks.
struct NavTileView
{
    const dtTileHeader* header = nullptr;
    const float* verts = nullptr;
    const dtPolygon* polygons = nullptr;
    const dtDetailSubMesh* detailMeshes = nullptr;
    const float* detailVerts = nullptr;
    const uint16_t* detailTris = nullptr;

    explicit NavTileView(const unsigned char* data);
    Vector3f Vertex(int index) const { return Vector3f(verts[index * 3], verts[index * 3 + 1], verts[index * 3 + 2]); }
};

enum
{
    kDetailTreeMinTriangles = 7,  // polygons with fewer are scanned directly
    kDetailQueryBatch = 32,
};

// Receives batches of 1 to kDetailQueryBatch triangle indices (into tris).
class QueryDetailBVTreeCallback
{
public:
    virtual ~QueryDetailBVTreeCallback() = default;
    virtual void Process(const DetailMesh& mesh, const DetailMesh::Poly& poly, const int* tris, int count) = 0;
};

void BuildDetailMesh(const NavTileView& tile, const Vector3f& center, DetailMesh& out);
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMesh::Poly& poly, const Vector3f& bmin, const Vector3f& bmax,
                       QueryDetailBVTreeCallback& callback);
// The height of polygon `poly` under the tile-local point: the triangle that
// holds it, else the nearest triangle edge, else the point's own height.
float PickDetailPolyHeight(const DetailMesh& mesh, int poly, const Vector3f& point);

// Appends the detail hulls of one shape (its carve hull's planes and its
// bounds, tile-local and grown by the builder), in polygon-group order; a
// group whose ground misses the hull gets an empty polygon list.
void BuildDetailHulls(const NavCarveHull& hull, const MinMaxAABB& bounds, const DetailMesh& mesh,
                      const NavTileView& tile, std::vector<DynamicMesh::DetailHull>& outHulls);

// The part of the polygon with n.p + d <= 0, no epsilon: -1 when all of it
// is inside (unchanged), 1 when all is outside, 0 when it was cut.
int ClipPolygonByPlane(std::vector<Vector3f>& polygon, const NavCarvePlane& plane);
// Every plane in order; an outside result empties the polygon.
void ClipPolygonByPlanes(std::vector<Vector3f>& polygon, const std::vector<NavCarvePlane>& planes);

// The vertical planes of a convex x-z outline's edges (inside: n.p + d <= 0).
void OutlineEdgePlanes(const std::vector<NavPoint2>& outline, std::vector<NavCarvePlane>& outPlanes);

struct ClippedDetailMesh
{
    int32_t poly = -1;            // the new polygon it belongs to
    std::vector<Vector3f> verts;  // world once finished
    std::vector<uint16_t> tris;   // three vertex indices per triangle
};

// Whether a polygon made by cutting can keep a plain fan over its own
// vertices: only when its source polygon has no detail vertices, so the
// fan follows the same ground the source's detail mesh does.
bool KeepsPlainFan(const NavTileView& tile, int sourcePoly);

// One clipped detail mesh per polygon made by cutting that does not keep a
// plain fan and whose clip gives at least one triangle. tolerance: the
// dynamic mesh's weld tolerance.
void ClipDetailMeshes(const DynamicMesh& dynamicMesh, const DetailMesh& mesh, const NavTileView& tile,
                      const Vector3f& center, float tolerance, std::vector<ClippedDetailMesh>& out);
