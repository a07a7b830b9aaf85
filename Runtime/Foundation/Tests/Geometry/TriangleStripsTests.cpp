#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Foundation/Geometry/TriangleStrips.h"

TEST(TriangleStrips, DestripifyTable)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> strip;
        std::vector<uint32_t> triangles;
    };
    const Case cases[] = {
        {"two triangles, second one odd", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"degenerates keep the position's parity", {0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
        {"one triangle", {5, 6, 7}, {5, 6, 7}},
        {"fewer than three indices", {0, 1}, {}},
        {"all degenerate", {1, 1, 1, 1}, {}},
    };
    for (const Case& c : cases)
    {
        const int count = static_cast<int>(c.strip.size());
        EXPECT_EQ(CountTrianglesInStrip(c.strip.data(), count) * 3, static_cast<int>(c.triangles.size())) << c.name;

        std::vector<uint32_t> wide;
        DestripifyToUInt32(c.strip.data(), count, wide);
        EXPECT_EQ(wide, c.triangles) << c.name;

        std::vector<uint16_t> narrow(c.triangles.size());
        DestripifyIntoUInt16(c.strip.data(), count, narrow.data());
        EXPECT_EQ(std::vector<uint32_t>(narrow.begin(), narrow.end()), c.triangles) << c.name;
    }
}

TEST(TriangleStrips, DestripifyAppends)
{
    const uint16_t first[] = {0, 1, 2, 3};
    const uint16_t second[] = {4, 5, 6};
    std::vector<uint16_t> triangles = {9};
    DestripifyToUInt16(first, 4, triangles);
    DestripifyToUInt16(second, 3, triangles);
    EXPECT_EQ(triangles, (std::vector<uint16_t>{9, 0, 1, 2, 2, 1, 3, 4, 5, 6}));
}
