// Cutting a tile's polygons with prisms, merging the pieces, welding
// vertices and finalizing the mesh (collapse, compaction, links).
#include <gtest/gtest.h>

#include <set>

#include "Runtime/Navigation/Tests/Carving/CarvingTestSupport.h"

namespace DynamicMeshTests
{
// Cuts small hand-made meshes with vertical prisms and checks what is left: area, convexity,
// vertices, sources and links. A test fills a DynamicMesh, often through AddGrid, passes hulls to
// ClipPolys and then calls FinalizePolys, which has to run before links are read and slivers are
// gone. Clipping and welding go through parameterized tables, one row per case. Welding, overflow
// and merging are tested without finalizing.
const float kTolerance = 0.001f;

// n x n unit squares from the origin at height 0, sources 0..n*n-1.
void AddGrid(DynamicMesh& mesh, int n)
{
    // Vertices go in row by row along x, so (x, z) gets the index z * (n + 1) + x; with n = 2 the
    // middle one is 4. The indices fit only a mesh that starts out empty.
    for (int z = 0; z <= n; ++z)
    {
        for (int x = 0; x <= n; ++x)
            mesh.AddVertex(Vector3f(float(x), 0.0f, float(z)));
    }
    auto at = [n](int x, int z)
    {
        return uint16_t(z * (n + 1) + x);
    };
    for (int z = 0; z < n; ++z)
    {
        for (int x = 0; x < n; ++x)
        {
            // This corner order makes DoubledArea positive, which TotalArea and IsConvex rely on.
            const uint16_t verts[4] = {at(x, z), at(x, z + 1), at(x + 1, z + 1), at(x + 1, z)};
            mesh.AddPolygon(verts, 4, z * n + x);
        }
    }
}

float TotalArea(const DynamicMesh& mesh)
{
    float area = 0.0f;
    for (const DynamicMesh::Poly& poly : mesh.Polygons())
        area += DoubledArea(mesh, poly) * 0.5f;
    return area;
}

bool IsConvex(const DynamicMesh& mesh, const DynamicMesh::Poly& poly)
{
    for (int k = 0; k < poly.vertCount; ++k)
    {
        const Vector3f& a = mesh.Vertices()[poly.verts[(k + poly.vertCount - 1) % poly.vertCount]];
        const Vector3f& b = mesh.Vertices()[poly.verts[k]];
        const Vector3f& c = mesh.Vertices()[poly.verts[(k + 1) % poly.vertCount]];
        // A cross product of zero fails too, so a corner on a straight line makes the polygon
        // count as not convex.
        if ((b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z) <= 0.0f)
            return false;
    }
    return true;
}

struct ClipCase
{
    const char* name;
    float x0, z0, x1, z1;  // the prism's rectangle
    int32_t listed;        // the polygon the prism may cut
    bool cut;
    // An upper bound, because the way the remaining area is divided is left open.
    size_t maxPolygons;
    float area;
};

class DynamicMeshClip : public ::testing::TestWithParam<ClipCase>
{
};

TEST_P(DynamicMeshClip, CutsTheUnitSquare)
{
    const ClipCase& c = GetParam();
    DynamicMesh mesh(kTolerance);
    AddGrid(mesh, 1);
    // The result does not say that area was lost: TouchWithinEpsilon expects true although the
    // whole square remains.
    EXPECT_EQ(mesh.ClipPolys({RectangleHull(c.x0, c.z0, c.x1, c.z1, {c.listed})}), c.cut);
    mesh.FinalizePolys();
    EXPECT_LE(mesh.Polygons().size(), c.maxPolygons);
    // AcrossACorner removes 0.5 x 0.5 and leaves 0.75, an L that takes at least two convex pieces.
    // In TouchWithinEpsilon a strip cut off the square would cost 0.0005, far above the 1e-5
    // allowed here.
    EXPECT_NEAR(TotalArea(mesh), c.area, 1e-5f);
    for (const DynamicMesh::Poly& poly : mesh.Polygons())
    {
        EXPECT_GE(poly.vertCount, 3);
        EXPECT_LE(poly.vertCount, 6);
        EXPECT_TRUE(IsConvex(mesh, poly));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DynamicMeshClip,
                         ::testing::Values(ClipCase{"InsideDisappears", -1, -1, 2, 2, 0, true, 0, 0.0f},
                                           // Distances within the epsilon count as 0: no sliver is cut.
                                           ClipCase{"TouchWithinEpsilon", 1.0f - kTolerance * 0.5f, -1, 2, 2, 0, true,
                                                    1, 1.0f},
                                           ClipCase{"AcrossACorner", 0.5f, 0.5f, 2, 2, 0, true, 2, 0.75f},
                                           ClipCase{"Outside", 1.5f, -1, 2, 2, 0, false, 1, 1.0f},
                                           ClipCase{"PolygonNotListed", -1, -1, 2, 2, 7, false, 1, 1.0f}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

TEST(DynamicMesh, ATouchWithinTheEpsilonKeepsTheSquaresCorners)
{
    DynamicMesh mesh(kTolerance);
    AddGrid(mesh, 1);
    mesh.ClipPolys({RectangleHull(1.0f - kTolerance * 0.5f, -1, 2, 2, {0})});
    mesh.FinalizePolys();
    ASSERT_EQ(mesh.Polygons().size(), 1u);
    ASSERT_EQ(mesh.Vertices().size(), 4u);
    // The corners are compared exactly, so a vertex pulled onto the prism's side at x = 0.9995
    // would fail, although it lies within the weld tolerance.
    std::set<std::pair<float, float>> corners;
    for (const Vector3f& v : mesh.Vertices())
        corners.insert({v.x, v.z});
    EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

struct WeldCase
{
    const char* name;
    Vector3f a, b;
    bool welded;
};

class DynamicMeshWeld : public ::testing::TestWithParam<WeldCase>
{
};

TEST_P(DynamicMeshWeld, FindsVerticesWithinTheTolerance)
{
    const WeldCase& c = GetParam();
    DynamicMesh mesh(kTolerance);
    // Neighbouring cells must be searched as well. Cells are 0.01 wide, so 0.0099 falls in cell 0
    // and 0.0101 in cell 1, yet they are 0.0002 apart and have to weld. Truncation makes cell 0
    // reach from -0.01 to 0.01, which puts the first negative edge between -0.0099 and -0.0101.
    // Offset in all three axes, the points are about 0.0007 apart, still under 0.001.
    const int first = mesh.FindOrAddVertex(c.a);
    const int second = mesh.FindOrAddVertex(c.b);
    EXPECT_EQ(first == second, c.welded);
    EXPECT_EQ(mesh.Vertices().size(), c.welded ? 1u : 2u);
}

// Cells are 10 x tolerance wide, indices truncated toward zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, DynamicMeshWeld,
    ::testing::Values(WeldCase{"SameCell", {0.5f, 0, 0.5f}, {0.5004f, 0, 0.5f}, true},
                      WeldCase{"AcrossAPositiveCellEdge", {0.0099f, 0, 0}, {0.0101f, 0, 0}, true},
                      WeldCase{"AcrossZero", {-0.0003f, 0, 0}, {0.0003f, 0, 0}, true},
                      WeldCase{"AcrossTheFirstNegativeCell", {-0.0099f, 0, 0.2f}, {-0.0101f, 0, 0.2f}, true},
                      WeldCase{
                          "AcrossZeroInEveryAxis", {-0.0002f, -0.0002f, -0.0002f}, {0.0002f, 0.0002f, 0.0002f}, true},
                      WeldCase{"JustOutside", {0.5f, 0, 0.5f}, {0.5011f, 0, 0.5f}, false}),
    [](const ::testing::TestParamInfo<WeldCase>& info) { return info.param.name; });

TEST(DynamicMesh, ASliverCollapsesAndItsNeighboursShareTheVertex)
{
    // Left square L, a zero-area sliver S on L's right edge, and R, whose
    // left edge passes through the sliver's middle vertex 4.
    DynamicMesh mesh(kTolerance);
    const Vector3f points[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 0, 0.5f}, {2, 0, 1}, {2, 0, 0}};
    for (const Vector3f& p : points)
        mesh.AddVertex(p);
    // All three sliver corners have x = 1. L runs straight from vertex 2 to 3 while R passes
    // through 4, so before the collapse the two have no edge in common to link.
    const uint16_t left[] = {0, 1, 2, 3}, sliver[] = {2, 4, 3}, right[] = {3, 4, 2, 5, 6};
    mesh.AddPolygon(left, 4, 0);
    mesh.AddPolygon(sliver, 3, 1);
    mesh.AddPolygon(right, 5, 2);
    mesh.FinalizePolys();

    ASSERT_EQ(mesh.Polygons().size(), 2u);
    const std::vector<int32_t> sources(mesh.Sources().begin(), mesh.Sources().end());
    EXPECT_EQ(sources, (std::vector<int32_t>{0, 2}));
    // The collapse joins vertex 4 with one end of the sliver at (1, 0, 0.5), so both neighbours
    // must now use that position.
    for (const DynamicMesh::Poly& poly : mesh.Polygons())
    {
        bool hasMiddle = false;
        for (int k = 0; k < poly.vertCount; ++k)
            hasMiddle = hasMiddle || mesh.Vertices()[poly.verts[k]] == Vector3f(1, 0, 0.5f);
        EXPECT_TRUE(hasMiddle);
    }
    // Neighbours are stored as polygon index plus one, with 0 for an open edge: the 2 looked for
    // in L means Polygons()[1], which is R.
    const DynamicMesh::Poly& l = mesh.Polygons()[0];
    const DynamicMesh::Poly& r = mesh.Polygons()[1];
    EXPECT_EQ(std::count(l.neis, l.neis + l.vertCount, 2), 1) << "L links R";
    EXPECT_EQ(std::count(r.neis, r.neis + r.vertCount, 1), 1) << "R links L";
    EXPECT_EQ(mesh.Vertices().size(), 6u) << "the collapsed vertex is dropped";
    EXPECT_EQ(l.flags, DynamicMesh::kFlagClipped) << "its vertex moved: the tile's detail mesh no longer fits";
    EXPECT_EQ(r.flags, DynamicMesh::kFlagClipped) << "it lost a vertex";
}

TEST(DynamicMesh, LinksAreSymmetricAndBorderAndHullEdgesStayOpen)
{
    DynamicMesh mesh(kTolerance);
    AddGrid(mesh, 2);
    // The prism takes a 0.25 x 0.25 corner from each of the four squares around (1, 1), 0.25 in
    // all.
    ASSERT_TRUE(mesh.ClipPolys({RectangleHull(0.75f, 0.75f, 1.25f, 1.25f, {0, 1, 2, 3})}));
    mesh.FinalizePolys();
    EXPECT_NEAR(TotalArea(mesh), 4.0f - 0.25f, 1e-5f);

    const auto& polys = mesh.Polygons();
    auto onLine = [](float a, float b, float line)
    {
        return std::fabs(a - line) < 1e-5f && std::fabs(b - line) < 1e-5f;
    };
    int links = 0;
    for (size_t i = 0; i < polys.size(); ++i)
    {
        const DynamicMesh::Poly& poly = polys[i];
        EXPECT_TRUE(IsConvex(mesh, poly));
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t va = poly.verts[e], vb = poly.verts[(e + 1) % poly.vertCount];
            const Vector3f& a = mesh.Vertices()[va];
            const Vector3f& b = mesh.Vertices()[vb];
            const bool border =
                onLine(a.x, b.x, 0) || onLine(a.x, b.x, 2) || onLine(a.z, b.z, 0) || onLine(a.z, b.z, 2);
            const bool hullEdge = onLine(a.x, b.x, 0.75f) || onLine(a.x, b.x, 1.25f) || onLine(a.z, b.z, 0.75f) ||
                                  onLine(a.z, b.z, 1.25f);
            if (border || hullEdge)
            {
                EXPECT_EQ(poly.neis[e], 0) << "polygon " << i << " edge " << e;
                continue;
            }
            ASSERT_NE(poly.neis[e], 0) << "an inner edge is linked";
            const DynamicMesh::Poly& other = polys[poly.neis[e] - 1];
            // The neighbour holds the shared edge in the opposite direction, from vb to va.
            // Exactly one of its edges may match, and that one has to name this polygon as i + 1.
            int back = 0;
            for (int f = 0; f < other.vertCount; ++f)
            {
                if (other.verts[f] == vb && other.verts[(f + 1) % other.vertCount] == va)
                {
                    EXPECT_EQ(other.neis[f], i + 1);
                    ++back;
                }
            }
            EXPECT_EQ(back, 1);
            ++links;
        }
    }
    // Without this the test would also pass if the loop had met no inner edge.
    EXPECT_GT(links, 0);
}

TEST(DynamicMesh, ACutPastTheVertexLimitReportsOverflowInsteadOfWrapping)
{
    // The square's corner cut needs three new vertices; a limit of five
    // leaves room for one.
    DynamicMesh mesh(kTolerance);
    mesh.SetLimits(5, 100);
    AddGrid(mesh, 1);
    mesh.ClipPolys({RectangleHull(0.5f, 0.5f, 2, 2, {0})});
    EXPECT_TRUE(mesh.Overflowed());
    EXPECT_LE(mesh.Vertices().size(), 5u);

    DynamicMesh polygons(kTolerance);
    polygons.SetLimits(100, 1);
    AddGrid(polygons, 1);
    polygons.ClipPolys({RectangleHull(0.5f, 0.5f, 2, 2, {0})});
    EXPECT_TRUE(polygons.Overflowed()) << "the corner leaves two polygons";

    // The same cut under the default limits must not overflow, which ties the two results above to
    // their limits.
    DynamicMesh roomy(kTolerance);
    AddGrid(roomy, 1);
    roomy.ClipPolys({RectangleHull(0.5f, 0.5f, 2, 2, {0})});
    EXPECT_FALSE(roomy.Overflowed());
}

TEST(DynamicMesh, MergeRefusesReflexCornersAndTheSixVertexLimit)
{
    const std::vector<Vector3f> square = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    const std::vector<Vector3f> right = {{1, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}};
    std::vector<Vector3f> merged;
    // Joined along x = 1, the outline would run straight on at (1, 0, 0) and (1, 0, 1). The roof's
    // tip at x = 1.5 turns both into real corners, and the result has 4 + 3 - 2 = 5 vertices
    // because the shared ones count once.
    ASSERT_FALSE(DynamicMesh::MergePolygons(square, right, merged)) << "collinear corners are not kept";
    const std::vector<Vector3f> roof = {{1, 0, 0}, {1, 0, 1}, {1.5f, 0, 0.5f}};
    ASSERT_TRUE(DynamicMesh::MergePolygons(square, roof, merged));
    EXPECT_EQ(merged.size(), 5u);
    const std::vector<Vector3f> hexagon = {{0, 0, 0}, {-0.5f, 0, 0.5f}, {0, 0, 1},
                                           {1, 0, 1}, {1.5f, 0, 0.5f},  {1, 0, 0}};
    const std::vector<Vector3f> below = {{0, 0, 0}, {1, 0, 0}, {0.5f, 0, -0.5f}};
    EXPECT_FALSE(DynamicMesh::MergePolygons(hexagon, below, merged)) << "seven vertices";
}
}  // namespace DynamicMeshTests
