// Format tables and level sizes: block-compressed minimums, the pixel-count
// rule of the ETC family, mip chains, and values outside the table.
#include <gtest/gtest.h>

#include "Runtime/Image/TextureFormat.h"

namespace
{
struct SizeCase
{
    int width, height, format;
    int64_t bytes;
};

// Block formats round up to whole blocks: 5 x 5 DXT1 is 2 x 2 blocks of 8 bytes. ETC1 counts
// pixels instead, so 6 x 6 is 144 bits or 18 bytes, not 32. A 1 x 1 PVRTC image is sized as 16 x 8
// or 8 x 8. Value 25 is a gap inside the table; the last three rows lie outside it.
const SizeCase kSizeCases[] = {
    {1, 1, kTexFormatDXT1, 8},
    {1, 1, kTexFormatDXT5, 16},
    {5, 5, kTexFormatDXT1, 32},
    {1, 1, kTexFormatPVRTC_RGB_2BPP, 32},
    {1, 1, kTexFormatPVRTC_RGBA_4BPP, 32},
    {16, 16, kTexFormatASTC_RGB_6x6, 144},
    {16, 16, kTexFormatASTC_RGBA_12x12, 64},
    {6, 6, kTexFormatETC1_RGB, 18},
    {4, 4, kTexFormatETC2_RGBA8, 16},
    {3, 2, kTexFormatRGB24, 18},
    {2, 2, kTexFormatTwoByteVideo, 8},
    {4, 4, kTexFormatUnsized22, 0},
    {4, 4, kTexFormatUnsized60, 0},
    {4, 4, kTexFormatUnsized61, 0},
    {4, 4, 25, 0},
    {4, 4, -1, 0},
    {4, 4, 62, 0},
    {4, 4, 1 << 30, 0},
};
} // namespace

TEST(TextureFormat, OneLevelSizes)
{
    for (const SizeCase& c : kSizeCases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << " x " << c.height << " format " << c.format;
}

TEST(TextureFormat, SizesDoNotWrapAt32Bits)
{
    // 2^14 * 2^14 * 16 is 2^32, which 32-bit arithmetic would turn into 0.
    EXPECT_EQ(CalculateImageSize(16384, 16384, kTexFormatRGBAFloat), int64_t(4) << 30);
    EXPECT_EQ(GetRowBytesFromWidthAndFormat(int64_t(1) << 30, kTexFormatRGBAFloat), int64_t(16) << 30);
}

TEST(TextureFormat, MipChains)
{
    // Nine levels from 256 down to 1 hold 87381 pixels of 4 bytes.
    EXPECT_EQ(CalculateImageSizeWithMips(256, 256, kTexFormatARGB32), 349524);
    EXPECT_EQ(CalculateImageMipMapSize(256, 256, kTexFormatARGB32, 0), 0);
    EXPECT_EQ(CalculateImageMipMapSize(0, 256, kTexFormatARGB32, 3), 0);
    EXPECT_EQ(CalculateMipMapCount(1000, 10, 1), 10);
    EXPECT_EQ(CalculateMipMapCount(1, 1, 1), 1);
    // Depth counts too: 64 halves six times, although width and height reach 1 after two.
    EXPECT_EQ(CalculateMipMapCount(4, 4, 64), 7);
    // The last of 1000 x 10's ten levels is 1 x 1: one byte of Alpha8.
    EXPECT_EQ(CalculateImageMipMapSize(1000, 10, kTexFormatAlpha8, 10) -
                  CalculateImageMipMapSize(1000, 10, kTexFormatAlpha8, 9),
              1);
    // 1024 to 256 needs two halvings and 512 to 256 one; the larger wins. 100 rounds up to 128, so
    // the next line skips none.
    EXPECT_EQ(ComputeMipSkipForSize(1024, 512, 256, 256), 2);
    EXPECT_EQ(ComputeMipSkipForSize(100, 100, 128, 128), 0);
}

TEST(TextureFormat, PredicatesFollowTheTable)
{
    int valid = 0, compressed = 0, alpha = 0, floats = 0;
    for (int f = 0; f < kTexFormatTableCount; ++f)
    {
        valid += IsValidTextureFormat(f);
        compressed += IsCompressedTextureFormat(f);
        alpha += HasAlphaTextureFormat(f);
        floats += IsFloatTextureFormat(f);
    }
    // Values 1-22, 30-36, 41-59 and 60-61; RGBFloat (23) has a row but is not valid.
    EXPECT_EQ(valid, 22 + 7 + 19 + 2);
    EXPECT_EQ(compressed, 3 + 7 + 7 + 12);
    EXPECT_EQ(alpha, 23);
    // The 32-bit float formats only, including the invalid RGBFloat; the half formats do not carry
    // the flag.
    EXPECT_EQ(floats, 5);
    EXPECT_FALSE(IsValidTextureFormat(kTexFormatRGBFloat));
    EXPECT_EQ(GetTextureBlockSize(kTexFormatETC2_RGBA8), 4);
    // PVRTC is compressed yet reports block size 1; its size constraint shows in the granularity
    // instead.
    EXPECT_EQ(GetTextureBlockSize(kTexFormatPVRTC_RGB_4BPP), 1);
    EXPECT_EQ(GetTextureSizeGranularity(kTexFormatPVRTC_RGB_2BPP), 16);
    EXPECT_EQ(GetTextureSizeGranularity(kTexFormatPVRTC_RGBA_4BPP), 8);
    EXPECT_EQ(GetTextureSizeGranularity(kTexFormatASTC_RGB_4x4), 1);
    EXPECT_EQ(GetExtraPixelBytes(kTexFormatDXT5), 0);
    EXPECT_EQ(GetExtraPixelBytes(kTexFormatRGBAHalf), 8);
    EXPECT_EQ(GetBytesPerPixel(kTexFormatABGR32), 4);
    // 999 and 1001 surround kTexFormatABGR32, so its exception must match that one value. The
    // block size falls back to 1, which can still be divided by.
    for (int outside : {-7, 62, 999, 1001})
    {
        EXPECT_EQ(GetBytesPerPixel(outside), 0);
        EXPECT_FALSE(IsValidTextureFormat(outside));
        EXPECT_EQ(GetTextureBlockSize(outside), 1);
    }
}
