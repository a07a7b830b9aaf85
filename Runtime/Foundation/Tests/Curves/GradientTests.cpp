/*
 * Checks gradients whose colour and alpha keys have separate times, through baking, fixed-point
 * evaluation and storage. MakeGradient fills the key slots directly, and BuildOptimizedGradient
 * merges both time lists into one table of times, packed colours and per-segment reciprocals.
 * Reading through Transfer also repairs key counts outside 2 to 8, so those tests write a gradient
 * and inspect the copy read back.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Foundation/Tests/Curves/ByteStreamTransfer.h"

namespace
{
// Colour key i and alpha key i share slot i of m_Keys but have unrelated times. The alpha of a
// colour key is therefore ignored, and the two lists may differ in length. Neither list may exceed
// the eight slots.
GradientNEW MakeGradient(std::initializer_list<std::pair<uint16_t, ColorRGBA32>> colorKeys,
                         std::initializer_list<std::pair<uint16_t, uint8_t>> alphaKeys)
{
    GradientNEW g;
    int i = 0;
    for (auto [time, color] : colorKeys)
    {
        g.m_ColorTimes[i] = time;
        g.m_Keys[i].r = color.r;
        g.m_Keys[i].g = color.g;
        g.m_Keys[i].b = color.b;
        ++i;
    }
    g.m_NumColorKeys = uint8_t(i);
    // Counting restarts, so the first alpha key lands in the slot that already holds the first
    // colour.
    i = 0;
    for (auto [time, alpha] : alphaKeys)
    {
        g.m_AlphaTimes[i] = time;
        g.m_Keys[i].a = alpha;
        ++i;
    }
    g.m_NumAlphaKeys = uint8_t(i);
    return g;
}

const ColorRGBA32 kBlack(0, 0, 0, 255);
const ColorRGBA32 kWhite(255, 255, 255, 255);
}

TEST(Gradient, DefaultBakesToOneSegmentOfWhite)
{
    GradientNEW g;
    OptimizedGradient table;
    BuildOptimizedGradient(g, table);
    ASSERT_EQ(table.count, 2u);
    EXPECT_EQ(table.times[0], 0u);
    EXPECT_EQ(table.times[1], 65535u);
    EXPECT_EQ(table.colors[0], 0xffffffffu);
    EXPECT_EQ(table.colors[1], 0xffffffffu);
    // The reciprocal is 0x1000000 divided by the segment length, rounded down, plus 1: 16777216 /
    // 65535 gives 256, and so 257.
    EXPECT_EQ(table.reciprocals[0], 257u);
}

TEST(Gradient, Bakes)
{
    struct Case
    {
        const char* name;
        GradientNEW gradient;
        std::vector<uint32_t> times;
        std::vector<uint32_t> reciprocals;
    };
    // A time used by both lists, or twice in one list, appears once in the table, so no segment
    // has zero length to divide by. In the last row the colours end at 500 and the alpha keys
    // supply 65535. There is one reciprocal per segment, hence one fewer than times.
    const Case cases[] = {
        {"alpha key in the middle", MakeGradient({{0, kBlack}, {65535, kWhite}}, {{0, 255}, {32768, 0}, {65535, 255}}),
         {0, 32768, 65535}, {0x1000000u / 32768 + 1, 0x1000000u / 32767 + 1}},
        {"shared times", MakeGradient({{0, kBlack}, {100, kWhite}, {65535, kWhite}}, {{0, 255}, {100, 255}, {65535, 0}}),
         {0, 100, 65535}, {0x1000000u / 100 + 1, 0x1000000u / 65435 + 1}},
        {"two keys at one time", MakeGradient({{0, kBlack}, {500, kWhite}, {500, kBlack}}, {{0, 255}, {65535, 255}}),
         {0, 500, 65535}, {0x1000000u / 500 + 1, 0x1000000u / 65035 + 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OptimizedGradient table;
        BuildOptimizedGradient(c.gradient, table);
        // Stops the test on a wrong count, before the loops compare entries the table may not have
        // filled.
        ASSERT_EQ(table.count, c.times.size());
        for (size_t i = 0; i < c.times.size(); ++i)
            EXPECT_EQ(table.times[i], c.times[i]);
        for (size_t i = 0; i < c.reciprocals.size(); ++i)
            EXPECT_EQ(table.reciprocals[i], c.reciprocals[i]);
    }
}

TEST(Gradient, FixedPointColours)
{
    GradientNEW g = MakeGradient({{0, kBlack}, {65535, kWhite}}, {{0, 255}, {32768, 0}, {65535, 255}});
    struct Case { uint16_t time; ColorRGBA32 expected; };
    // Time 16384 is a quarter of the way between the colour keys, weight 64 of 256, so 255 * 64 /
    // 256 = 63.75 is cut to 63. For alpha the same time is halfway to the key at 32768.
    const Case cases[] = {
        {0, ColorRGBA32(0, 0, 0, 255)},
        {32768, ColorRGBA32(127, 127, 127, 0)}, // weight 128: floor(255 * 128 / 256)
        {65535, ColorRGBA32(255, 255, 255, 255)},
        {16384, ColorRGBA32(63, 63, 63, 127)}, // colour weight 64
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 color = EvaluateGradientFixed(g, c.time);
        EXPECT_EQ(color.r, c.expected.r) << c.time;
        EXPECT_EQ(color.g, c.expected.g) << c.time;
        EXPECT_EQ(color.b, c.expected.b) << c.time;
    }
    // Falling channels round towards minus infinity: 255 + floor(-255 * 128 / 256) = 127.
    EXPECT_EQ(EvaluateGradientFixed(g, 16384).a, 127);

    OptimizedGradient table;
    BuildOptimizedGradient(g, table);
    // The middle table entry exists because of an alpha key, so its colour has to be interpolated.
    // It must equal what the evaluator returns at 32768.
    EXPECT_EQ(table.colors[1], ColorRGBA32(127, 127, 127, 0).GetPacked());
}

TEST(Gradient, StoredKeyCountsAreRepairedAndBounded)
{
    struct Case { uint8_t colorKeys, alphaKeys, expectedColor, expectedAlpha; };
    // Counts below 2 rise to 2, counts above 8 drop to 8, and 3 and 8 pass through unchanged.
    const Case cases[] = {{0, 1, 2, 2}, {1, 0, 2, 2}, {3, 8, 3, 8}, {200, 255, 8, 8}};
    for (const Case& c : cases)
    {
        GradientNEW g;
        // Slots 0 and 1 differ, and the first colour time is an odd 7, so that the repair leaves
        // visible traces: slot 0 copied over slot 1, and the times reset to the two ends.
        g.m_Keys[0] = ColorRGBA32(10, 20, 30, 40);
        g.m_Keys[1] = ColorRGBA32(90, 90, 90, 90);
        g.m_ColorTimes[0] = 7;
        g.m_NumColorKeys = c.colorKeys;
        g.m_NumAlphaKeys = c.alphaKeys;

        // Baking never reads past the eight key slots, even before repair.
        OptimizedGradient table;
        BuildOptimizedGradient(g, table);
        // Eight colour times and eight alpha times give at most 16 distinct entries.
        EXPECT_LE(table.count, 16u);

        std::vector<uint8_t> bytes;
        ByteStreamTransfer<false, false> writer(bytes);
        g.Transfer(writer);
        GradientNEW read;
        ByteStreamTransfer<true, false> reader(bytes);
        read.Transfer(reader);
        EXPECT_EQ(read.m_NumColorKeys, c.expectedColor);
        EXPECT_EQ(read.m_NumAlphaKeys, c.expectedAlpha);
        // A lone key is stretched over the whole range. Colour and alpha are repaired separately,
        // each copying only its own channels from slot 0.
        if (c.colorKeys < 2)
        {
            EXPECT_EQ(read.m_Keys[1].r, 10);
            EXPECT_EQ(read.m_Keys[1].b, 30);
            EXPECT_EQ(read.m_ColorTimes[0], 0);
            EXPECT_EQ(read.m_ColorTimes[1], 65535);
        }
        if (c.alphaKeys < 2)
        {
            EXPECT_EQ(read.m_Keys[1].a, 40);
        }
    }
}

namespace
{
// Returns the gradient read back and reports the stored size. Colour channels are single bytes, so
// swapping must leave their order alone, while the 16-bit times do get reversed.
template <bool kSwap>
GradientNEW RoundTrip(GradientNEW& g, size_t& size)
{
    std::vector<uint8_t> bytes;
    ByteStreamTransfer<false, kSwap> writer(bytes);
    g.Transfer(writer);
    size = bytes.size();
    // Keys are stored red, green, blue, alpha whatever the byte order.
    EXPECT_EQ(bytes[0], g.m_Keys[0].r);
    EXPECT_EQ(bytes[3], g.m_Keys[0].a);
    GradientNEW read;
    ByteStreamTransfer<true, kSwap> reader(bytes);
    read.Transfer(reader);
    EXPECT_TRUE(reader.AtEnd());
    return read;
}
}

TEST(Gradient, SerializedFormInBothByteOrders)
{
    GradientNEW g = MakeGradient({{0, ColorRGBA32(1, 2, 3, 0)}, {1000, ColorRGBA32(4, 5, 6, 0)}, {65535, kWhite}},
                                 {{0, 7}, {65535, 8}});
    size_t nativeSize = 0, swappedSize = 0;
    GradientNEW native = RoundTrip<false>(g, nativeSize);
    GradientNEW swapped = RoundTrip<true>(g, swappedSize);
    // Eight 4-byte keys, two sets of eight 2-byte times and two count bytes make 32 + 32 + 2 = 66.
    // Unused slots are stored too.
    EXPECT_EQ(nativeSize, 68u); // 66 bytes padded to 4
    EXPECT_EQ(swappedSize, 68u);
    for (const GradientNEW* read : {&native, &swapped})
    {
        // Compares whole arrays, so the slots beyond the key counts must survive as well.
        EXPECT_EQ(0, std::memcmp(read->m_Keys, g.m_Keys, sizeof(g.m_Keys)));
        EXPECT_EQ(0, std::memcmp(read->m_ColorTimes, g.m_ColorTimes, sizeof(g.m_ColorTimes)));
        EXPECT_EQ(read->m_NumColorKeys, 3);
        EXPECT_EQ(read->m_NumAlphaKeys, 2);
    }
}
