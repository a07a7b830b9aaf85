/*
 * Gathers convex polygons for one grid cell and turns them into a single navigation tile blob. The
 * add methods just record corners, areas and edge points; nothing is merged or linked until
 * build(). That method works in passes that depend on each other: corners become indexed vertices,
 * equal indices then reveal shared edges, detail fans follow, and the header gets its bounds
 * before the bounds tree is quantised against them. The sections are written last, in the order
 * NavTileBlob's accessors walk them.
 */
#include "Tools/NavMeshImport/NavTileBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

NavMeshParams DefaultNavTileParams(float tileSize)
{
    NavMeshParams params;
    params.tileSize = tileSize;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.cellSize = 0.25f;
    return params;
}

int NavTileBuilder::addPolygon(const std::vector<NavTilePoint>& corners, uint8_t area)
{
    m_Polygons.push_back(Polygon{corners, area, std::vector<std::vector<std::pair<float, float>>>(corners.size())});
    return int(m_Polygons.size()) - 1;
}

// Squares are added row by row along z, with columns along x, so the square at (row, col) has
// index first + row * n + col. With m_TileSize 4, m_X 1 and n 2, step is 2 and the columns span x
// 4 to 6 and 6 to 8.
int NavTileBuilder::addGrid(int n, float y, uint8_t area)
{
    const int first = int(m_Polygons.size());
    const float step = m_TileSize / float(n);
    const float x0 = float(m_X) * m_TileSize, z0 = float(m_Y) * m_TileSize;
    for (int row = 0; row < n; ++row)
    {
        for (int col = 0; col < n; ++col)
        {
            const float ax = x0 + step * float(col), bx = ax + step;
            const float az = z0 + step * float(row), bz = az + step;
            addPolygon({NavTilePoint{ax, y, az}, NavTilePoint{ax, y, bz}, NavTilePoint{bx, y, bz}, NavTilePoint{bx, y, az}}, area);
        }
    }
    return first;
}

void NavTileBuilder::addEdgeDetail(int polygon, int edge, float t, float height)
{
    auto& details = m_Polygons[size_t(polygon)].edgeDetails[size_t(edge)];
    details.emplace_back(t, height);
    std::sort(details.begin(), details.end());
}

namespace
{
bool Same(const NavTilePoint& a, const NavTilePoint& b)
{
    // Height counts too: corners at the same x and z but 0.1 apart in y stay separate vertices, so
    // their edges are not linked.
    return std::fabs(a[0] - b[0]) < 1e-4f && std::fabs(a[1] - b[1]) < 1e-4f && std::fabs(a[2] - b[2]) < 1e-4f;
}

template <class T>
void Append(std::vector<uint32_t>& words, const T& value)
{
    static_assert(sizeof(T) % 4 == 0);
    const size_t at = words.size();
    words.resize(at + sizeof(T) / 4);
    std::memcpy(&words[at], &value, sizeof(T));
}
}  // namespace

NavTileBlob NavTileBuilder::build() const
{
    std::vector<NavTilePoint> verts;
    // The first corner seen at a position supplies the stored coordinates; later ones within the
    // tolerance of Same reuse its index. The neighbour search below compares these indices, not
    // positions.
    auto vertexIndex = [&](const NavTilePoint& p) {
        for (size_t i = 0; i < verts.size(); ++i)
        {
            if (Same(verts[i], p))
                return uint16_t(i);
        }
        verts.push_back(p);
        return uint16_t(verts.size() - 1);
    };
    const float cellMinX = float(m_X) * m_TileSize, cellMaxX = cellMinX + m_TileSize;
    const float cellMinZ = float(m_Y) * m_TileSize, cellMaxZ = cellMinZ + m_TileSize;

    std::vector<dtPolygon> polygons;
    for (const Polygon& source : m_Polygons)
    {
        dtPolygon polygon = {};
        polygon.vertCount = uint8_t(source.corners.size());
        polygon.area = source.area;
        polygon.flags = 1u << (source.area & 31);
        for (size_t j = 0; j < source.corners.size(); ++j)
            polygon.verts[j] = vertexIndex(source.corners[j]);
        polygons.push_back(polygon);
    }
    // Neighbour codes: a shared edge names the other polygon, an edge on the
    // cell's bounds the side it faces.
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        dtPolygon& polygon = polygons[i];
        for (int j = 0; j < polygon.vertCount; ++j)
        {
            // Polygons share a winding, so a neighbour runs the same edge backwards, from b to a.
            // Its index is stored plus one to keep 0 free for "none found": if polygons 0 and 1
            // touch, 0 stores 2 and 1 stores 1.
            const uint16_t a = polygon.verts[j], b = polygon.verts[(j + 1) % polygon.vertCount];
            for (size_t k = 0; k < polygons.size() && polygon.neis[j] == 0; ++k)
            {
                const dtPolygon& other = polygons[k];
                for (int m = 0; m < other.vertCount && k != i; ++m)
                {
                    if (other.verts[m] == b && other.verts[(m + 1) % other.vertCount] == a)
                        polygon.neis[j] = uint16_t(k + 1);
                }
            }
            // A shared edge wins over a border, and an edge that is neither keeps 0.
            if (polygon.neis[j] != 0)
                continue;
            const NavTilePoint& va = verts[a];
            const NavTilePoint& vb = verts[b];
            // Both ends must lie on the line; an edge that touches the border with one corner does
            // not count. The sides are 0 for +x, 2 for +z, 4 for -x and 6 for -z.
            auto on = [](float u, float w, float line) { return std::fabs(u - line) < 1e-4f && std::fabs(w - line) < 1e-4f; };
            if (on(va[0], vb[0], cellMaxX))
                polygon.neis[j] = kNavBorderEdge | 0;
            else if (on(va[2], vb[2], cellMaxZ))
                polygon.neis[j] = kNavBorderEdge | 2;
            else if (on(va[0], vb[0], cellMinX))
                polygon.neis[j] = kNavBorderEdge | 4;
            else if (on(va[2], vb[2], cellMinZ))
                polygon.neis[j] = kNavBorderEdge | 6;
        }
    }
    // Detail meshes: the boundary loop of corners and edge details, fanned
    // from its first point.
    std::vector<dtDetailSubMesh> details;
    std::vector<NavTilePoint> detailVerts;
    std::vector<uint16_t> detailTris;
    for (size_t i = 0; i < m_Polygons.size(); ++i)
    {
        const Polygon& source = m_Polygons[i];
        const int vc = int(source.corners.size());
        dtDetailSubMesh detail = {};
        detail.vertBase = uint32_t(detailVerts.size());
        detail.triBase = uint32_t(detailTris.size() / 4);
        std::vector<uint16_t> loop;
        for (int j = 0; j < vc; ++j)
        {
            // Values below vc name the polygon's own corners, values from vc up this sub-mesh's
            // detail vertices. A square with one point on edge 1 gives the loop 0, 1, 4, 2, 3 and
            // the triangles (0, 1, 4), (0, 4, 2) and (0, 2, 3).
            loop.push_back(uint16_t(j));
            const NavTilePoint& a = source.corners[size_t(j)];
            const NavTilePoint& b = source.corners[size_t((j + 1) % vc)];
            for (const auto& [t, height] : source.edgeDetails[size_t(j)])
            {
                loop.push_back(uint16_t(vc + detail.vertCount));
                detailVerts.push_back(NavTilePoint{a[0] + t * (b[0] - a[0]), height, a[2] + t * (b[2] - a[2])});
                ++detail.vertCount;
            }
        }
        for (size_t k = 2; k < loop.size(); ++k)
        {
            detailTris.insert(detailTris.end(), {loop[0], loop[k - 1], loop[k], 0});
            ++detail.triCount;
        }
        details.push_back(detail);
    }

    dtTileHeader header = {};
    header.magic = kNavMeshMagic;
    header.version = kNavMeshVersion;
    header.x = m_X;
    header.y = m_Y;
    header.polyCount = int(polygons.size());
    header.vertCount = int(verts.size());
    header.detailMeshCount = int(details.size());
    header.detailVertCount = int(detailVerts.size());
    header.detailTriCount = int(detailTris.size() / 4);
    for (int a = 0; a < 3; ++a)
    {
        // An empty tile gets zero bounds. Detail vertices are included because their heights may
        // lie outside the range of the corners.
        header.bmin[a] = verts.empty() ? 0.0f : verts[0][size_t(a)];
        header.bmax[a] = header.bmin[a];
        for (const auto& list : {verts, detailVerts})
        {
            for (const NavTilePoint& v : list)
            {
                header.bmin[a] = std::min(header.bmin[a], v[size_t(a)]);
                header.bmax[a] = std::max(header.bmax[a], v[size_t(a)]);
            }
        }
    }
    header.bvQuantFactor = 1.0f / m_CellSize;

    std::vector<dtBoundsNode> nodes;
    if (m_BoundsTree && !polygons.empty())
    {
        // The root starts inverted so that the first leaf replaces both bounds. A leaf's i is a
        // polygon index; the root's is minus the node count, so 4 polygons give -5, and skipping
        // the root steps past the whole tree.
        dtBoundsNode root = {{0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}, -int32_t(polygons.size() + 1)};
        nodes.push_back(root);
        for (size_t i = 0; i < polygons.size(); ++i)
        {
            dtBoundsNode leaf = {};
            leaf.i = int32_t(i);
            for (int a = 0; a < 3; ++a)
            {
                float lo = verts[polygons[i].verts[0]][size_t(a)], hi = lo;
                for (int j = 1; j < polygons[i].vertCount; ++j)
                {
                    lo = std::min(lo, verts[polygons[i].verts[j]][size_t(a)]);
                    hi = std::max(hi, verts[polygons[i].verts[j]][size_t(a)]);
                }
                // Rounding down and up keeps the box around the polygon: with a cell size of 0.25,
                // an offset of 0.3 becomes 1.2, stored as 1 for a minimum or 2 for a maximum.
                leaf.bmin[a] = uint16_t(std::floor((lo - header.bmin[a]) * header.bvQuantFactor));
                leaf.bmax[a] = uint16_t(std::ceil((hi - header.bmin[a]) * header.bvQuantFactor));
                nodes[0].bmin[a] = std::min(nodes[0].bmin[a], leaf.bmin[a]);
                nodes[0].bmax[a] = std::max(nodes[0].bmax[a], leaf.bmax[a]);
            }
            nodes.push_back(leaf);
        }
    }
    header.bvNodeCount = int(nodes.size());

    NavTileBlob blob;
    Append(blob.words, header);
    for (const NavTilePoint& v : verts)
        Append(blob.words, v);
    for (const dtPolygon& polygon : polygons)
        Append(blob.words, polygon);
    for (const dtDetailSubMesh& detail : details)
        Append(blob.words, detail);
    for (const NavTilePoint& v : detailVerts)
        Append(blob.words, v);
    for (size_t i = 0; i < detailTris.size(); i += 4)
    {
        std::array<uint16_t, 4> tri = {detailTris[i], detailTris[i + 1], detailTris[i + 2], detailTris[i + 3]};
        Append(blob.words, tri);
    }
    for (const dtBoundsNode& node : nodes)
        Append(blob.words, node);
    blob.size = int(blob.words.size() * 4);
    return blob;
}
