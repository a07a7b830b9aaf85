/*
 * Turns a baked tile blob and a set of obstacle shapes into a new blob with the ground under the
 * obstacles cut away. BuildCarvedTile checks its input, sorts a copy of the shapes, derives ground
 * hulls from them and lets DynamicMesh cut the polygons by those hulls. Cut vertices then go back
 * onto the baked ground, detail triangles are clipped to the new polygons, and CarvedTileWriter
 * counts the bytes before it fills one allocation. Cutting works in coordinates relative to the
 * tile's centre, and the writer hands out world positions. The overflow counter is the one
 * variable here that parallel jobs share.
 */
#include "Runtime/Navigation/Carving/CarvedTileBuilder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Navigation/Carving/DetailMesh.h"
#include "Runtime/Navigation/Carving/DynamicMesh.h"
#include "Runtime/Navigation/Runtime/NavAlloc.h"
#include "Runtime/Navigation/Runtime/NavGeometry.h"
#include "Runtime/Navigation/Runtime/ObstacleShapes.h"

namespace CarvedTileBuilding
{
// Relaxed atomics are enough, because the count orders no other memory between the jobs.
std::atomic<int64_t> gOverflowCount{0};

// The weld tolerance of a tile: tileSize / 16384.
const float kToleranceScale = 6.103515625e-05f;
// Carve volumes reach this much beyond walkableRadius / walkableHeight
// when picking the polygons they may touch.
const float kBoundsGrowth = 1.415f;
const float kBorderTolerance = 0.01f;
// A squared distance: a detail vertex within 0.01 of a polygon edge counts as lying on it.
const float kEdgeVertexDistanceSq = 1e-4f;

// A strict weak order on floats: NaN after every number.
int CompareFloat(float a, float b)
{
    const bool nanA = std::isnan(a), nanB = std::isnan(b);
    // One NaN gives 1 - 0 = 1 or 0 - 1 = -1, and two NaNs compare equal. Without this the sort
    // would break, because shapes that are not finite are sorted too and dropped only later, in
    // CollectDetailHulls.
    if (nanA || nanB)
        return int(nanA) - int(nanB);
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool ShapeLess(const NavMeshCarveShape& a, const NavMeshCarveShape& b)
{
    // The extents are negated so that the larger shape comes first while every pair is still
    // compared ascending: squared lengths 9 and 4 compare as -9 < -4.
    const float primary[][2] = {{a.center.x, b.center.x},
                                {a.center.z, b.center.z},
                                {a.center.y, b.center.y},
                                {-SqrMagnitude(a.extents), -SqrMagnitude(b.extents)}};
    for (const auto& pair : primary)
    {
        if (const int c = CompareFloat(pair[0], pair[1]))
            return c < 0;
    }
    if (a.shape != b.shape)
        return a.shape < b.shape;
    // The two tables must list the same fields in the same order, and the loop bound of 6 has to
    // follow their length.
    const Vector3f* fieldsA[] = {&a.extents, &a.xAxis, &a.yAxis, &a.zAxis, &a.bounds.m_Min, &a.bounds.m_Max};
    const Vector3f* fieldsB[] = {&b.extents, &b.xAxis, &b.yAxis, &b.zAxis, &b.bounds.m_Min, &b.bounds.m_Max};
    for (size_t f = 0; f < 6; ++f)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            if (const int c = CompareFloat((*fieldsA[f])[axis], (*fieldsB[f])[axis]))
                return c < 0;
        }
    }
    // Equal shapes must give false both ways, or std::sort would not have a strict order.
    return false;
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool ShapeIsUsable(const NavMeshCarveShape& shape)
{
    return (shape.shape == kNavMeshCarveShapeBox || shape.shape == kNavMeshCarveShapeCapsule) &&
           IsFinite(shape.center) && IsFinite(shape.extents) && IsFinite(shape.xAxis) && IsFinite(shape.yAxis) &&
           IsFinite(shape.zAxis) && IsFinite(shape.bounds.m_Min) && IsFinite(shape.bounds.m_Max);
}

// The detail hulls of every usable shape, in shape order.
std::vector<DynamicMesh::DetailHull> CollectDetailHulls(const std::vector<NavMeshCarveShape>& shapes,
                                                        const Vector3f& center, float walkableHeight,
                                                        float walkableRadius, const DetailMesh& detail,
                                                        const NavTileView& tile)
{
    std::vector<DynamicMesh::DetailHull> hulls;
    NavCarveHull hull;
    for (const NavMeshCarveShape& shape : shapes)
    {
        // The finite check has to come first, so that BuildCarveHull gets only known kinds and
        // finite numbers. A shape that fails either test adds no hull.
        if (!ShapeIsUsable(shape) || !BuildCarveHull(shape, center, walkableHeight, walkableRadius, hull))
            continue;
        // The shape's bounds are in world space, while the detail mesh is relative to the centre.
        MinMaxAABB bounds(shape.bounds.m_Min - center, shape.bounds.m_Max - center);
        const float side = kBoundsGrowth * walkableRadius;
        // The box grows sideways and downwards but not up: ground below an obstacle is affected
        // when an agent's height no longer fits there. With radius 0.5 and height 2 it gains
        // 0.7075 on each side and 2.83 below.
        bounds.m_Min -= Vector3f(side, kBoundsGrowth * walkableHeight, side);
        bounds.m_Max += Vector3f(side, 0.0f, side);
        BuildDetailHulls(hull, bounds, detail, tile, hulls);
    }
    return hulls;
}

// Puts every vertex of a polygon made by cutting back onto the ground of
// its source polygon (the last such polygon using it decides).
void DropCutVerticesToGround(DynamicMesh& mesh, const DetailMesh& detail)
{
    std::vector<Vector3f>& vertices = mesh.MutableVertices();
    // -1 marks vertices that no cut polygon uses; these keep their baked height. A vertex shared
    // by a cut and an untouched polygon is moved as well.
    std::vector<int32_t> sourceOf(vertices.size(), -1);
    for (size_t i = 0; i < mesh.Polygons().size(); ++i)
    {
        const DynamicMesh::Poly& poly = mesh.Polygons()[i];
        if (!(poly.flags & DynamicMesh::kFlagClipped))
            continue;
        for (int k = 0; k < poly.vertCount; ++k)
            sourceOf[poly.verts[k]] = mesh.Sources()[i];
    }
    for (size_t v = 0; v < vertices.size(); ++v)
    {
        // Sources are indices of baked polygons, which is also how the detail mesh is indexed.
        // Both sides are still relative to the centre here.
        if (sourceOf[v] != -1)
            vertices[v].y = PickDetailPolyHeight(detail, sourceOf[v], vertices[v]);
    }
}

// Border code of a polygon edge from a to b (world) that has no neighbour:
// the side of the tile's bounds it lies on, 0 when none.
uint16_t BorderCode(const Vector3f& a, const Vector3f& b, const dtTileHeader& header)
{
    auto near = [](float u, float w, float line)
    {
        // Both ends must lie on the line, so an edge that merely starts at the border is not taken
        // for a border edge.
        return std::fabs(u - line) < kBorderTolerance && std::fabs(w - line) < kBorderTolerance;
    };
    // The direction of the edge is tested along with its place, since polygons run clockwise seen
    // with x to the right and z up. With bmax x = 10, the edge from (10, z 6) to (10, z 2) gets
    // side 0; the reverse direction does not match.
    if (b.z < a.z && near(a.x, b.x, header.bmax[0]))
        return kNavBorderEdge | 0;
    if (b.x > a.x && near(a.z, b.z, header.bmax[2]))
        return kNavBorderEdge | 2;
    if (b.z > a.z && near(a.x, b.x, header.bmin[0]))
        return kNavBorderEdge | 4;
    if (b.x < a.x && near(a.z, b.z, header.bmin[2]))
        return kNavBorderEdge | 6;
    return 0;
}

// Edge flags of a clipped detail triangle: a triangle edge lies on the
// polygon's boundary when both its ends lie on one polygon edge.
uint16_t DetailEdgeFlags(const Vector3f* corners[3], const Vector3f* polygon, int vertCount)
{
    // One bit per polygon edge rather than a single index, because a corner at a polygon vertex
    // lies on two edges. At vertex 1 it touches edges 0 and 1, which gives the mask 3.
    uint32_t onEdge[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
    {
        for (int e = 0; e < vertCount; ++e)
        {
            float t;
            if (segmentDistanceSq2D(&corners[k]->x, &polygon[e].x, &polygon[(e + 1) % vertCount].x, t) <
                kEdgeVertexDistanceSq)
                onEdge[k] |= 1u << e;
        }
    }
    uint16_t flags = 0;
    for (int k = 0; k < 3; ++k)
    {
        // Triangle edge k owns bit 2k, so the flags are 1, 4 and 16. Corners with masks 3 and 2
        // share polygon edge 1, so the edge between them is flagged.
        if (onEdge[k] & onEdge[(k + 1) % 3])
            flags |= uint16_t(1u << (2 * k));
    }
    return flags;
}

// Writes the carved blob's sections one after another.
class CarvedTileWriter
{
public:
    // The mesh, the tile view and the clipped list are kept by reference and must outlive the
    // writer. The polygon list must not change after the clipped list was made, as its entries
    // name polygons by index.
    CarvedTileWriter(const DynamicMesh& mesh, const NavTileView& tile, const Vector3f& center,
                     const std::vector<ClippedDetailMesh>& clipped)
        : m_Mesh(mesh), m_Tile(tile), m_Center(center), m_Clipped(clipped), m_ClippedOf(mesh.Polygons().size(), -1)
    {
        for (size_t c = 0; c < clipped.size(); ++c)
            m_ClippedOf[size_t(clipped[c].poly)] = int(c);
    }

    // False when the blob would not fit a 32-bit size.
    bool Count(int64_t& outSize)
    {
        // Count must run before Write, which takes the detail totals from here for the header and
        // for the section offsets. The three cases below have to match those of WriteDetail
        // exactly, or sections would overlap.
        m_DetailVerts = m_DetailTris = 0;
        for (size_t i = 0; i < m_Mesh.Polygons().size(); ++i)
        {
            const DynamicMesh::Poly& poly = m_Mesh.Polygons()[i];
            if (!(poly.flags & DynamicMesh::kFlagClipped))
            {
                const dtDetailSubMesh& source = m_Tile.detailMeshes[m_Mesh.Sources()[i]];
                m_DetailVerts += source.vertCount;
                m_DetailTris += source.triCount;
            }
            else if (m_ClippedOf[i] != -1)
            {
                m_DetailVerts += int64_t(m_Clipped[size_t(m_ClippedOf[i])].verts.size());
                m_DetailTris += int64_t(m_Clipped[size_t(m_ClippedOf[i])].tris.size() / 3);
            }
            else
            {
                // A plain fan needs no detail vertices of its own: a polygon with 5 vertices adds
                // 3 triangles and nothing else.
                m_DetailTris += poly.vertCount - 2;
            }
        }
        const int64_t polys = int64_t(m_Mesh.Polygons().size());
        // The sum is kept in 64 bits so that it can pass the 32-bit limit and still be compared
        // with it.
        outSize = int64_t(sizeof(dtTileHeader)) + 12 * int64_t(m_Mesh.Vertices().size()) +
                  int64_t(sizeof(dtPolygon) + sizeof(dtDetailSubMesh)) * polys + 12 * m_DetailVerts + 8 * m_DetailTris;
        return outSize <= 0x7FFFFFFF;
    }

    void Write(unsigned char* blob)
    {
        // Starting from the baked header keeps everything but the counts, the tile's bounds among
        // them.
        dtTileHeader header = *m_Tile.header;
        header.polyCount = int32_t(m_Mesh.Polygons().size());
        header.vertCount = int32_t(m_Mesh.Vertices().size());
        header.detailMeshCount = header.polyCount;
        header.detailVertCount = int32_t(m_DetailVerts);
        header.detailTriCount = int32_t(m_DetailTris);
        // No tree is written, so a count left over from the baked tile would describe a section
        // that is not there.
        header.bvNodeCount = 0;
        std::memcpy(blob, &header, sizeof(header));
        // The sections must follow in the order in which NavTileView walks a blob.
        unsigned char* p = blob + sizeof(header);
        m_Verts = reinterpret_cast<float*>(p);
        p += 12 * size_t(header.vertCount);
        m_Polygons = reinterpret_cast<dtPolygon*>(p);
        p += sizeof(dtPolygon) * size_t(header.polyCount);
        m_DetailMeshes = reinterpret_cast<dtDetailSubMesh*>(p);
        p += sizeof(dtDetailSubMesh) * size_t(header.polyCount);
        m_DetailVertsOut = reinterpret_cast<float*>(p);
        p += 12 * size_t(header.detailVertCount);
        m_DetailTrisOut = reinterpret_cast<uint16_t*>(p);

        for (size_t v = 0; v < m_Mesh.Vertices().size(); ++v)
        {
            const Vector3f world = m_Mesh.Vertices()[v] + m_Center;
            std::memcpy(m_Verts + 3 * v, &world.x, 12);
        }
        m_NextDetailVert = m_NextDetailTri = 0;
        for (size_t i = 0; i < m_Mesh.Polygons().size(); ++i)
        {
            WritePolygon(i, header);
            WriteDetail(i);
        }
    }

private:
    Vector3f WorldVertex(int index) const { return m_Mesh.Vertices()[size_t(index)] + m_Center; }

    void WritePolygon(size_t i, const dtTileHeader& header)
    {
        const DynamicMesh::Poly& poly = m_Mesh.Polygons()[i];
        dtPolygon& out = m_Polygons[i];
        out.vertCount = poly.vertCount;
        out.area = m_Tile.polygons[m_Mesh.Sources()[i]].area;
        // One flag bit per area, so area 3 gives the flag 8. The mask keeps the shift below 32.
        out.flags = 1u << (out.area & 31);
        for (int e = 0; e < poly.vertCount; ++e)
        {
            out.verts[e] = poly.verts[e];
            out.neis[e] = poly.neis[e];
            // Only edges without a neighbour are tested for the border. An edge along a cut inside
            // the tile stays 0.
            if (out.neis[e] == 0)
                out.neis[e] =
                    BorderCode(WorldVertex(poly.verts[e]), WorldVertex(poly.verts[(e + 1) % poly.vertCount]), header);
        }
    }

    void AppendDetailTriangle(uint16_t a, uint16_t b, uint16_t c, uint16_t flags)
    {
        uint16_t* tri = m_DetailTrisOut + size_t(m_NextDetailTri++) * kNavDetailTriStride;
        tri[0] = a;
        tri[1] = b;
        tri[2] = c;
        tri[3] = flags;
    }

    void WriteDetail(size_t i)
    {
        const DynamicMesh::Poly& poly = m_Mesh.Polygons()[i];
        dtDetailSubMesh& detail = m_DetailMeshes[i];
        detail.vertBase = m_NextDetailVert;
        detail.triBase = m_NextDetailTri;
        if (!(poly.flags & DynamicMesh::kFlagClipped))
        {
            const dtDetailSubMesh& source = m_Tile.detailMeshes[m_Mesh.Sources()[i]];
            detail.vertCount = source.vertCount;
            detail.triCount = source.triCount;
            // Baked detail vertices are already in world space, and triangle indices count from
            // the polygon's own first vertex. Both can be copied as they are; only the two bases
            // change.
            std::memcpy(m_DetailVertsOut + 3 * size_t(m_NextDetailVert),
                        m_Tile.detailVerts + 3 * size_t(source.vertBase), 12 * size_t(source.vertCount));
            std::memcpy(m_DetailTrisOut + kNavDetailTriStride * size_t(m_NextDetailTri),
                        m_Tile.detailTris + kNavDetailTriStride * size_t(source.triBase),
                        2 * kNavDetailTriStride * size_t(source.triCount));
            m_NextDetailVert += source.vertCount;
            m_NextDetailTri += source.triCount;
            return;
        }
        // vertCount is not set on this path: it stays 0 because BuildCarvedTile clears the blob
        // first.
        if (m_ClippedOf[i] == -1)
        {
            // The plain fan over the polygon's own vertices.
            const int last = poly.vertCount - 3;
            for (int k = 0; k <= last; ++k)
            {
                // The outer edge k + 1 to k + 2 is on the boundary in every fan triangle, the
                // other two only in the first and the last. Five vertices give the flags 5, 4 and
                // 20; a lone triangle gives 21.
                const uint16_t flags = uint16_t(4 | (k == 0 ? 1 : 0) | (k == last ? 16 : 0));
                AppendDetailTriangle(0, uint16_t(k + 1), uint16_t(k + 2), flags);
            }
            detail.triCount = uint16_t(poly.vertCount - 2);
            return;
        }
        const ClippedDetailMesh& clipped = m_Clipped[size_t(m_ClippedOf[i])];
        Vector3f polygon[DynamicMesh::kMaxVertsPerPoly];
        for (int k = 0; k < poly.vertCount; ++k)
            polygon[k] = WorldVertex(poly.verts[k]);
        // ClipDetailMeshes has already added the centre to these vertices, so it must not be added
        // again.
        for (const Vector3f& v : clipped.verts)
            std::memcpy(m_DetailVertsOut + 3 * size_t(m_NextDetailVert++), &v.x, 12);
        for (size_t t = 0; t < clipped.tris.size(); t += 3)
        {
            const Vector3f* corners[3] = {&clipped.verts[clipped.tris[t]], &clipped.verts[clipped.tris[t + 1]],
                                          &clipped.verts[clipped.tris[t + 2]]};
            // Indices below the polygon's vertex count mean its own corners and later ones its
            // detail vertices. In a polygon with 5 vertices, clipped vertex 0 becomes index 5.
            // ClipDetailMeshes has limited the sum to 16 bits.
            AppendDetailTriangle(
                uint16_t(clipped.tris[t] + poly.vertCount), uint16_t(clipped.tris[t + 1] + poly.vertCount),
                uint16_t(clipped.tris[t + 2] + poly.vertCount), DetailEdgeFlags(corners, polygon, poly.vertCount));
        }
        detail.vertCount = uint16_t(clipped.verts.size());
        detail.triCount = uint16_t(clipped.tris.size() / 3);
    }

    const DynamicMesh& m_Mesh;
    const NavTileView& m_Tile;
    Vector3f m_Center;
    const std::vector<ClippedDetailMesh>& m_Clipped;
    std::vector<int> m_ClippedOf;  // per polygon: its clipped detail mesh, -1 = none
    int64_t m_DetailVerts = 0, m_DetailTris = 0;
    float* m_Verts = nullptr;
    dtPolygon* m_Polygons = nullptr;
    dtDetailSubMesh* m_DetailMeshes = nullptr;
    float* m_DetailVertsOut = nullptr;
    uint16_t* m_DetailTrisOut = nullptr;
    uint32_t m_NextDetailVert = 0, m_NextDetailTri = 0;
};

// Serves both limits: too many vertices or polygons in the cut, and a blob too large for a 32-bit
// size.
int KeepBakedAfterOverflow()
{
    gOverflowCount.fetch_add(1, std::memory_order_relaxed);
    return kNavCarveKeepBaked;
}

// The blob checks of the tile format, before any section is read.
bool IsUsableTileBlob(const unsigned char* data, int dataSize)
{
    if (!data || dataSize < int(sizeof(dtTileHeader)))
        return false;
    dtTileHeader header;
    std::memcpy(&header, data, sizeof(header));
    int64_t expected = 0;
    // The order of the tests matters: the counts are used only once magic and version match, and
    // the content is read only once the sections fill dataSize exactly.
    return header.magic == kNavMeshMagic && header.version == kNavMeshVersion && NavTileDataSize(header, expected) &&
           expected == dataSize && NavTileContentHoldsTogether(header, data + sizeof(dtTileHeader));
}

// Positions that are not finite cannot be cut (and would break the sorts of
// the hulls and trees); such a tile is left as baked.
bool TileGeometryIsFinite(const NavTileView& tile)
{
    const dtTileHeader& header = *tile.header;
    auto finite = [](const float* values, int64_t count) {
        return std::all_of(values, values + count, [](float v) { return std::isfinite(v); });
    };
    return finite(header.bmin, 3) && finite(header.bmax, 3) && finite(tile.verts, 3 * int64_t(header.vertCount)) &&
           finite(tile.detailVerts, 3 * int64_t(header.detailVertCount));
}
}  // namespace CarvedTileBuilding

void SortCarveShapes(NavMeshCarveShape* shapes, int count)
{
    std::sort(shapes, shapes + count, CarvedTileBuilding::ShapeLess);
}

int64_t CarvedTileOverflowCount()
{
    return CarvedTileBuilding::gOverflowCount.load(std::memory_order_relaxed);
}

int BuildCarvedTile(NavMeshTileCarveResult& result, const unsigned char* data, int dataSize, int shapeCount,
                    const NavMeshCarveShape* shapes, float walkableHeight, float walkableRadius, float tileSize,
                    const NavCarveLimits& limits)
{
    result.data = nullptr;
    result.size = 0;
    if (shapeCount <= 0 || !shapes)
        return kNavCarveKeepBaked;
    // This must come before NavTileView, which forms its pointers from the header's counts without
    // any check.
    if (!CarvedTileBuilding::IsUsableTileBlob(data, dataSize))
        return kNavCarveRemoveTile;
    // Written as a negated comparison so that a NaN tile size is refused together with zero and
    // negative ones.
    if (!(tileSize > 0.0f) || !std::isfinite(tileSize) || !std::isfinite(walkableHeight) ||
        !std::isfinite(walkableRadius))
        return kNavCarveKeepBaked;

    const NavTileView tile(data);
    if (!CarvedTileBuilding::TileGeometryIsFinite(tile))
        return kNavCarveKeepBaked;
    std::vector<NavMeshCarveShape> sorted(shapes, shapes + shapeCount);
    SortCarveShapes(sorted.data(), shapeCount);
    const dtTileHeader& header = *tile.header;
    const Vector3f center = (Vector3f(header.bmin[0], header.bmin[1], header.bmin[2]) +
                             Vector3f(header.bmax[0], header.bmax[1], header.bmax[2])) *
                            0.5f;
    DetailMesh detail;
    BuildDetailMesh(tile, center, detail);
    const std::vector<DynamicMesh::DetailHull> hulls =
        CarvedTileBuilding::CollectDetailHulls(sorted, center, walkableHeight, walkableRadius, detail, tile);

    // A tile of size 64 welds at 64 / 16384 = 0.00390625.
    const float tolerance = tileSize * CarvedTileBuilding::kToleranceScale;
    DynamicMesh mesh(tolerance);
    mesh.SetLimits(limits.maxVertices, limits.maxPolygons);
    mesh.Reserve(header.vertCount, header.polyCount);
    // Every vertex goes in first and in tile order, because the polygons below refer to them by
    // their baked indices. The last argument of AddPolygon makes the baked polygon its own source.
    for (int v = 0; v < header.vertCount; ++v)
        mesh.AddVertex(tile.Vertex(v) - center);
    for (int p = 0; p < header.polyCount; ++p)
        mesh.AddPolygon(tile.polygons[p].verts, tile.polygons[p].vertCount, p);
    const bool cut = mesh.ClipPolys(hulls);
    // Overflow is tested before the result of the cut, so such a tile is counted whatever
    // ClipPolys returned.
    if (mesh.Overflowed())
        return CarvedTileBuilding::KeepBakedAfterOverflow();
    if (!cut)
        return kNavCarveKeepBaked;

    CarvedTileBuilding::DropCutVerticesToGround(mesh, detail);
    mesh.FinalizePolys();
    std::vector<ClippedDetailMesh> clipped;
    // Entries of the clipped list hold polygon indices, so the mesh must stay as it is from here
    // until the blob is written.
    ClipDetailMeshes(mesh, detail, tile, center, tolerance, clipped);

    CarvedTileBuilding::CarvedTileWriter writer(mesh, tile, center, clipped);
    int64_t size = 0;
    if (!writer.Count(size))
        return CarvedTileBuilding::KeepBakedAfterOverflow();
    unsigned char* blob = static_cast<unsigned char*>(dtAlloc(size_t(size)));
    if (!blob)
        return kNavCarveNewTile;
    // Clears what the writer leaves out, such as the unused vertex slots of a polygon and the
    // detail vertex count of a plain fan.
    std::memset(blob, 0, size_t(size));
    writer.Write(blob);
    result.data = blob;
    result.size = int32_t(size);
    return kNavCarveNewTile;
}
