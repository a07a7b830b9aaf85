// The strip builder's exact output on small meshes, its refusal of meshes
// that are not manifold, and the winding of every strip triangle on random
// manifold meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "Runtime/Shaders/Textures/Strips/RadixSort.h"
#include "Runtime/Shaders/Textures/Strips/StripBuilder.h"

namespace
{
using Triangle = std::array<uint32_t, 3>;

// Runs a 32-bit triangle list through Init and Compute and returns the single strip. A failure of
// either gives an empty vector, which callers can tell from a real strip. The indices are copied
// out, so the result does not depend on the local builder.
std::vector<uint32_t> Build(const std::vector<uint32_t>& list)
{
    StripBuilder builder;
    StripResult result;
    if (!builder.Init(static_cast<uint32_t>(list.size() / 3), list.data(), nullptr) || !builder.Compute(result))
        return {};
    EXPECT_EQ(result.stripCount, 1u);
    return std::vector<uint32_t>(result.indices, result.indices + result.lengths[0]);
}

// Rotated so the smallest index comes first: the same triangle with the same
// winding compares equal.
Triangle Canonical(Triangle t)
{
    // Sorting would lose the winding; rotating keeps it. {2, 0, 1} becomes {0, 1, 2}, but the
    // reversed {2, 1, 0} becomes {0, 2, 1}.
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

std::vector<Triangle> ListTriangles(const std::vector<uint32_t>& list)
{
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical({list[i], list[i + 1], list[i + 2]}));
    // Triangle order is free, so both sides of a comparison are sorted. Duplicates are kept, so a
    // triangle drawn twice still shows up as a difference.
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// Expands a strip by sliding a window of three over it. {3, 2, 1, 0} gives {3, 2, 1} and, with its
// first two swapped, {1, 2, 0}; in canonical form these are {1, 3, 2} and {0, 1, 2}.
std::vector<Triangle> StripTriangles(const std::vector<uint32_t>& s)
{
    std::vector<Triangle> triangles;
    for (size_t k = 0; k + 2 < s.size(); ++k)
    {
        // The winding of a strip alternates, so windows at odd positions have their first two
        // indices swapped to get the list's winding back.
        const Triangle t = k % 2 == 0 ? Triangle{s[k], s[k + 1], s[k + 2]} : Triangle{s[k + 1], s[k], s[k + 2]};
        // Windows with a repeated index have no area. They are the joints between separate runs
        // and have no counterpart in the list.
        if (t[0] != t[1] && t[0] != t[2] && t[1] != t[2])
            triangles.push_back(Canonical(t));
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// A w x h grid of quads with random diagonals, optionally closed into a
// torus, its vertices renamed, its triangles shuffled and each triangle's
// start rotated (the winding kept).
std::vector<uint32_t> RandomManifold(std::mt19937& random, int w, int h, bool torus)
{
    // A torus reuses its first column and row as the last, so it needs one fewer of each. An open
    // 2 x 3 grid has 3 x 4 vertices, a closed one 2 x 3.
    const int columns = torus ? w : w + 1, rows = torus ? h : h + 1;
    std::vector<uint32_t> names(static_cast<size_t>(columns * rows));
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = static_cast<uint32_t>(i);
    std::shuffle(names.begin(), names.end(), random);
    // The remainders do the wrapping for a torus. On an open grid x and y stay below columns and
    // rows, so they change nothing.
    auto vertex = [&](int x, int y) { return names[static_cast<size_t>((y % rows) * columns + x % columns)]; };
    std::vector<Triangle> triangles;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t a = vertex(x, y), b = vertex(x + 1, y), c = vertex(x, y + 1), d = vertex(x + 1, y + 1);
            // Either diagonal is crossed in opposite directions by its two triangles, b-c in the
            // first split and a-d in the second, so the winding is consistent across the quad.
            if (random() % 2 == 0)
                triangles.insert(triangles.end(), {Triangle{a, c, b}, Triangle{b, c, d}});
            else
                triangles.insert(triangles.end(), {Triangle{a, c, d}, Triangle{a, d, b}});
        }
    std::shuffle(triangles.begin(), triangles.end(), random);
    std::vector<uint32_t> list;
    for (Triangle t : triangles)
    {
        std::rotate(t.begin(), t.begin() + random() % 3, t.end());
        list.insert(list.end(), t.begin(), t.end());
    }
    return list;
}
}

TEST(StripBuilder, SmallMeshesGiveTheirKnownStrips)
{
    struct Case { const char* name; std::vector<uint32_t> list; std::vector<uint32_t> strip; };
    const Case cases[] = {
        {"one triangle", {0, 1, 2}, {2, 0, 1}},
        {"two triangles on one edge", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"two separate triangles", {0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
    };
    // In the third strip, windows 1 to 5 repeat an index and draw nothing. The second triangle,
    // {5, 3, 4}, starts at position 6, an even one, so its winding is kept.
    for (const Case& c : cases)
        EXPECT_EQ(Build(c.list), c.strip) << c.name;
}

TEST(StripBuilder, AnEdgeOnThreeTrianglesFailsInit)
{
    // The edge between 0 and 1 belongs to all three triangles, where a manifold edge has at most
    // two.
    const uint32_t fin[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    StripBuilder builder;
    EXPECT_FALSE(builder.Init(3, fin, nullptr));
    StripResult result;
    // A failed Init leaves the builder unusable: Compute fails too and reports no strips.
    EXPECT_FALSE(builder.Compute(result));
    EXPECT_EQ(result.stripCount, 0u);
}

TEST(StripBuilder, ComputeBeforeInitFails)
{
    StripBuilder builder;
    StripResult result;
    EXPECT_FALSE(builder.Compute(result));
}

TEST(StripBuilder, SixteenBitIndicesAreReadAsSixteenBit)
{
    // As 32-bit values these bytes would read as other vertices.
    const uint16_t list[] = {0, 1, 2, 2, 1, 3};
    StripBuilder builder;
    StripResult result;
    // The 16-bit list goes in the last argument, with null for the 32-bit one. It is the quad from
    // the known strips, so the same strip is expected.
    ASSERT_TRUE(builder.Init(2, nullptr, list));
    ASSERT_TRUE(builder.Compute(result));
    ASSERT_EQ(result.stripCount, 1u);
    EXPECT_EQ(std::vector<int32_t>(result.indices, result.indices + result.lengths[0]),
              (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST(StripBuilder, EveryStripTriangleKeepsItsListWinding)
{
    // The fixed seed makes each run build the same meshes, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 60; ++round)
    {
        const int w = 1 + static_cast<int>(random() % 9), h = 1 + static_cast<int>(random() % 9);
        // A torus needs three quads each way. With two, the neighbours on both sides of a vertex
        // are the same one, and an edge would lie on more than two triangles.
        const bool torus = round % 3 == 0 && w >= 3 && h >= 3;
        const std::vector<uint32_t> list = RandomManifold(random, w, h, torus);
        const std::vector<uint32_t> strip = Build(list);
        ASSERT_FALSE(strip.empty()) << "round " << round;
        EXPECT_EQ(StripTriangles(strip), ListTriangles(list)) << "round " << round << ", " << w << " x " << h;
    }
}

TEST(RadixSort, ChainedSortsOrderByTheLastKeyFirst)
{
    const int32_t minor[] = {2, 1, 2, 1, 0};
    const int32_t major[] = {5, 5, 3, 3, 5};
    RadixSort sorter;
    sorter.Sort(minor, 5, false);
    // The second sort starts from the ranks of the first and keeps ties in that order. Minor gives
    // 4, 1, 3, 0, 2; major then moves 3 and 2 to the front and leaves 4, 1, 0 behind them.
    const uint32_t* ranks = sorter.Sort(major, 5, false);
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 5), (std::vector<uint32_t>{3, 2, 4, 1, 0}));
}

TEST(RadixSort, SignedKeysPutNegativesFirstAndStayStable)
{
    // The two 3s, at 0 and 4, test stability, and 70000 needs more than the low 16 bits.
    const int32_t keys[] = {3, -1, 70000, -300, 3, 0};
    RadixSort sorter;
    const uint32_t* ranks = sorter.Sort(keys, 6, true);
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 6), (std::vector<uint32_t>{3, 1, 5, 0, 4, 2}));
    // A new sorter, because a second sort on the old one would start from its ranks. Read as
    // unsigned, -300 and -1 are the largest keys and come last, in that order.
    RadixSort unsignedSorter;
    ranks = unsignedSorter.Sort(keys, 6, false);
    EXPECT_EQ(std::vector<uint32_t>(ranks, ranks + 6), (std::vector<uint32_t>{5, 0, 4, 2, 3, 1}));
}
