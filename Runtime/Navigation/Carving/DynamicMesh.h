#pragma once
// The editable polygon mesh of one navigation tile while it is carved. The
// carved tile builder loads the baked tile's vertices and convex polygons,
// hands over the obstacles' footprints as detail hulls (vertical prisms
// given by planes), and lets the mesh cut every polygon a hull touches: the
// part inside is removed, the rest is triangulated and merged back into
// convex polygons of at most six vertices. FinalizePolys then collapses
// degenerate polygons, drops repeated and unused vertices and rebuilds the
// neighbour links, so the builder can write the mesh out as a tile.
//
// Coordinates are tile-local (relative to the tile's centre), y up; 2D
// tests work in x-z with turn(a, b, c) = (b.z - a.z)(c.x - a.x) -
// (b.x - a.x)(c.z - a.z), positive at every corner of a tile polygon.
//
// Indices are 16-bit, so a mesh holds at most kMaxVertices vertices and
// kMaxPolygons polygons. A cut that would pass either limit stops, leaves
// the mesh unusable and reports Overflowed(); the builder then keeps the
// baked tile instead of writing wrapped indices.
//
// Threading: one tile job owns a mesh; it is never shared.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Navigation/Carving/VertexWeld.h"
#include "Runtime/Navigation/Runtime/ObstacleShapes.h"

class DynamicMesh
{
public:
    enum
    {
        kMaxVertsPerPoly = 6,
        kMaxVertices = 65535,
        kMaxPolygons = 65534,
        kFlagClipped = 1,  // Poly::flags: made by cutting
        kNoPolygon = 0xffff,
    };

    struct Poly
    {
        uint16_t neis[kMaxVertsPerPoly];  // per edge e (verts[e] to verts[e + 1]): neighbour index + 1, 0 = none
        uint16_t verts[kMaxVertsPerPoly];
        uint8_t vertCount;  // 3..6 once finalized
        uint8_t flags;      // kFlagClipped, or 0 for a polygon taken unchanged
    };

    // A prism to cut: inside where n.p + d <= 0 for every plane; it cuts only
    // the polygons whose tile polygon index (source) is listed.
    struct DetailHull
    {
        std::vector<NavCarvePlane> planes;
        std::vector<int32_t> polys;
    };

    // Used while linking neighbours: the edge va < vb and the polygons and
    // edge numbers on its two sides (pb = kNoPolygon until found).
    struct Edge
    {
        uint16_t va, vb;
        uint16_t pa, pb;
        uint16_t ea, eb;
    };

    // tolerance: the weld distance, also the epsilon of plane distances and
    // of the degeneracy test (the builder passes tileSize / 16384).
    explicit DynamicMesh(float tolerance);

    void Reserve(int vertexCount, int polygonCount);
    // Appends without searching; the tile's vertices keep their indices.
    // -1 (and Overflowed) at the vertex limit.
    int AddVertex(const Vector3f& position);
    // A tile polygon taken unchanged: no neighbours, flags 0. Not added (and
    // Overflowed) at the polygon limit.
    void AddPolygon(const uint16_t* verts, int vertCount, int32_t source);
    int FindOrAddVertex(const Vector3f& position);

    // Cuts with every hull in order; true when any polygon was cut (also one
    // removed completely).
    bool ClipPolys(const std::vector<DetailHull>& hulls);
    // Collapses degenerate polygons (their shortest edges merged, in every
    // polygon), drops repeated and unused vertices, links neighbours. A tile
    // polygon whose vertices this changes gets kFlagClipped: the tile's
    // detail mesh for it no longer fits.
    void FinalizePolys();

    // True once an addition would have passed the vertex or polygon limit;
    // the limits may be lowered (tests).
    bool Overflowed() const { return m_Overflowed; }
    void SetLimits(int maxVertices, int maxPolygons);

    const std::vector<Poly>& Polygons() const { return m_Polygons; }
    const std::vector<Vector3f>& Vertices() const { return m_Vertices; }
    const std::vector<int32_t>& Sources() const { return m_Sources; }
    // For the builder's height pass between cutting and finalizing.
    std::vector<Vector3f>& MutableVertices() { return m_Vertices; }
    float Tolerance() const { return m_Epsilon; }

    // The steps of a cut, public for their own tests. A polygon is a list of
    // positions; tags[k] names the edge from vertex k - 1 to vertex k: the
    // number of one of the original polygon's edges, or kTagPlane | plane
    // index when the edge runs along that plane.
    enum : uint16_t
    {
        kTagPlane = 0x8000,
    };
    // Keeps the part of the polygon inside the planes (empty when it lies
    // outside one of them).
    void ClipPolygonToHull(std::vector<Vector3f>& verts, std::vector<uint16_t>& tags,
                           const std::vector<NavCarvePlane>& planes) const;
    // Triangles (three positions each) covering outer minus the inside part.
    void SubtractPolygon(const std::vector<Vector3f>& outer, const std::vector<Vector3f>& inside,
                         const std::vector<uint16_t>& tags, const std::vector<NavCarvePlane>& planes,
                         std::vector<Vector3f>& outTriangles) const;
    // Polygons as position lists; the merge keeps convex corners and the
    // six-vertex limit, false when refused.
    static bool MergePolygons(const std::vector<Vector3f>& a, const std::vector<Vector3f>& b,
                              std::vector<Vector3f>& out);
    static void MergePolygonList(std::vector<std::vector<Vector3f>>& polygons);

private:
    bool ClipPolygon(int q, const DetailHull& hull, std::vector<std::vector<Vector3f>>& outPieces);
    // removed: polygons of the current pass already taken out (still in
    // their slots until the pass ends).
    bool AddClippedPolygon(const std::vector<Vector3f>& piece, int32_t source, int removed);
    void RemoveDegeneratePolys();
    void CollapsePolygon(int index);
    void RemoveRepeatedVertices();
    void CompactVertices();
    void LinkNeighbours();
    void RemovePolygonBySwap(int index);

    std::vector<Poly> m_Polygons;
    std::vector<Vector3f> m_Vertices;
    std::vector<int32_t> m_Sources;
    NavVertexWeld m_Weld;
    float m_Epsilon;
    int m_MaxVertices = kMaxVertices;
    int m_MaxPolygons = kMaxPolygons;
    bool m_Overflowed = false;
};
