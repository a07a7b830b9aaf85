/*
 * Runs the pair filter over a table of shape pairs and checks the layer matrix it consults. Each
 * row gives the attributes and filter words of both shapes, and expects a result code and the pair
 * flags written through the reference parameter. The matrix and an ignore-list callback reach the
 * filter through a context block passed by address and size. The matrix tests then cover single
 * bits, layers out of range and row lists of the wrong length.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Physics/LayerCollisionMatrix.h"
#include "Runtime/Physics/PhysicsFilterShader.h"
#include "Runtime/Physics/ShapeFilterData.h"

using physics3d::FilterData;

namespace
{
// The argument order is word0, word2, word1: word1 matters just to the ignore-list row, so it
// comes last and defaults to 0.
FilterData Words(uint32_t word0, uint32_t word2, uint32_t word1 = 0)
{
    FilterData data;
    data.word0 = word0;
    data.word1 = word1;
    data.word2 = word2;
    return data;
}

// Stands in for the ignore-list lookup and matches when either side carries 7 in word1, so the
// order of the shapes does not matter.
bool IgnoreListNamesColliderSeven(const FilterData& first, const FilterData& second)
{
    return first.word1 == 7 || second.word1 == 7;
}

TEST(PhysicsFilterShader, PairTable)
{
    LayerCollisionMatrix matrix;
    // Rows (8, 3) and (3, 8) both expect result 2, so one ignored direction is enough for the
    // filter to drop the pair.
    matrix.SetIgnoreCollision(8, 3, true);  // one direction only
    const PhysicsFilterContext context{&matrix, &IgnoreListNamesColliderSeven};
    constexpr uint32_t kTrigger = physics3d::kFilterObjectTrigger;
    constexpr uint32_t kDynamic = ShapeFilterData::kDynamicActor;
    constexpr uint32_t kStatic = ShapeFilterData::kStaticActor;
    constexpr uint32_t kCcd = ShapeFilterData::kContinuous | kDynamic;
    constexpr uint32_t kCcdDynamic = ShapeFilterData::kContinuous | ShapeFilterData::kContinuousDynamic | kDynamic;
    struct Case
    {
        const char* name;
        uint32_t attributes0;
        FilterData data0;
        uint32_t attributes1;
        FilterData data1;
        uint16_t result;
        // The flags requested in word0 come back shifted right by eight bits and merged from both
        // sides. For 0x21C00 and 0x21400 that is 0x21C | 0x214 = 0x21C, and adding 0x401 gives
        // 0x61D. Rows with result 2 expect 0.
        uint16_t pairFlags;
    } const cases[] = {
        {"ordinary", 0, Words(0, kDynamic), 0, Words(0, kStatic), 0, 0x401},
        {"requested flags of both sides", 0, Words(0x21C00, kDynamic), 0, Words(0x21400, kStatic), 0, 0x21C | 0x401},
        {"ignored layers (8, 3)", 0, Words(8, kDynamic), 0, Words(3, kStatic), 2, 0},
        {"ignored layers the other way (3, 8)", 0, Words(3, kDynamic), 0, Words(8, kStatic), 2, 0},
        {"ignore list", 0, Words(0, kDynamic, 7), 0, Words(0, kStatic), 2, 0},
        {"collisions off first", 0, Words(0, kDynamic | ShapeFilterData::kCollisionsOff), 0, Words(0, kStatic), 2, 0},
        {"collisions off second", 0, Words(0, kDynamic), 0, Words(0, kStatic | ShapeFilterData::kCollisionsOff), 2, 0},
        {"trigger", kTrigger, Words(0x21400, kStatic), 0, Words(0, kDynamic), 0, 0x214 | 0x14},
        {"trigger requesting nothing", 0, Words(0, kStatic), kTrigger, Words(0, kDynamic), 0, 0x14},
        {"static trigger on static ground", kTrigger, Words(0x21400, kStatic), 0, Words(0, kStatic), 2, 0},
        {"two static colliders", 0, Words(0x21C00, kStatic), 0, Words(0x21C00, kStatic), 2, 0},
        {"continuous against static", 0, Words(0, kCcd), 0, Words(0, kStatic), 0, 0x401 | 0x801},
        {"continuous against dynamic", 0, Words(0, kCcd), 0, Words(0, kDynamic), 0, 0x401},
        {"continuous dynamic against dynamic", 0, Words(0, kDynamic), 0, Words(0, kCcdDynamic), 0, 0x401 | 0x801},
    };
    for (const Case& c : cases)
    {
        // Starts at 0 for each row, so flags left by the row before cannot show up in a dropped
        // pair.
        uint16_t pairFlags = 0;
        EXPECT_EQ(c.result, PhysicsFilterShader(c.attributes0, c.data0, c.attributes1, c.data1, pairFlags, &context,
                                                sizeof(context)))
            << c.name;
        EXPECT_EQ(c.pairFlags, pairFlags) << c.name;
    }
}

TEST(LayerCollisionMatrix, ClearingOneBitChangesOnlyThatOrderedPair)
{
    LayerCollisionMatrix matrix;
    // A cleared bit means ignored. Clearing bit 3 of row 8 turns a full row into 0xFFFFFFF7.
    matrix.MutableRows()[8] &= ~(1u << 3);
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j)
            EXPECT_EQ(i == 8 && j == 3, matrix.GetIgnoreCollision(i, j)) << i << " " << j;
    // IgnoresPair() looks at both directions: it is true for (3, 8), although the loop above found
    // GetIgnoreCollision(3, 8) false.
    EXPECT_TRUE(matrix.IgnoresPair(3, 8));
}

TEST(LayerCollisionMatrix, LayerOutOfRangeLogsAndCollides)
{
    LayerCollisionMatrix matrix;
    // With all rows zero, every pair in range is ignored, so the false below can come just from
    // the range check.
    matrix.SetRows(std::vector<uint32_t>(32, 0));
    ConsoleCapture capture;
    EXPECT_FALSE(matrix.GetIgnoreCollision(32, 0));
    EXPECT_NE(std::string::npos, capture.Text().find("layer numbers must be between 0 and 31"));
}

TEST(LayerCollisionMatrix, StoredRowsArePaddedOrTrimmedTo32)
{
    LayerCollisionMatrix matrix;
    matrix.SetRows({0, 0});
    ASSERT_EQ(32u, matrix.GetRows().size());
    // Row 1 was given as 0 and ignores layer 5, while row 31 was padded in and collides with it.
    EXPECT_TRUE(matrix.GetIgnoreCollision(1, 5));
    EXPECT_FALSE(matrix.GetIgnoreCollision(31, 5));
    matrix.SetRows(std::vector<uint32_t>(40, 0));
    EXPECT_EQ(32u, matrix.GetRows().size());
}
} // namespace
