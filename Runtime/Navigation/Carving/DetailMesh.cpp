/*
 * Supplies the ground geometry for carving: it views a tile blob in place, gathers each polygon's
 * detail triangles relative to the tile's centre and answers box queries over them.
 * BuildDetailMesh comes first, since the queries read its arrays. A query passes triangles in
 * batches to a callback, which picks a height, collects ground points inside an obstacle or clips
 * triangles to a new polygon. BuildDetailHulls uses this before the cut to turn an obstacle into
 * vertical prisms, and ClipDetailMeshes after it to rebuild the detail of cut polygons. For the
 * clipping planes, inside means a signed distance of zero or less.
 */
#include "Runtime/Navigation/Carving/DetailMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Navigation/Carving/VertexWeld.h"
#include "Runtime/Navigation/Runtime/NavGeometry.h"

// The view owns nothing: its pointers lead into data, which must stay alive and unchanged while
// the view is used. The counts are taken as they are, so the blob has to be checked beforehand.
NavTileView::NavTileView(const unsigned char* data)
{
    header = reinterpret_cast<const dtTileHeader*>(data);
    const unsigned char* p = data + sizeof(dtTileHeader);
    verts = reinterpret_cast<const float*>(p);
    p += size_t(header->vertCount) * 12;
    polygons = reinterpret_cast<const dtPolygon*>(p);
    p += size_t(header->polyCount) * sizeof(dtPolygon);
    detailMeshes = reinterpret_cast<const dtDetailSubMesh*>(p);
    p += size_t(header->detailMeshCount) * sizeof(dtDetailSubMesh);
    detailVerts = reinterpret_cast<const float*>(p);
    p += size_t(header->detailVertCount) * 12;
    detailTris = reinterpret_cast<const uint16_t*>(p);
}

namespace DetailMeshClipping
{
enum
{
    kDetailWeldBuckets = 64,
};
const float kHullWeldTolerance = 0.01f;
const float kHullSimplifyTolerance = 0.01f;
// Slightly more than the simplify tolerance of 0.01, so the outline is pushed out by more than
// simplification was allowed to move it.
const float kHullGrowth = 0.011f;

struct TreeItem
{
    Vector3f bmin, bmax;
    int32_t i;
};

// Appends the tree over items [first, end), which must not be empty, in depth-first order: a node,
// its left half, its right half. A leaf stores its triangle number, an inner node minus the number
// of nodes below it. Three triangles give root -4, a leaf, an inner node -2 and two leaves. The
// sign is how a query tells the two kinds apart.
void BuildDetailBVTree(std::vector<TreeItem>& items, int first, int end, std::vector<DetailBVNode>& nodes)
{
    // The node is addressed by index from here on, because the recursive calls may move the
    // vector's storage.
    const size_t index = nodes.size();
    DetailBVNode node{items[size_t(first)].bmin, items[size_t(first)].bmax, 0};
    for (int k = first + 1; k < end; ++k)
    {
        node.bmin = Min(node.bmin, items[size_t(k)].bmin);
        node.bmax = Max(node.bmax, items[size_t(k)].bmax);
    }
    nodes.push_back(node);
    if (end - first == 1)
    {
        nodes[index].i = items[size_t(first)].i;
        return;
    }
    const Vector3f size = node.bmax - node.bmin;
    // Splits along the longest side; on a tie x goes before y, and both before z.
    int axis = size.y > size.x ? 1 : 0;
    if (size.z > size[axis])
        axis = 2;
    // Minimum plus maximum is twice the box centre, which sorts the same as the centre itself. The
    // reordering is harmless because each item carries its triangle number.
    std::sort(items.begin() + first, items.begin() + end,
              [axis](const TreeItem& a, const TreeItem& b)
              { return a.bmin[axis] + a.bmax[axis] < b.bmin[axis] + b.bmax[axis]; });
    // Splitting by count leaves at least one item in each half, so the recursion ends even when
    // all centres coincide.
    const int split = first + (end - first) / 2;
    BuildDetailBVTree(items, first, split, nodes);
    BuildDetailBVTree(items, split, end, nodes);
    // Written last, when all nodes below exist. It is a relative distance, so trees of several
    // polygons can share one array.
    nodes[index].i = -int32_t(nodes.size() - index - 1);
}

bool BoxesOverlapClosed(const Vector3f& amin, const Vector3f& amax, const Vector3f& bmin, const Vector3f& bmax)
{
    // Boxes that only touch count as overlapping. This test includes height, unlike the one in
    // QueryDetailBVTree.
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z &&
           amax.z >= bmin.z;
}

// Finds the ground height at a point: from a triangle that contains it, else from the nearest
// triangle edge among those handed over. With no triangle at all the point keeps its own height.
class PickHeightCallback : public QueryDetailBVTreeCallback
{
public:
    explicit PickHeightCallback(const Vector3f& point) : m_Point(point), height(point.y) {}
    void Process(const DetailMesh& mesh, const DetailMesh::Poly& poly, const int* tris, int count) override
    {
        for (int t = 0; t < count; ++t)
        {
            const uint16_t* tri = mesh.Triangle(tris[t]);
            const Vector3f* v[3] = {&mesh.Vertex(poly, tri[0]), &mesh.Vertex(poly, tri[1]), &mesh.Vertex(poly, tri[2])};
            float h;
            if (heightOnTriangle(&m_Point.x, &v[0]->x, &v[1]->x, &v[2]->x, h))
            {
                // The zero distance ends the edge search for good, while a later triangle that
                // also contains the point still replaces the height. On a shared edge the last
                // triangle visited decides.
                height = h;
                m_Best = 0.0f;
                continue;
            }
            for (int e = 0; e < 3 && m_Best > 0.0f; ++e)
            {
                const Vector3f& p = *v[e];
                const Vector3f& q = *v[(e + 1) % 3];
                float s;
                const float d = segmentDistanceSq2D(&m_Point.x, &p.x, &q.x, s);
                if (d < m_Best)
                {
                    // The height runs linearly along the edge: from 1 to 3 at s = 0.25 gives 1.5.
                    height = p.y + (q.y - p.y) * s;
                    m_Best = d;
                }
            }
        }
    }

private:
    Vector3f m_Point;
    float m_Best = FLT_MAX;

public:
    float height;
};

// Gathers the ground points of a detail hull: each triangle clipped to the
// carve hull, what remains welded into one point list.
class HullClipCallback : public QueryDetailBVTreeCallback
{
public:
    // The weld and the point list belong to the caller and are shared by all polygons of a group,
    // while hit starts afresh with each callback and so tells about one polygon only.
    HullClipCallback(const std::vector<NavCarvePlane>& planes, NavVertexWeld& weld, std::vector<Vector3f>& points)
        : m_Planes(planes), m_Weld(weld), m_Points(points)
    {
    }
    void Process(const DetailMesh& mesh, const DetailMesh::Poly& poly, const int* tris, int count) override
    {
        for (int t = 0; t < count; ++t)
        {
            const uint16_t* tri = mesh.Triangle(tris[t]);
            m_Polygon = {mesh.Vertex(poly, tri[0]), mesh.Vertex(poly, tri[1]), mesh.Vertex(poly, tri[2])};
            ClipPolygonByPlanes(m_Polygon, m_Planes);
            // Points that are not finite (shapes far beyond any tile) would
            // break the hull's sort.
            for (const Vector3f& v : m_Polygon)
            {
                if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
                    m_Weld.FindOrAdd(m_Points, v);
            }
            // Even a single remaining point, where a triangle just touches the hull, counts as a
            // hit.
            hit = hit || !m_Polygon.empty();
        }
    }
    bool hit = false;

private:
    const std::vector<NavCarvePlane>& m_Planes;
    NavVertexWeld& m_Weld;
    std::vector<Vector3f>& m_Points;
    std::vector<Vector3f> m_Polygon;
};

// Builds a new polygon's detail triangles: each source triangle clipped to
// the polygon's edge planes and fanned.
class DetailClipCallback : public QueryDetailBVTreeCallback
{
public:
    DetailClipCallback(const std::vector<NavCarvePlane>& planes, NavVertexWeld& weld, ClippedDetailMesh& out)
        : m_Planes(planes), m_Weld(weld), m_Out(out)
    {
    }
    void Process(const DetailMesh& mesh, const DetailMesh::Poly& poly, const int* tris, int count) override
    {
        for (int t = 0; t < count; ++t)
        {
            const uint16_t* tri = mesh.Triangle(tris[t]);
            m_Polygon = {mesh.Vertex(poly, tri[0]), mesh.Vertex(poly, tri[1]), mesh.Vertex(poly, tri[2])};
            ClipPolygonByPlanes(m_Polygon, m_Planes);
            if (m_Polygon.size() < 2)
                continue;
            m_Welded.clear();
            // Welding makes neighbouring triangles share vertices, so the same corner is stored
            // once per polygon.
            for (const Vector3f& v : m_Polygon)
                m_Welded.push_back(m_Weld.FindOrAdd(m_Out.verts, v));
            for (size_t k = 2; k < m_Welded.size(); ++k)
            {
                const int a = m_Welded[0], b = m_Welded[k - 1], c = m_Welded[k];
                // Welding can pull corners together, and such triangles have no area. Welded
                // corners 7, 8, 8, 9 drop (7, 8, 8) and keep (7, 8, 9).
                if (a == b || b == c || a == c)
                    continue;
                // The narrowing to 16 bits is settled by ClipDetailMeshes, which discards the
                // whole result when there are more vertices than such an index can name.
                m_Out.tris.insert(m_Out.tris.end(), {uint16_t(a), uint16_t(b), uint16_t(c)});
            }
        }
    }

private:
    const std::vector<NavCarvePlane>& m_Planes;
    NavVertexWeld& m_Weld;
    ClippedDetailMesh& m_Out;
    std::vector<Vector3f> m_Polygon;
    std::vector<int> m_Welded;
};

// The vertical prism around the welded ground points, or false when they
// give no area.
bool GroundOutlinePlanes(const std::vector<Vector3f>& points, std::vector<NavCarvePlane>& outPlanes)
{
    std::vector<NavPoint2> projected, hull(points.size() + 1);
    // Height is dropped here: the prism cuts everything above and below the outline.
    for (const Vector3f& p : points)
        projected.push_back(NavPoint2{p.x, p.z});
    int count = ConvexHull2D(projected.data(), int(projected.size()), hull.data());
    count = SimplifyPolygon2D(hull.data(), count, kHullSimplifyTolerance);
    // Points in a line, or closer together than the simplify tolerance, leave no polygon to cut
    // with.
    if (count <= 2)
        return false;
    // The buffer allows two output points per corner; it is then shrunk to the number really
    // written.
    std::vector<NavPoint2> grown(size_t(count) * 2);
    grown.resize(size_t(OffsetPolygon2D(hull.data(), count, kHullGrowth, grown.data())));
    OutlineEdgePlanes(grown, outPlanes);
    return true;
}

// The tile polygons whose detail box touches the bounds, split into groups
// connected through internal neighbour links (depth first, polygon order).
std::vector<std::vector<int32_t>> TouchedPolygonGroups(const MinMaxAABB& bounds, const DetailMesh& mesh,
                                                       const NavTileView& tile)
{
    const int polyCount = int(mesh.polys.size());
    std::vector<bool> marked(size_t(polyCount), false), visited(size_t(polyCount), false);
    for (int i = 0; i < polyCount; ++i)
    {
        const DetailMesh::Poly& poly = mesh.polys[size_t(i)];
        if (poly.vertCount == 0)
            continue;
        // The box covers the polygon's corners as well as its detail vertices, since
        // BuildDetailMesh stores both in one range.
        Vector3f bmin = mesh.Vertex(poly, 0), bmax = bmin;
        for (int k = 1; k < poly.vertCount; ++k)
        {
            bmin = Min(bmin, mesh.Vertex(poly, k));
            bmax = Max(bmax, mesh.Vertex(poly, k));
        }
        marked[size_t(i)] = BoxesOverlapClosed(bmin, bmax, bounds.m_Min, bounds.m_Max);
    }
    std::vector<std::vector<int32_t>> groups;
    std::vector<int32_t> stack;
    for (int start = 0; start < polyCount; ++start)
    {
        if (!marked[size_t(start)] || visited[size_t(start)])
            continue;
        groups.emplace_back();
        stack.assign(1, start);
        // Marked when pushed rather than when popped, so no polygon can be on the stack twice.
        visited[size_t(start)] = true;
        while (!stack.empty())
        {
            const int32_t p = stack.back();
            stack.pop_back();
            groups.back().push_back(p);
            const dtPolygon& polygon = tile.polygons[p];
            for (int e = 0; e < polygon.vertCount; ++e)
            {
                const uint16_t code = polygon.neis[e];
                // Positive codes are the neighbour's index plus one: code 5 leads to polygon 4.
                // Border codes name a side of the tile and must not be read as an index.
                if (code == 0 || (code & kNavBorderEdge))
                    continue;
                const int32_t next = int32_t(code) - 1;
                // Only marked polygons are entered, so two touched areas joined solely through
                // untouched ground become separate groups, each with its own outline.
                if (next < polyCount && marked[size_t(next)] && !visited[size_t(next)])
                {
                    visited[size_t(next)] = true;
                    stack.push_back(next);
                }
            }
        }
    }
    return groups;
}
}  // namespace DetailMeshClipping

void BuildDetailMesh(const NavTileView& tile, const Vector3f& center, DetailMesh& out)
{
    const dtTileHeader& header = *tile.header;
    out = DetailMesh();
    out.polys.reserve(size_t(header.polyCount));
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPolygon& polygon = tile.polygons[i];
        const dtDetailSubMesh& detail = tile.detailMeshes[i];
        DetailMesh::Poly poly = {};
        poly.vertBase = int32_t(out.verts.size());
        // Corners go first and detail vertices after them, which is how the triangle indices
        // count. In a polygon with 4 corners, index 4 is the first detail vertex.
        for (int k = 0; k < polygon.vertCount; ++k)
            out.verts.push_back(tile.Vertex(polygon.verts[k]) - center);
        for (uint32_t k = 0; k < detail.vertCount; ++k)
        {
            const float* v = &tile.detailVerts[(detail.vertBase + k) * 3];
            out.verts.push_back(Vector3f(v[0], v[1], v[2]) - center);
        }
        poly.vertCount = int32_t(out.verts.size()) - poly.vertBase;
        poly.triBase = int32_t(detail.triBase);
        poly.triCount = detail.triCount;
        out.polys.push_back(poly);
    }
    // The triangles are copied whole, so the triBase values of the tile hold here too.
    out.tris.assign(tile.detailTris, tile.detailTris + size_t(header.detailTriCount) * kNavDetailTriStride);

    std::vector<DetailMeshClipping::TreeItem> items;
    for (DetailMesh::Poly& poly : out.polys)
    {
        // Small polygons get no tree; their node count stays 0 and a query hands over every
        // triangle.
        if (poly.triCount < kDetailTreeMinTriangles)
            continue;
        items.clear();
        for (int t = 0; t < poly.triCount; ++t)
        {
            const uint16_t* tri = out.Triangle(poly.triBase + t);
            // The item stores the number within the polygon, not in the whole tile; the query adds
            // triBase.
            DetailMeshClipping::TreeItem item{out.Vertex(poly, tri[0]), out.Vertex(poly, tri[0]), t};
            for (int k = 1; k < 3; ++k)
            {
                item.bmin = Min(item.bmin, out.Vertex(poly, tri[k]));
                item.bmax = Max(item.bmax, out.Vertex(poly, tri[k]));
            }
            items.push_back(item);
        }
        poly.nodeBase = int32_t(out.nodes.size());
        DetailMeshClipping::BuildDetailBVTree(items, 0, int(items.size()), out.nodes);
        poly.nodeCount = int32_t(out.nodes.size()) - poly.nodeBase;
    }
}

// Gives the callback every triangle that may touch the box in x and z; height is ignored. Without
// a tree nothing is filtered, so a callback has to do its own exact test. Process can run several
// times per query, or not at all, and must therefore add to its state instead of starting over.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMesh::Poly& poly, const Vector3f& bmin, const Vector3f& bmax,
                       QueryDetailBVTreeCallback& callback)
{
    int batch[kDetailQueryBatch];
    int count = 0;
    auto add = [&](int tri)
    {
        // The batch is flushed only when another triangle needs room, so Process never gets an
        // empty one.
        if (count == kDetailQueryBatch)
        {
            callback.Process(mesh, poly, batch, count);
            count = 0;
        }
        batch[count++] = tri;
    };
    if (poly.nodeCount == 0)
    {
        for (int t = 0; t < poly.triCount; ++t)
            add(poly.triBase + t);
    }
    for (int n = 0; n < poly.nodeCount;)
    {
        const DetailBVNode& node = mesh.nodes[size_t(poly.nodeBase + n)];
        const bool overlap =
            !(bmin.x > node.bmax.x) && !(bmax.x < node.bmin.x) && !(bmin.z > node.bmax.z) && !(bmax.z < node.bmin.z);
        // Zero is a leaf as well, holding triangle 0; inner nodes are always negative.
        if (node.i >= 0)
        {
            if (overlap)
                add(poly.triBase + node.i);
            ++n;
        }
        else
        {
            // A missed subtree is skipped to its last node, which is tested
            // next (it lies inside the missed box, so it is passed over).
            n += overlap ? 1 : -node.i;
        }
    }
    // Hands over the last, partly filled batch, which would otherwise be lost.
    if (count > 0)
        callback.Process(mesh, poly, batch, count);
}

float PickDetailPolyHeight(const DetailMesh& mesh, int poly, const Vector3f& point)
{
    DetailMeshClipping::PickHeightCallback callback(point);
    // The box reaches 0.1 around the point, so a point slightly off the polygon still finds an
    // edge to take its height from. Its flat y range does no harm, as the query ignores height.
    const Vector3f bmin(point.x - 0.1f, point.y, point.z - 0.1f), bmax(point.x + 0.1f, point.y, point.z + 0.1f);
    QueryDetailBVTree(mesh, mesh.polys[size_t(poly)], bmin, bmax, callback);
    return callback.height;
}

// Cuts a polygon down to the inner side of a plane. Returns 1 when nothing is inside or the
// polygon is empty, -1 when all of it is inside and 0 when it was cut. With 1 the polygon is left
// untouched, and the caller has to drop it.
int ClipPolygonByPlane(std::vector<Vector3f>& polygon, const NavCarvePlane& plane)
{
    if (polygon.empty())
        return 1;
    std::vector<float> dist;
    float lo = FLT_MAX, hi = -FLT_MAX;
    for (const Vector3f& v : polygon)
    {
        dist.push_back(Dot(plane.normal, v) + plane.distance);
        lo = std::min(lo, dist.back());
        hi = std::max(hi, dist.back());
    }
    if (hi <= 0.0f)
        return -1;
    // A strict comparison: a polygon that touches the plane from outside goes on, and only its
    // touching points survive.
    if (lo > 0.0f)
        return 1;
    std::vector<Vector3f> kept;
    const size_t n = polygon.size();
    for (size_t cur = 0, prev = n - 1; cur < n; prev = cur++)
    {
        const float a = dist[prev], b = dist[cur];
        if (a > 0.0f && b < 0.0f)
        {
            // With distances 3 outside and -1 inside, s is 1/4, and the new point is a quarter of
            // the outer vertex plus three quarters of the inner one, at distance 0. The other
            // branch gives the outer vertex the same weight, so an edge shared by two triangles is
            // cut at the same point in either direction.
            const float s = -b / (a - b);
            kept.push_back(polygon[prev] * s + polygon[cur] * (1.0f - s));
        }
        else if (a < 0.0f && b > 0.0f)
        {
            const float s = -a / (b - a);
            kept.push_back(polygon[prev] * (1.0f - s) + polygon[cur] * s);
        }
        // A vertex exactly on the plane is kept here and adds no crossing point above, so it
        // appears once.
        if (b <= 0.0f)
            kept.push_back(polygon[cur]);
    }
    polygon.swap(kept);
    return 0;
}

void ClipPolygonByPlanes(std::vector<Vector3f>& polygon, const std::vector<NavCarvePlane>& planes)
{
    // An empty plane list leaves the polygon whole.
    for (const NavCarvePlane& plane : planes)
    {
        if (ClipPolygonByPlane(polygon, plane) == 1)
        {
            polygon.clear();
            return;
        }
    }
}

void OutlineEdgePlanes(const std::vector<NavPoint2>& outline, std::vector<NavCarvePlane>& outPlanes)
{
    outPlanes.clear();
    for (size_t i = 0; i < outline.size(); ++i)
        outPlanes.push_back(VerticalEdgePlane(outline[i], outline[(i + 1) % outline.size()]));
}

// Adds one hull per group of connected polygons that the bounds touch, so one obstacle can give
// several prisms, for instance on two floors. The bounds only preselect; the planes of the carve
// hull decide which polygons stay. A group that comes to nothing still adds an entry, with an
// empty polygon list.
void BuildDetailHulls(const NavCarveHull& hull, const MinMaxAABB& bounds, const DetailMesh& mesh,
                      const NavTileView& tile, std::vector<DynamicMesh::DetailHull>& outHulls)
{
    const std::vector<NavCarvePlane> planes(hull.planes, hull.planes + hull.planeCount);
    NavVertexWeld weld(DetailMeshClipping::kHullWeldTolerance, DetailMeshClipping::kDetailWeldBuckets);
    std::vector<Vector3f> points;
    for (std::vector<int32_t>& group : DetailMeshClipping::TouchedPolygonGroups(bounds, mesh, tile))
    {
        DynamicMesh::DetailHull detailHull;
        detailHull.polys.swap(group);
        // Cleared together with the points, because the weld refers to positions in that list.
        weld.Clear(DetailMeshClipping::kHullWeldTolerance);
        points.clear();
        for (size_t i = 0; i < detailHull.polys.size();)
        {
            DetailMeshClipping::HullClipCallback callback(planes, weld, points);
            QueryDetailBVTree(mesh, mesh.polys[size_t(detailHull.polys[i])], bounds.m_Min, bounds.m_Max, callback);
            if (callback.hit)
            {
                ++i;
                continue;
            }
            // The last polygon takes the place of the one that was missed, so i stays put to test
            // it next. The order of the group is not kept.
            detailHull.polys[i] = detailHull.polys.back();
            detailHull.polys.pop_back();
        }
        if (points.empty() || !DetailMeshClipping::GroundOutlinePlanes(points, detailHull.planes))
            detailHull.polys.clear();
        outHulls.push_back(std::move(detailHull));
    }
}

bool KeepsPlainFan(const NavTileView& tile, int sourcePoly)
{
    // Without detail vertices the baked ground is spanned by the polygon's corners alone, so
    // clipping it would add nothing. The writer sees no clipped entry for such a polygon and
    // writes a fan.
    return tile.detailMeshes[sourcePoly].vertCount == 0;
}

// Makes at most one entry per cut polygon, in polygon order. The input is relative to the centre,
// the stored vertices are in world space.
void ClipDetailMeshes(const DynamicMesh& dynamicMesh, const DetailMesh& mesh, const NavTileView& tile,
                      const Vector3f& center, float tolerance, std::vector<ClippedDetailMesh>& out)
{
    NavVertexWeld weld(tolerance, DetailMeshClipping::kDetailWeldBuckets);
    std::vector<NavPoint2> outline;
    std::vector<NavCarvePlane> planes;
    const std::vector<DynamicMesh::Poly>& polygons = dynamicMesh.Polygons();
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        const DynamicMesh::Poly& poly = polygons[i];
        const int32_t source = dynamicMesh.Sources()[i];
        if (!(poly.flags & DynamicMesh::kFlagClipped) || KeepsPlainFan(tile, source))
            continue;
        outline.clear();
        Vector3f bmin = dynamicMesh.Vertices()[poly.verts[0]], bmax = bmin;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            const Vector3f& v = dynamicMesh.Vertices()[poly.verts[k]];
            outline.push_back(NavPoint2{v.x, v.z});
            bmin = Min(bmin, v);
            bmax = Max(bmax, v);
        }
        OutlineEdgePlanes(outline, planes);
        // The margin lets in triangles right beside the polygon's rim; the exact cut is left to
        // the edge planes.
        const Vector3f grow(2.0f * tolerance, 0.0f, 2.0f * tolerance);
        ClippedDetailMesh clipped;
        clipped.poly = int32_t(i);
        // Each polygon numbers its detail vertices from 0, so nothing may be welded to those of
        // the one before.
        weld.Clear(tolerance);
        DetailMeshClipping::DetailClipCallback callback(planes, weld, clipped);
        QueryDetailBVTree(mesh, mesh.polys[size_t(source)], bmin - grow, bmax + grow, callback);
        // A clip that found no ground, or more than a sub-mesh can index,
        // leaves the polygon to its plain fan.
        const size_t triCount = clipped.tris.size() / 3;
        // The corners count towards the limit because the writer shifts every index by their
        // number.
        if (triCount == 0 || triCount > 0xFFFF || clipped.verts.size() + poly.vertCount > 0xFFFF)
            continue;
        for (Vector3f& v : clipped.verts)
            v += center;
        out.push_back(std::move(clipped));
    }
}
