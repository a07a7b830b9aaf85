// Layout conversion: widening and truncation of channels, the luminance
// weights, the hub for pairs without a direct converter, half rounding,
// float round trips, clearing and flipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Image/Tests/BlitterTestImage.h"
#include "Runtime/Image/PixelConversion.h"

namespace
{

// Converts a single pixel and returns its raw bytes. The output is sized from the target layout
// and prefilled with 0xAB, so a byte the converter skips shows up as a mismatch. The check is an
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
std::vector<uint8_t> ConvertOnePixel(int from, int to, std::vector<uint8_t> pixel)
{
    std::vector<uint8_t> out(GetPixelLayoutDesc(to).BytesPerPixel(), 0xAB);
    EXPECT_TRUE(ConvertIntegerPixels(View(out, 1, 1, to), View(pixel, 1, 1, from)));
    return out;
}

// Pixels are given as bytes in memory order, so a 16-bit pixel appears low byte first: {0x42,
// 0xF8} is 0xF842.
struct ConversionCase
{
    int from, to;
    std::vector<uint8_t> in, out;
};
} // namespace

TEST(PixelConversion, IntegerConversions)
{
    // Full channels widen to 255, while {0x21, 0x08} is 0x0821, a 1 in each channel, and gives 8,
    // 4, 8. A source without alpha becomes opaque, and A8 has black as its colour, which is why A8
    // to L8 loses the 200 and yields 0. White turns into luminance 254, not 255.
    const ConversionCase cases[] = {
        // B8G8R8A8 bytes are b, g, r, a.
        {kLayoutB8G8R8A8, kLayoutL8, {255, 255, 255, 255}, {254}},
        {kLayoutR5G6B5, kLayoutB8G8R8A8, {0xFF, 0xFF}, {255, 255, 255, 255}},
        {kLayoutR5G6B5, kLayoutB8G8R8A8, {0x21, 0x08}, {8, 4, 8, 255}},
        {kLayoutA4R4G4B4, kLayoutB8G8R8A8, {0xC4, 0xF8}, {0x44, 0xCC, 0x88, 0xFF}},
        {kLayoutA8, kLayoutB8G8R8A8, {77}, {0, 0, 0, 77}},
        {kLayoutB8G8R8A8, kLayoutA8, {1, 2, 3, 99}, {99}},
        {kLayoutL8, kLayoutR5G6B5, {0xFF}, {0xFF, 0xFF}},
        // Truncation to narrower channels: r 0x8F -> 0x8, alpha from none -> 0xF.
        {kLayoutR8G8B8, kLayoutA4R4G4B4, {0x8F, 0x4F, 0x2F}, {0x42, 0xF8}},
        // No direct converter either way: through the hub.
        {kLayoutA8, kLayoutL8, {200}, {0}},
        {kLayoutA8B8G8R8, kLayoutR4G4B4A4, {0x10, 0x20, 0x30, 0x40}, {0x21, 0x43}},
    };
    for (const ConversionCase& c : cases)
        EXPECT_EQ(ConvertOnePixel(c.from, c.to, c.in), c.out) << c.from << " -> " << c.to;
}

TEST(PixelConversion, HubConverterServesLongRowsAfterShortOnes)
{
    // One converter serves all three widths on purpose: any intermediate row it keeps from the run
    // of width 1 must grow before the run of width 33.
    RowConverter converter;
    ASSERT_TRUE(GetRowConverter(kLayoutR8G8B8, kLayoutA4R4G4B4, converter));
    for (int64_t width : {1, 7, 33})
    {
        std::vector<uint8_t> source(size_t(width) * 3, 0xFF);
        std::vector<uint16_t> out(size_t(width), 0);
        converter.Run({out.data(), source.data(), nullptr, width, 0, 0, 0, width});
        EXPECT_EQ(out, std::vector<uint16_t>(size_t(width), 0xFFFF));
    }
}

TEST(PixelConversion, LayoutsWithoutConvertersAreRefused)
{
    RowConverter converter;
    // Each layout is tried as source and as destination, since a converter could exist in one
    // direction only.
    for (int layout : {kLayoutR3G3B2, kLayoutR8G8, kLayoutG8R8, kLayoutA1R5G5B5})
    {
        EXPECT_FALSE(GetRowConverter(layout, kLayoutB8G8R8A8, converter)) << layout;
        EXPECT_FALSE(GetRowConverter(kLayoutB8G8R8A8, layout, converter)) << layout;
    }
    std::vector<uint8_t> source(4, 1), out(4, 0xAB);
    EXPECT_FALSE(ConvertIntegerPixels(View(out, 2, 1, kLayoutG8R8), View(source, 1, 1, kLayoutB8G8R8A8)));
    // Besides returning false, a refused conversion must not have written anything.
    EXPECT_EQ(out, std::vector<uint8_t>(4, 0xAB));
}

TEST(PixelConversion, HalfRounding)
{
    // 65504 is the largest finite half; 65520 lies midway to 65536 and rounds up to infinity, as
    // does anything larger. 5.9604645e-8 is 2^-24, the smallest subnormal, and 1e-8 is under half
    // of it, so it becomes 0. Negative zero loses its sign here.
    const struct
    {
        float value;
        uint16_t half;
    } cases[] = {
        {65504.0f, 0x7BFF}, {65520.0f, 0x7C00}, {1.0f, 0x3C00}, {-0.0f, 0x0000}, {0.5f, 0x3800},
        {-2.0f, 0xC000},    {1e-8f, 0x0000},    {5.9604645e-8f, 0x0001},        {1e6f, 0x7C00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToHalfRounded(c.value), c.half) << c.value;
    // Exact comparison works because a float can represent every finite half.
    EXPECT_EQ(HalfToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(HalfToFloat(0x0001), 5.9604645e-8f);
}

TEST(PixelConversion, FloatConversions)
{
    std::vector<float> rf = {0.5f};
    std::vector<float> rgbaf(4, 0.0f);
    ConvertFloatToFloatPixels(View(rgbaf, 1, 1, kLayoutRGBAF), View(rf, 1, 1, kLayoutRF));
    // Channels the source lacks are filled with 1, green and blue included, not with 0.
    EXPECT_EQ(rgbaf, (std::vector<float>{0.5f, 1.0f, 1.0f, 1.0f}));

    std::vector<float> source = {0.1f, 0.2f, 0.3f, 0.4f};
    std::vector<float> argbf(4, 0.0f);
    ConvertFloatToFloatPixels(View(argbf, 1, 1, kLayoutARGBF), View(source, 1, 1, kLayoutRGBAF));
    // Alpha moves to the front and the three colours shift up by one.
    EXPECT_EQ(argbf, (std::vector<float>{0.4f, 0.1f, 0.2f, 0.3f}));

    std::vector<uint8_t> rgba8 = {10, 20, 30, 40}, back(4, 0);
    ASSERT_TRUE(ConvertToFloatPixels(View(rgbaf, 1, 1, kLayoutRGBAF), View(rgba8, 1, 1, kLayoutR8G8B8A8)));
    // Bytes map to 0..1 by dividing by 255, and the way back must restore each byte exactly.
    EXPECT_FLOAT_EQ(rgbaf[0], 10.0f / 255.0f);
    ASSERT_TRUE(ConvertFromFloatPixels(View(back, 1, 1, kLayoutR8G8B8A8), View(rgbaf, 1, 1, kLayoutRGBAF)));
    EXPECT_EQ(back, rgba8);

    // NaN and out-of-range values saturate; NaN becomes 0.
    std::vector<float> odd = {std::nanf(""), 2.0f, -1.0f, 0.5f};
    ASSERT_TRUE(ConvertFromFloatPixels(View(back, 1, 1, kLayoutR8G8B8A8), View(odd, 1, 1, kLayoutRGBAF)));
    // 0.5 * 255 = 127.5 rounds up to 128, so float to byte rounds where the narrowing of integer
    // channels truncates.
    EXPECT_EQ(back, (std::vector<uint8_t>{0, 255, 0, 128}));

    std::vector<uint16_t> halves(4, 0);
    ASSERT_TRUE(ConvertToFloatPixels(View(halves, 1, 1, kLayoutRGBAH), View(rgba8, 1, 1, kLayoutR8G8B8A8)));
    // The nibbles are the top bits of the 8-bit values: 10 >> 4 = 0 and 30 >> 4 = 1. Rounding
    // straight to 15 steps would give 1 and 2 instead.
    ASSERT_TRUE(ConvertFromFloatPixels(View(back, 1, 1, kLayoutR4G4B4A4), View(halves, 1, 1, kLayoutRGBAH)));
    // 10, 20, 30, 40 -> nibbles 0, 1, 1, 2 as r << 12 | g << 8 | b << 4 | a.
    EXPECT_EQ(back[0] | back[1] << 8, 0x0112);
}

TEST(PixelConversion, ClearPixels)
{
    std::vector<uint16_t> rgb565(6, 0x1234);
    // The last argument selects what is written: 1 the colour, 2 the alpha, 3 both. Selecting a
    // part the layout lacks changes nothing, as with alpha on R5G6B5 or colour on A8 below.
    ClearPixels(View(rgb565, 3, 2, kLayoutR5G6B5), ColorRGBA32(255, 0, 0, 0), 1);
    EXPECT_EQ(rgb565, std::vector<uint16_t>(6, 0xF800));
    ClearPixels(View(rgb565, 3, 2, kLayoutR5G6B5), ColorRGBA32(0, 255, 0, 0), 2);
    EXPECT_EQ(rgb565, std::vector<uint16_t>(6, 0xF800));

    std::vector<uint8_t> a8(4, 7);
    ClearPixels(View(a8, 4, 1, kLayoutA8), ColorRGBA32(255, 255, 255, 128), 1);
    EXPECT_EQ(a8, std::vector<uint8_t>(4, 7));
    ClearPixels(View(a8, 4, 1, kLayoutA8), ColorRGBA32(0, 0, 0, 128), 2);
    EXPECT_EQ(a8, std::vector<uint8_t>(4, 128));

    // Three-byte pixels; the row's spare byte past the width is untouched.
    std::vector<uint8_t> bgr(7, 0);
    BlitterImage image = View(bgr, 2, 1, kLayoutB8G8R8);
    // Two pixels fill 6 bytes, so the loop has to stop at the width rather than at the row length.
    image.rowBytes = 7;
    ClearPixels(image, ColorRGBA32(1, 2, 3, 4), 3);
    EXPECT_EQ(bgr, (std::vector<uint8_t>{3, 2, 1, 3, 2, 1, 0}));

    ConsoleCapture capture;
    std::vector<float> f(4, 0.25f);
    ClearPixels(View(f, 1, 1, kLayoutRGBAF), ColorRGBA32(1, 2, 3, 4), 3);
    EXPECT_NE(capture.Text().find("Clearing float images not supported in player"), std::string::npos);
    // Float layouts are refused with a message, and the pixels stay as they were.
    EXPECT_EQ(f, std::vector<float>(4, 0.25f));
}

TEST(PixelConversion, FlipPixelsY)
{
    // With an odd number of rows the middle one stays in place.
    std::vector<uint8_t> rows = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    FlipPixelsY(View(rows, 1, 3, kLayoutR8G8B8));
    EXPECT_EQ(rows, (std::vector<uint8_t>{3, 3, 3, 2, 2, 2, 1, 1, 1}));
    std::vector<uint16_t> halves = {1, 2, 3, 4};
    FlipPixelsY(View(halves, 1, 2, kLayoutRGH));
    // Whole rows swap, and the two halves inside a pixel keep their order; reversing single
    // elements would give 4, 3, 2, 1.
    EXPECT_EQ(halves, (std::vector<uint16_t>{3, 4, 1, 2}));
}
