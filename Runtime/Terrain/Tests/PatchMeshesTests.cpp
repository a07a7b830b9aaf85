// The sixteen stitch variants of a patch's triangles and the shared cache.
#include <algorithm>
#include <array>
#include <set>

#include "Runtime/Terrain/PatchMeshes.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

namespace
{
struct Point
{
    double x, z;
};
// A patch has 17 x 17 vertices numbered x * 17 + z, so vertex 35 is (2, 1).
Point At(uint32_t vertex) { return {double(vertex / 17), double(vertex % 17)}; }

// Twice the signed area in the (x, z) plane; the common winding is negative.
double Cross(Point a, Point b, Point c) { return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x); }

// Expects the common winding, where all three areas are negative. A point on an edge counts as
// outside, which is why the probe points avoid edges.
bool Inside(Point p, Point a, Point b, Point c)
{
    const double d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    return d1 < 0 && d2 < 0 && d3 < 0;
}

// Every cell of the 16 x 16 area, probed at points no edge passes through,
// lies under exactly one triangle; every triangle turns the common way.
template<class Index>
void ExpectCoversOnceWithCommonWinding(const std::vector<Index>& indices)
{
    ASSERT_EQ(indices.size() % 3, 0u);
    double area = 0;
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        const double cross = Cross(At(indices[t]), At(indices[t + 1]), At(indices[t + 2]));
        ASSERT_LT(cross, 0) << "triangle " << t / 3;
        // The cross product is negative, so subtracting half of it adds the triangle's area. The
        // sum must be 16 * 16 = 256.
        area -= cross / 2;
    }
    EXPECT_DOUBLE_EQ(area, 256.0);
    const Point offsets[3] = {{0.21, 0.37}, {0.73, 0.13}, {0.41, 0.89}};
    for (int x = 0; x < 16; ++x)
        for (int z = 0; z < 16; ++z)
            for (Point offset : offsets)
            {
                const Point p{x + offset.x, z + offset.z};
                int covering = 0;
                for (size_t t = 0; t < indices.size(); t += 3)
                    covering += Inside(p, At(indices[t]), At(indices[t + 1]), At(indices[t + 2]));
                ASSERT_EQ(covering, 1) << "cell " << x << ", " << z;
            }
}

// A triangle as a rotation-free key (its smallest vertex first, order kept).
template<class Index>
std::multiset<std::array<uint32_t, 3>> TriangleSet(const std::vector<Index>& indices)
{
    std::multiset<std::array<uint32_t, 3>> set;
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        std::array<uint32_t, 3> tri = {uint32_t(indices[t]), uint32_t(indices[t + 1]), uint32_t(indices[t + 2])};
        // Rotation keeps the winding: (5, 9, 2) becomes (2, 5, 9), while the flipped (2, 9, 5)
        // stays a different key. The multiset also makes a repeated triangle count.
        std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        set.insert(tri);
    }
    return set;
}

// Leaves a partial strip behind as it fails, so the caller has to discard the output and not only
// check the result.
bool FailingStripify(const uint32_t*, int, std::vector<uint32_t>& strip)
{
    strip = {0, 1, 2, 3};
    return false;
}
} // namespace

TEST(PatchMeshes, TheFullGridAndTheFullyStitchedPatch)
{
    // Mask 15 leaves all four sides unstitched: 16 * 16 * 2 triangles * 3 = 1536 indices over 17 *
    // 17 = 289 vertices.
    const std::vector<uint32_t> full = BuildPatchIndexList(15);
    EXPECT_EQ(full.size(), 1536u);
    EXPECT_EQ(std::set<uint32_t>(full.begin(), full.end()).size(), 289u);

    const std::vector<uint32_t> stitched = BuildPatchIndexList(0);
    // Each stitched side drops its 8 odd vertices and one triangle with each: 512 - 4 * 8 = 480.
    EXPECT_EQ(stitched.size(), 480u * 3);
    const std::set<uint32_t> used(stitched.begin(), stitched.end());
    int oddBorderVertices = 0;
    // Corners have even positions, so no vertex is visited twice: 8 on each of 4 sides.
    for (int t = 1; t < 16; t += 2)
        for (uint32_t vertex : {uint32_t(t), uint32_t(16 * 17 + t), uint32_t(t * 17), uint32_t(t * 17 + 16)})
        {
            ++oddBorderVertices;
            EXPECT_EQ(used.count(vertex), 0u) << vertex;
        }
    EXPECT_EQ(oddBorderVertices, 32);
}

TEST(PatchMeshes, EveryMaskCoversThePatchOnceAndItsStripGivesTheSameTriangles)
{
    for (int mask = 0; mask < kStitchMaskCount; ++mask)
    {
        SCOPED_TRACE(mask);
        const std::vector<uint32_t> list = BuildPatchIndexList(mask);
        // Each set bit is an unstitched side with 8 more triangles: mask 5 has two, so 480 + 16 =
        // 496 triangles and 1488 indices.
        EXPECT_EQ(list.size(), 3u * (480 + 8 * size_t(__builtin_popcount(mask))));
        ExpectCoversOnceWithCommonWinding(list);
        EXPECT_TRUE(GetPatchStrip(mask).isStrip);
        const std::vector<uint16_t> drawn = GetPatchTriangles(mask);
        EXPECT_EQ(TriangleSet(drawn), TriangleSet(list));
    }
}

TEST(PatchMeshes, TheCacheEntryIsSharedAndAFailedStripKeepsTheList)
{
    // Equal addresses show that the second call returns the cached entry, not a fresh copy.
    EXPECT_EQ(&GetPatchStrip(5), &GetPatchStrip(5));
    const std::vector<uint32_t> list = BuildPatchIndexList(6);
    const PatchIndices kept = MakePatchIndices(list, FailingStripify);
    EXPECT_FALSE(kept.isStrip);
    const std::vector<uint16_t> drawn = ExpandPatchIndices(kept);
    // The list must come back in its exact order, so this compares vectors and not triangle sets.
    EXPECT_EQ(std::vector<uint32_t>(drawn.begin(), drawn.end()), list);
}
