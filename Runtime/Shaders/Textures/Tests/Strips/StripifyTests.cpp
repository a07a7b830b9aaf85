// Triangle lists to one strip: the strip must draw exactly the list's
// triangles with their winding, whatever order the builder found.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "Runtime/Foundation/Geometry/TriangleStrips.h"
#include "Runtime/Shaders/Textures/Strips/Stripify.h"

namespace
{
using Triangle = std::array<uint32_t, 3>;

// Rotated so the smallest index comes first: the same triangle with the
// same winding compares equal.
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
{
    // Only rotations are returned, so the winding survives: (2, 1, 3) becomes {1, 3, 2}, not {1,
    // 2, 3}.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<Triangle> SortedTriangles(const std::vector<uint32_t>& list)
{
    std::vector<Triangle> triangles;
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        triangles.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    // The strip may draw the triangles in another order, so both sides are sorted before they are
    // compared.
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// Turns a strip back into a list with the engine's own function. That function takes 16-bit
// indices, and the largest index in these meshes is 11, so narrowing loses nothing.
std::vector<uint32_t> Expand(const std::vector<uint32_t>& strip)
{
    std::vector<uint16_t> narrow(strip.begin(), strip.end());
    std::vector<uint32_t> list;
    DestripifyToUInt32(narrow.data(), static_cast<int>(narrow.size()), list);
    return list;
}
}

TEST(Stripify, StripDrawsTheListsTriangles)
{
    struct Case { const char* name; std::vector<uint32_t> list; };
    const Case cases[] = {
        {"one triangle", {0, 1, 2}},
        {"a quad", {0, 1, 2, 2, 1, 3}},
        // A 3 x 2 grid of quads, row by row.
        {"a grid", {0, 4, 1, 1, 4, 5, 1, 5, 2, 2, 5, 6, 2, 6, 3, 3, 6, 7,
                    4, 8, 5, 5, 8, 9, 5, 9, 6, 6, 9, 10, 6, 10, 7, 7, 10, 11}},
        {"two separate triangles", {0, 1, 2, 5, 6, 7}},
        {"a separate triangle after a quad", {0, 1, 2, 2, 1, 3, 7, 8, 9}},
    };
    for (const Case& c : cases)
    {
        // The old contents must be replaced: if the strip were appended, 42 and 43 would show up
        // as extra triangles.
        std::vector<uint32_t> strip = {42, 43};
        ASSERT_TRUE(Stripify(c.list.data(), static_cast<int>(c.list.size()), strip)) << c.name;
        // The output is sized exactly, with no spare capacity left from building it.
        EXPECT_EQ(strip.capacity(), strip.size()) << c.name;
        EXPECT_EQ(SortedTriangles(Expand(strip)), SortedTriangles(c.list)) << c.name;
    }
}

TEST(Stripify, AQuadIsFourIndices)
{
    const uint32_t quad[] = {0, 1, 2, 2, 1, 3};
    std::vector<uint32_t> strip;
    ASSERT_TRUE(Stripify(quad, 6, strip));
    // The strip opens with the list's second triangle, as {3, 2, 1}; the final 0 adds the first
    // one across the shared edge.
    EXPECT_EQ(strip, (std::vector<uint32_t>{3, 2, 1, 0}));
}

TEST(Stripify, FailuresLeaveTheOutputEmpty)
{
    // All three sides of {2, 2, 2} are the same edge, 2-2, which is more than an edge of a
    // manifold can carry.
    const uint32_t degenerate[] = {0, 0, 1, 2, 2, 2};
    const uint32_t two[] = {0, 1};
    struct Case { const char* name; const uint32_t* indices; int count; };
    const Case cases[] = {
        {"no indices", degenerate, 0},
        {"no whole triangle", two, 2},
        {"an edge on three triangles", degenerate, 6},
    };
    for (const Case& c : cases)
    {
        // Filled beforehand, so a failure that left the vector alone would be noticed.
        std::vector<uint32_t> strip = {1, 2, 3};
        EXPECT_FALSE(Stripify(c.indices, c.count, strip)) << c.name;
        EXPECT_TRUE(strip.empty()) << c.name;
    }
}
