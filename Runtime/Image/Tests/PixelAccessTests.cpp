// Pixel access: quantisation when packing, unpacking per format, clamped
// and repeated coordinates, bilinear sampling, rectangle checks and their
// messages, and compressed reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Image/PixelAccess.h"

TEST(PixelAccess, PackQuantisesAndKeepsFloats)
{
    // Red lies above the 0 to 1 range and blue below it, to show which formats clamp.
    const ColorRGBAf color(1.2f, 0.5f, -0.1f, 1.0f);
    uint8_t rgba[4] = {};
    PackPixel(rgba, color, kTexFormatRGBA32);
    // 0.5 x 255 is 127.5 and becomes 128, so packing rounds and doesn't truncate.
    EXPECT_EQ(std::vector<uint8_t>(rgba, rgba + 4), (std::vector<uint8_t>{255, 128, 0, 255}));
    uint16_t rgb565 = 0;
    PackPixel(&rgb565, color, kTexFormatRGB565);
    // Green has 6 bits: 0.5 x 63 is 31.5, rounded to 32. Red clamps to 31 and blue to 0.
    EXPECT_EQ(rgb565, 31 << 11 | 32 << 5);
    float r = 0;
    PackPixel(&r, color, kTexFormatRFloat);
    // Float formats store the value as it is, beyond 1 included.
    EXPECT_EQ(r, 1.2f);
    float argb[4] = {};
    PackPixel(argb, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), kTexFormatARGBFloat);
    EXPECT_EQ(UnpackPixel(argb, kTexFormatARGBFloat), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    uint8_t abgr[4] = {};
    PackPixel32(abgr, ColorRGBA32(1, 2, 3, 4), kTexFormatABGR32);
    EXPECT_EQ(std::vector<uint8_t>(abgr, abgr + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
}

TEST(PixelAccess, Unpack)
{
    // 0xF800 has all five red bits set. In 0x8F00 the top four bits are alpha, 8 x 17 = 136, and
    // the next four are red, 15 x 17 = 255.
    const uint16_t red565 = 0xF800, argb4444 = 0x8F00;
    EXPECT_EQ(UnpackPixel32(&red565, kTexFormatRGB565), ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(UnpackPixel32(&argb4444, kTexFormatARGB4444), ColorRGBA32(255, 0, 0, 136));
    const uint8_t argb32[4] = {9, 1, 2, 3};
    EXPECT_EQ(UnpackPixel32(argb32, kTexFormatARGB32), ColorRGBA32(1, 2, 3, 9));
    // Exponent bits 14 against a bias of 15, with no mantissa, give 0.5. Channels the format lacks
    // read as 1, green and blue as well as alpha.
    const uint16_t half = 0x3800;
    EXPECT_EQ(UnpackPixel(&half, kTexFormatRHalf), ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f));
    const float floats[4] = {2.0f, -1.0f, 0.5f, 1.0f};
    // Reading floats into bytes clamps 2.0 and -1.0 to the ends of the range and rounds 0.5 to
    // 128.
    EXPECT_EQ(UnpackPixel32(floats, kTexFormatRGBAFloat), ColorRGBA32(255, 0, 128, 255));

    ConsoleCapture capture;
    UnpackPixel32(argb32, kTexFormatDXT1);
    EXPECT_NE(capture.Text().find(kPixelReadFormatMessage), std::string::npos);
}

TEST(PixelAccess, SetPixelRepeatsOrClamps)
{
    std::vector<uint8_t> pixels(8 * 4, 0);
    const ImageRef image(8, 4, 8, kTexFormatAlpha8, pixels.data());
    // Repeating, x = -1 becomes 7 and y = 5 becomes 1 in this 8 x 4 image.
    SetImagePixel(image, -1, 5, false, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(pixels[1 * 8 + 7], 255);
    // Clamping the same coordinates gives x = 0 and y = 3.
    SetImagePixel(image, -1, 5, true, ColorRGBAf(0, 0, 0, 0.5f));
    EXPECT_EQ(pixels[3 * 8 + 0], 128);
    // A negative exact multiple of the width must wrap to 0. A wrap that simply added 8 to the
    // remainder would give 8, one past the row.
    SetImagePixel(image, -16, 2, false, ColorRGBAf(0, 0, 0, 0.2f));
    EXPECT_EQ(pixels[2 * 8 + 0], 51);
}

TEST(PixelAccess, BilinearSampling)
{
    const uint8_t row[4] = {0, 100, 200, 40};
    // Coordinate 0 falls exactly on texel 0, with no half-texel shift that would blend in a
    // neighbour.
    EXPECT_EQ(GetImagePixelBilinear(row, 4, 1, kTexFormatAlpha8, false, 0.0f, 0.0f).a, 0.0f);
    // u = 1 lands on texel 4, which wraps to texel 0 with weight 1.
    EXPECT_EQ(GetImagePixelBilinear(row, 4, 1, kTexFormatAlpha8, false, 1.0f, 0.0f).a, 0.0f);
    // 0.375 x 4 is 1.5, halfway between texel 1 (100) and texel 2 (200).
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(row, 4, 1, kTexFormatAlpha8, false, 0.375f, 0.0f).a, 150.0f / 255.0f);
    // A NaN coordinate has to give a defined result, here 0, and not an arbitrary texel index.
    EXPECT_EQ(GetImagePixelBilinear(row, 4, 1, kTexFormatAlpha8, false, std::nanf(""), 0.0f).a, 0.0f);
    EXPECT_EQ(ToColorRGBA32(ColorRGBAf(std::nanf(""), 2.0f, -1.0f, 0.5f)), ColorRGBA32(0, 255, 0, 128));
    // Clamped, the right neighbour of the last texel is itself.
    EXPECT_FLOAT_EQ(GetImagePixelBilinear(row, 4, 1, kTexFormatAlpha8, true, 0.875f, 0.0f).a, 40.0f / 255.0f);
}

TEST(PixelAccess, BlockWriteChecksInOrder)
{
    ConsoleCapture capture;
    std::vector<uint8_t> pixels(8 * 8 * 4, 0);
    std::vector<ColorRGBAf> colors(9, ColorRGBAf(1, 0, 0, 1));
    struct Case
    {
        // count is the number of colours the caller claims. The array has 9 in every case, so a
        // count of 8 tests the check without a short buffer.
        int format, x, y, w, h, count;
        const char* message;
    };
    const Case cases[] = {
        {kTexFormatDXT1, 0, 0, 1, 1, 9, kPixelWriteFormatMessage},
        {kTexFormatRGBA32, 0, 0, 0, 3, 9, "Width and height must be positive"},
        {kTexFormatRGBA32, 0, 0, 3, 3, 8, "Array size must be at least width*height"},
        {kTexFormatRGBA32, 6, 0, 3, 3, 9, "Texture rectangle is out of bounds"},
        {kTexFormatBGRA32, 0, 0, 3, 3, 9, kPixelWriteFormatMessage},
    };
    for (const Case& c : cases)
    {
        // Without this, a message left from an earlier case could satisfy the search below.
        capture.Clear();
        EXPECT_FALSE(SetImagePixelBlock(pixels.data(), 8, 8, c.format, c.x, c.y, c.w, c.h, c.count, colors.data()));
        EXPECT_NE(capture.Text().find(c.message), std::string::npos) << c.message;
    }
    // A refused write must leave the whole buffer alone, so this is checked once after all the
    // refusals.
    EXPECT_EQ(pixels, std::vector<uint8_t>(8 * 8 * 4, 0));
    // 5 + 3 equals the image size, so the rectangle touches the edges and is still accepted. Its
    // last pixel is (7, 7).
    EXPECT_TRUE(SetImagePixelBlock(pixels.data(), 8, 8, kTexFormatRGBA32, 5, 5, 3, 3, 9, colors.data()));
    EXPECT_EQ(pixels[(7 * 8 + 7) * 4], 255);
}

TEST(PixelAccess, BlockReadReportsTheLastBoundsCase)
{
    ConsoleCapture capture;
    std::vector<uint8_t> pixels(8 * 8 * 4, 7);
    ColorRGBAf out[4];
    // Two bounds are broken, x = -1 and 7 + 2 > 8, but only the later one may appear in the
    // message.
    EXPECT_FALSE(GetImagePixelBlock(pixels.data(), 8, 8, kTexFormatRGBA32, -1, 7, 2, 2, out));
    EXPECT_NE(capture.Text().find("Texture rectangle is out of bounds (7 + 2 > 8)"), std::string::npos);
    EXPECT_EQ(capture.Text().find("(-1 < 0)"), std::string::npos);
    ColorRGBA32 out32[4];
    EXPECT_TRUE(GetImagePixelBlock32(pixels.data(), 8, 8, kTexFormatRGBA32, 6, 6, 2, 2, out32));
    EXPECT_EQ(out32[3], ColorRGBA32(7, 7, 7, 7));
    capture.Clear();
    // The rectangle is in bounds, so the refusal comes from the format alone.
    EXPECT_FALSE(GetImagePixelBlock(pixels.data(), 8, 8, kTexFormatRGBA4444, 0, 0, 2, 2, out));
    EXPECT_NE(capture.Text().find(kPixelReadFormatMessage), std::string::npos);
}

TEST(PixelAccess, CompressedReads)
{
    // A PVRTC image whose four blocks are all opaque white.
    const uint64_t white = uint64_t(0xFFFFFFFEu) << 32;
    // 8 x 8 pixels at 4 bits each are four 4 x 4 blocks, one 64-bit word per block.
    std::vector<uint64_t> pvrtc(4, white);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(pvrtc.data());
    // Both coordinates lie outside the image and repeat, to x = 1 and y = 5.
    EXPECT_EQ(GetImagePixel(data, 8, 8, kTexFormatPVRTC_RGB_4BPP, false, 9, -3), ColorRGBAf(1, 1, 1, 1));
    ColorRGBA32 block[4];
    EXPECT_TRUE(GetImagePixelBlock32(data, 8, 8, kTexFormatPVRTC_RGB_4BPP, 6, 6, 2, 2, block));
    EXPECT_EQ(block[3], ColorRGBA32(255, 255, 255, 255));

    // A tall PVRTC image: a pixel is read from its own row, not its row
    // modulo the width. Only block (0, 2), word 4, is white.
    std::vector<uint64_t> tall(8, uint64_t(0x80008000u) << 32);
    // The block covers rows 8 to 11 and pixel (2, 10) is its centre, where no neighbour blends in.
    // Row 10 modulo the width would be row 2, which is black.
    tall[4] = white;
    const uint8_t* tallData = reinterpret_cast<const uint8_t*>(tall.data());
    EXPECT_EQ(GetImagePixel(tallData, 8, 16, kTexFormatPVRTC_RGB_4BPP, true, 2, 10), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(GetImagePixel(tallData, 8, 16, kTexFormatPVRTC_RGB_4BPP, true, 2, 2), ColorRGBAf(0, 0, 0, 1));

    // Other compressed formats read as zeros and say so.
    ConsoleCapture capture;
    std::vector<uint8_t> dxt(8 * 4, 0xFF);
    // The nines show that the refused read really writes zeros and doesn't just leave the output
    // alone.
    ColorRGBAf colors[4] = {ColorRGBAf(9, 9, 9, 9), ColorRGBAf(9, 9, 9, 9), ColorRGBAf(9, 9, 9, 9),
                            ColorRGBAf(9, 9, 9, 9)};
    EXPECT_FALSE(GetImagePixelBlock(dxt.data(), 8, 8, kTexFormatDXT1, 3, 3, 2, 2, colors));
    for (const ColorRGBAf& c : colors)
        EXPECT_EQ(c, ColorRGBAf(0, 0, 0, 0));
    // A single read also gives zero in every channel, alpha included, unlike the opaque black of
    // the PVRTC pixel above.
    EXPECT_EQ(GetImagePixel(dxt.data(), 8, 8, kTexFormatDXT1, true, 1, 1), ColorRGBAf(0, 0, 0, 0));
    EXPECT_NE(capture.Text().find(kPixelReadFormatMessage), std::string::npos);
}
