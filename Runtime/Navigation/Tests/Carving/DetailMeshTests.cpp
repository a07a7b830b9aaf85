// The tile's detail geometry for carving: bounds trees, ground heights and
// the prisms one obstacle cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Runtime/Navigation/Tests/Carving/CarvingTestSupport.h"
#include "Tools/NavMeshImport/NavTileBuilder.h"

namespace DetailMeshTests
{
// Checks what carving reads from a tile's detail mesh: triangle queries, ground heights and the
// hulls one obstacle cuts. A test describes a tile with NavTileBuilder, and Unpack turns it into a
// blob and a mesh whose origin is the tile's center. HullsOf goes on from there: it builds the
// obstacle's carve hull and intersects it with the ground. World positions therefore have the
// center subtracted before they reach the mesh. The last test needs no tile and clips plain point
// lists.
const float kTileSize = 4.0f;

struct Unpacked
{
    NavTileBlob blob;
    Vector3f center;
    DetailMesh mesh;
};

Unpacked Unpack(const NavTileBuilder& builder)
{
    Unpacked out;
    out.blob = builder.build();
    const dtTileHeader& h = out.blob.header();
    out.center = (Vector3f(h.bmin[0], h.bmin[1], h.bmin[2]) + Vector3f(h.bmax[0], h.bmax[1], h.bmax[2])) * 0.5f;
    BuildDetailMesh(NavTileView(out.blob.data()), out.center, out.mesh);
    return out;
}

// A 4 x 4 square whose detail fan has `triangles` triangles (edge detail
// points on its top edge, slightly raised).
NavTileBuilder SquareWithTriangles(int triangles)
{
    NavTileBuilder builder(0, 0, kTileSize);
    builder.addGrid(1);
    // A bare square has two triangles and each edge point adds one. Asking for 7 puts five points
    // at 1/6 to 5/6 of the edge, clear of its ends.
    for (int k = 0; k < triangles - 2; ++k)
        builder.addEdgeDetail(0, 1, float(k + 1) / float(triangles - 1), 0.1f);
    return builder;
}

class Collect : public QueryDetailBVTreeCallback
{
public:
    void Process(const DetailMesh&, const DetailMesh::Poly&, const int* tris, int count) override
    {
        EXPECT_GE(count, 1);
        EXPECT_LE(count, int(kDetailQueryBatch));
        found.insert(tris, tris + count);
    }
    std::set<int> found;
};

TEST(DetailMesh, ATreeExistsFromSevenTrianglesAndAnswersLikeAFullScan)
{
    EXPECT_EQ(Unpack(SquareWithTriangles(6)).mesh.polys[0].nodeCount, 0);
    const Unpacked seven = Unpack(SquareWithTriangles(7));
    const DetailMesh& mesh = seven.mesh;
    const DetailMesh::Poly& poly = mesh.polys[0];
    ASSERT_EQ(poly.triCount, 7);
    // 13 is 2 x 7 - 1, the node count of a binary tree with one triangle in each leaf.
    EXPECT_EQ(poly.nodeCount, 13);

    // In mesh space the square covers -2 to 2. The boxes take in all of it, part of its top edge,
    // a small spot on that edge and a place outside, where both answers must be empty.
    const Vector3f boxes[][2] = {{{-2.5f, -1, -2.5f}, {2.5f, 1, 2.5f}},
                                 {{-0.3f, -1, 1.5f}, {0.3f, 1, 2.5f}},
                                 {{1.0f, -1, 1.9f}, {1.2f, 1, 2.1f}},
                                 {{3.0f, -1, 3.0f}, {4.0f, 1, 4.0f}}};
    for (const auto& box : boxes)
    {
        // The expected answer compares each triangle's bounds with the box in x and z, touching
        // included, so a triangle can count although its surface misses the box.
        std::set<int> scanned;
        for (int t = 0; t < poly.triCount; ++t)
        {
            const uint16_t* tri = mesh.Triangle(poly.triBase + t);
            Vector3f lo = mesh.Vertex(poly, tri[0]), hi = lo;
            for (int k = 1; k < 3; ++k)
            {
                lo = Min(lo, mesh.Vertex(poly, tri[k]));
                hi = Max(hi, mesh.Vertex(poly, tri[k]));
            }
            if (lo.x <= box[1].x && hi.x >= box[0].x && lo.z <= box[1].z && hi.z >= box[0].z)
                scanned.insert(poly.triBase + t);
        }
        Collect tree;
        QueryDetailBVTree(mesh, poly, box[0], box[1], tree);
        EXPECT_EQ(tree.found, scanned) << "box at " << box[0].x << ", " << box[0].z;
    }
}

TEST(DetailMesh, QueriesComeInBatchesOfAtMostThirtyTwo)
{
    // Forty triangles do not fit in one batch of 32, so Process has to run at least twice. The 40
    // distinct indices show that none is lost between batches.
    const Unpacked many = Unpack(SquareWithTriangles(40));
    Collect all;
    QueryDetailBVTree(many.mesh, many.mesh.polys[0], Vector3f(-3, -1, -3), Vector3f(3, 1, 3), all);
    EXPECT_EQ(all.found.size(), 40u);
}

TEST(DetailMesh, PickHeightUsesTheTriangleUnderThePointElseTheNearestEdge)
{
    // Ground rising along x: y = x / 2 over world x 0..4.
    NavTileBuilder builder(0, 0, kTileSize);
    builder.addPolygon({NavTilePoint{0, 0, 0}, NavTilePoint{0, 0, 4}, NavTilePoint{4, 2, 4}, NavTilePoint{4, 2, 0}});
    Unpacked tile = Unpack(builder);
    const Vector3f c = tile.center;
    struct Case
    {
        Vector3f world;
        float height;
    } cases[] = {
        {{1.0f, 9.0f, 2.0f}, 0.5f},    // over the ground
        {{4.05f, 9.0f, 2.0f}, 2.0f},   // past the high edge: that edge's height
        {{-0.05f, 9.0f, 1.0f}, 0.0f},  // past the low edge
    };
    // The height comes back relative to the tile's center, hence the added c.y. At x = 4.05 no
    // triangle lies below, and the nearest edge is the one at x = 4 with y = 2.
    for (const Case& k : cases)
        EXPECT_NEAR(PickDetailPolyHeight(tile.mesh, 0, k.world - c) + c.y, k.height, 1e-4f) << k.world.x;
}

std::vector<DynamicMesh::DetailHull> HullsOf(Unpacked& tile, const NavMeshCarveShape& shape)
{
    NavCarveHull hull;
    EXPECT_TRUE(BuildCarveHull(shape, tile.center, 2.0f, 0.1f, hull));
    MinMaxAABB bounds(shape.bounds.m_Min - tile.center, shape.bounds.m_Max - tile.center);
    bounds.m_Min -= Vector3f(0.1415f, 2.83f, 0.1415f);
    bounds.m_Max += Vector3f(0.1415f, 0.0f, 0.1415f);
    std::vector<DynamicMesh::DetailHull> hulls;
    BuildDetailHulls(hull, bounds, tile.mesh, NavTileView(tile.blob.data()), hulls);
    return hulls;
}

TEST(DetailMesh, AShapeNearAPolygonButOverNoTriangleGivesAnEmptyCandidate)
{
    NavTileBuilder builder(0, 0, kTileSize);
    builder.addPolygon({NavTilePoint{0, 0, 0}, NavTilePoint{0, 0, 4}, NavTilePoint{1, 0, 4}, NavTilePoint{1, 0, 0}});
    builder.addPolygon({NavTilePoint{3, 0, 0}, NavTilePoint{3, 0, 4}, NavTilePoint{4, 0, 4}, NavTilePoint{4, 0, 0}});
    Unpacked tile = Unpack(builder);
    // The hull reaches x = 1.02; the grown bounds reach x = 0.98.
    const std::vector<DynamicMesh::DetailHull> hulls = HullsOf(tile, CarveBox({1.32f, 0.5f, 2}, {0.2f, 0.5f, 0.2f}));
    // The grown bounds start at 1.32 - 0.2 - 0.1415 = 0.9785 and overlap the first polygon, which
    // ends at x = 1; the hull starts at 1.32 - 0.2 - 0.1 = 1.02 and misses it. The second polygon,
    // from x = 3, is out of reach of both, so there is one entry.
    ASSERT_EQ(hulls.size(), 1u);
    EXPECT_TRUE(hulls[0].polys.empty());
}

TEST(DetailMesh, AShapeOverTwoUnlinkedPolygonsGivesTwoHulls)
{
    NavTileBuilder builder(0, 0, kTileSize);
    builder.addPolygon(
        {NavTilePoint{0, 0, 0}, NavTilePoint{0, 0, 4}, NavTilePoint{1.9f, 0, 4}, NavTilePoint{1.9f, 0, 0}});
    builder.addPolygon(
        {NavTilePoint{2.1f, 0, 0}, NavTilePoint{2.1f, 0, 4}, NavTilePoint{4, 0, 4}, NavTilePoint{4, 0, 0}});
    Unpacked tile = Unpack(builder);
    const std::vector<DynamicMesh::DetailHull> hulls = HullsOf(tile, CarveBox({2, 0.5f, 2}, {0.5f, 0.5f, 0.5f}));
    // The box covers x from 1.5 to 2.5 and reaches both polygons across the gap. They share no
    // vertices, so each gets its own hull, in polygon order.
    ASSERT_EQ(hulls.size(), 2u);
    EXPECT_EQ(hulls[0].polys, std::vector<int32_t>{0});
    EXPECT_EQ(hulls[1].polys, std::vector<int32_t>{1});
    for (const DynamicMesh::DetailHull& hull : hulls)
        EXPECT_GE(hull.planes.size(), 3u);

    // Linked squares make one hull.
    NavTileBuilder joined(0, 0, kTileSize);
    joined.addGrid(2);
    Unpacked joinedTile = Unpack(joined);
    EXPECT_EQ(HullsOf(joinedTile, CarveBox({2, 0.5f, 2}, {0.5f, 0.5f, 0.5f})).size(), 1u);
}

TEST(DetailMesh, GroundPointsOnALineGiveNoHull)
{
    // The prism only touches the square's +x edge (tile-local x = 2).
    NavTileBuilder builder(0, 0, kTileSize);
    builder.addGrid(1);
    Unpacked tile = Unpack(builder);
    NavCarveHull hull;
    const std::vector<NavCarvePlane> planes = RectanglePlanes(2.0f, -1.0f, 3.0f, 1.0f);
    std::copy(planes.begin(), planes.end(), hull.planes);
    hull.planeCount = int(planes.size());
    std::vector<DynamicMesh::DetailHull> hulls;
    BuildDetailHulls(hull, MinMaxAABB(Vector3f(1.5f, -1, -1), Vector3f(3, 1, 1)), tile.mesh,
                     NavTileView(tile.blob.data()), hulls);
    // The bounds reach in to x = 1.5, so the square is still a candidate and gets an entry. The
    // ground inside the prism is a line without area, which leaves that entry without polygons or
    // planes.
    ASSERT_EQ(hulls.size(), 1u);
    EXPECT_TRUE(hulls[0].polys.empty());
    EXPECT_TRUE(hulls[0].planes.empty());
}

TEST(DetailMesh, ClippingByPlanesKeepsTheInsideAndEmptiesTheOutside)
{
    const NavCarvePlane belowHalf{Vector3f(1, 0, 0), -0.5f};  // inside: x <= 0.5
    std::vector<Vector3f> triangle = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    // 0 means the plane cut the polygon, -1 that it was inside already. Here the corner at x = 1
    // gives way to (0.5, 0, 0.5) and (0.5, 0, 0), so three vertices become four.
    EXPECT_EQ(ClipPolygonByPlane(triangle, belowHalf), 0);
    EXPECT_EQ(triangle.size(), 4u);
    for (const Vector3f& v : triangle)
        EXPECT_LE(v.x, 0.5f);
    // A vertex exactly on the plane counts as inside.
    std::vector<Vector3f> inside = {{0, 0, 0}, {0, 0, 1}, {0.5f, 0, 0}};
    EXPECT_EQ(ClipPolygonByPlane(inside, belowHalf), -1);
    std::vector<Vector3f> outside = {{0.6f, 0, 0}, {0.6f, 0, 1}, {1, 0, 0}};
    ClipPolygonByPlanes(outside, {belowHalf});
    EXPECT_TRUE(outside.empty());
}
}  // namespace DetailMeshTests
