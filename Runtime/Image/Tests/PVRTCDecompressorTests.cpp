// PVRTC decoding on hand-built block words: colour interpolation across
// blocks with wrapping at the edges, punch-through, the 2 bpp interpolated
// modulation modes, and refused formats and sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Image/PVRTCDecompressor.h"
#include "Runtime/Image/TextureFormat.h"

namespace
{
// Colour A (its bit 0 is the modulation-mode flag) and colour B.
uint64_t BlockWord(uint32_t modulation, uint16_t colorA, uint16_t colorB)
{
    return uint64_t(modulation) | uint64_t(uint32_t(colorA) | uint32_t(colorB) << 16) << 32;
}

std::vector<uint8_t> Bytes(const std::vector<uint64_t>& words)
{
    std::vector<uint8_t> bytes(words.size() * 8);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

constexpr uint16_t kOpaqueWhiteA = 0xFFFE;
constexpr uint16_t kOpaqueWhiteB = 0xFFFF;
constexpr uint16_t kOpaqueBlack = 0x8000;

const uint8_t* Pixel(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    return &rgba[size_t(y * width + x) * 4];
}
} // namespace

TEST(PVRTCDecompressor, ColoursBlendAcrossBlocksAndWrapAtTheEdges)
{
    // 2 x 2 blocks; only block (0, 0), word 0, is white.
    const std::vector<uint8_t> source = Bytes({BlockWord(0, kOpaqueWhiteA, kOpaqueWhiteB),
                                               BlockWord(0, kOpaqueBlack, kOpaqueBlack),
                                               BlockWord(0, kOpaqueBlack, kOpaqueBlack),
                                               BlockWord(0, kOpaqueBlack, kOpaqueBlack)});
    std::vector<uint8_t> rgba(8 * 8 * 4, 0);
    ASSERT_TRUE(DecompressPVRTC(kTexFormatPVRTC_RGB_4BPP, 8, 8, source.data(), 8, rgba.data()));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(rgba[i * 4 + 3], 255) << "pixel " << i;
    EXPECT_EQ(Pixel(rgba, 8, 2, 2)[0], 255); // the centre of the white block
    EXPECT_EQ(Pixel(rgba, 8, 0, 0)[0], 63);  // a quarter of it, wrapped from the far side
    EXPECT_EQ(Pixel(rgba, 8, 7, 7)[0], 15);
    EXPECT_EQ(Pixel(rgba, 8, 5, 5)[1], 15);
    EXPECT_EQ(Pixel(rgba, 8, 4, 2)[2], 127); // halfway to the black block on its right
    EXPECT_EQ(Pixel(rgba, 8, 6, 2)[2], 0);
}

TEST(PVRTCDecompressor, PunchThroughIsTransparent)
{
    const uint64_t word = BlockWord(0xAAAAAAAA, kOpaqueWhiteA | 1, kOpaqueWhiteB);
    const std::vector<uint8_t> source = Bytes({word, word, word, word});
    std::vector<uint8_t> rgba(8 * 8 * 4, 0xEE);
    ASSERT_TRUE(DecompressPVRTC(kTexFormatPVRTC_RGBA_4BPP, 8, 8, source.data(), 8, rgba.data()));
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(rgba[i * 4 + 3], 0) << "pixel " << i;
        EXPECT_EQ(rgba[i * 4], 255) << "pixel " << i;
    }
}

TEST(PVRTCDecompressor, TwoBppInterpolatedModes)
{
    // Stored pixels: rows 0 and 2 weight 8 (white), rows 1 and 3 weight 0.
    // Bit 0 set: one-axis interpolation; bit 20 picks vertical.
    struct Case
    {
        uint32_t modulation;
        uint8_t atRow1; // unstored pixel between white rows, black neighbours beside it
        uint8_t atRow2; // unstored pixel between black rows, white neighbours beside it
    };
    for (const Case& c : {Case{0x00FF00FF, 255, 0}, Case{0x00EF00FF, 0, 255}})
    {
        const uint64_t word = BlockWord(c.modulation, kOpaqueBlack | 1, kOpaqueWhiteB);
        const std::vector<uint8_t> source = Bytes({word, word, word, word});
        std::vector<uint8_t> rgba(16 * 8 * 4, 0);
        ASSERT_TRUE(DecompressPVRTC(kTexFormatPVRTC_RGB_2BPP, 16, 8, source.data(), 16, rgba.data()));
        EXPECT_EQ(Pixel(rgba, 16, 0, 1)[0], c.atRow1) << std::hex << c.modulation;
        EXPECT_EQ(Pixel(rgba, 16, 1, 2)[0], c.atRow2) << std::hex << c.modulation;
        EXPECT_EQ(Pixel(rgba, 16, 0, 0)[0], 255) << std::hex << c.modulation;
    }
}

TEST(PVRTCDecompressor, RefusesOtherFormatsAndSizes)
{
    const std::vector<uint8_t> source(256, 0x5A);
    std::vector<uint8_t> rgba(16 * 16 * 4, 0xEE);
    EXPECT_FALSE(DecompressPVRTC(28, 8, 8, source.data(), 8, rgba.data()));
    EXPECT_FALSE(DecompressPVRTC(kTexFormatDXT1, 8, 8, source.data(), 8, rgba.data()));
    EXPECT_FALSE(DecompressPVRTC(kTexFormatPVRTC_RGB_4BPP, 12, 8, source.data(), 12, rgba.data()));
    EXPECT_FALSE(DecompressPVRTC(kTexFormatPVRTC_RGB_4BPP, 0, 8, source.data(), 8, rgba.data()));
    EXPECT_EQ(rgba, std::vector<uint8_t>(16 * 16 * 4, 0xEE));
}
