// Images: the validity rule, storage size and reuse, sub-image views,
// the high-quality resize's working formats and refusals, mip chains and
// the block-compressed helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Image/Image.h"

namespace
{
// The allocator that owns the pointer is looked up and asked for the block's size, so the pointer
// must come from a memory manager allocation and not from the stack or the middle of a block.
size_t BlockSize(const void* block)
{
    return GetMemoryManager().GetAllocatorContainingPtr(block)->GetPtrSize(block);
}

// Writes go through GetRowPtr one row at a time and cover only the pixels, so bytes between the
// end of a row and the next row keep their values.
void Fill(const ImageRef& image, uint8_t value)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        std::memset(image.GetRowPtr(y), value, size_t(image.GetWidth()) * GetBytesPerPixel(image.GetFormat()));
}

// Reads the same bytes that Fill writes, so row padding can't fail the comparison. An image
// without rows counts as a match.
bool AllBytes(const ImageRef& image, uint8_t value)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int i = 0; i < image.GetWidth() * GetBytesPerPixel(image.GetFormat()); ++i)
            if (image.GetRowPtr(y)[i] != value)
                return false;
    return true;
}
} // namespace

TEST(Image, OnlyUncompressedFormatsHoldPixels)
{
    uint8_t pixels[64] = {};
    for (int format : {9, 10, 12, 22, 0, 24, 999})
        EXPECT_FALSE(ImageRef(2, 2, 8, format, pixels).IsValidImage()) << format;
    // The format is a good one here, so the zero width alone makes the image invalid.
    EXPECT_FALSE(ImageRef(0, 2, 8, kTexFormatRGBA32, pixels).IsValidImage());
    const ImageRef kept(2, 2, 8, kTexFormatABGR32, pixels);
    EXPECT_TRUE(kept.IsValidImage());
    // A view with a compressed format is not valid for pixel access, yet it still keeps the width
    // and row bytes it was given.
    const ImageRef empty(3, 4, 12, kTexFormatDXT1, pixels);
    EXPECT_EQ(empty.GetWidth(), 3);
    EXPECT_EQ(empty.GetRowBytes(), 12);
    EXPECT_FALSE(Image(4, 4, kTexFormatDXT5).IsValidImage());
    // A row too long for the 32-bit row bytes field is refused, not wrapped.
    EXPECT_FALSE(Image(1 << 28, 1, kTexFormatRGBAFloat).IsValidImage());
}

TEST(Image, StorageAndReuse)
{
    {
        Image image(16, 16, kTexFormatRGBA32);
        // 16 pixels of 4 bytes each: rows are stored without padding.
        EXPECT_EQ(image.GetRowBytes(), 64);
        // 16 x 64 + 16 bytes requested; the heap may round its usable size up.
        EXPECT_GE(BlockSize(image.GetImageData()), 1040u);
        EXPECT_LT(BlockSize(image.GetImageData()), 1040u + 16);
    }

    Image image(8, 8, kTexFormatRGBA32);
    uint8_t* block = image.GetImageData();
    // 16 x 4 and 8 x 8 are both 64 pixels, or 256 bytes, so the block must stay where it is even
    // though the shape changes.
    image.Reformat(16, 4, kTexFormatRGBA32, true);
    EXPECT_EQ(image.GetImageData(), block);
    image.Reformat(8, 8, kTexFormatRGBA32, false);
    // 4 x 4 needs only 64 bytes of pixels, but with false as the last argument the larger block is
    // kept.
    image.Reformat(4, 4, kTexFormatRGBA32, false);
    EXPECT_EQ(image.GetImageData(), block);
    image.Reformat(8, 8, kTexFormatRGBA32, false);
    EXPECT_NE(image.GetImageData(), nullptr);
    // Only the new row size, 4 x 4 bytes, is checked with true. The address is left open, since an
    // allocator may hand back either the same block or another.
    image.Reformat(4, 4, kTexFormatRGBA32, true);
    EXPECT_EQ(image.GetRowBytes(), 16);
    image.Reformat(4, 4, kTexFormatDXT1, false);
    EXPECT_FALSE(image.IsValidImage());
    // An image that was given a compressed format must become usable again once it gets an
    // uncompressed one.
    image.Reformat(2, 2, kTexFormatAlpha8, false);
    EXPECT_TRUE(image.IsValidImage());
}

TEST(Image, SubImageClampsTheOriginAndClipsTheFarEdges)
{
    Image image(20, 20, kTexFormatAlpha8);
    // The origin moves from -5 to 0 but the width stays 10. It isn't cut to the 5 columns that
    // would overlap the image.
    const ImageRef left = image.GetSubImage(-5, 2, 10, 3);
    EXPECT_EQ(left.GetImageData(), image.GetRowPtr(2));
    EXPECT_EQ(left.GetWidth(), 10);
    EXPECT_EQ(left.GetHeight(), 3);
    // Columns 15 to 24 are asked for and the image ends at 19, so 5 remain. Alpha8 has one byte
    // per pixel, which makes the pointer offset 15 as well.
    const ImageRef right = image.GetSubImage(15, 0, 10, 1);
    EXPECT_EQ(right.GetImageData(), image.GetRowPtr(0) + 15);
    EXPECT_EQ(right.GetWidth(), 5);
    // An origin beyond the right edge leaves no pixels, which gives an invalid view and not a
    // clamped one.
    EXPECT_FALSE(image.GetSubImage(25, 0, 3, 3).IsValidImage());
    EXPECT_FALSE(ImageRef().GetSubImage(0, 0, 1, 1).IsValidImage());
}

TEST(Image, CopyAndConvert)
{
    Image source(4, 4, kTexFormatRGBA32);
    source.ClearImage(ColorRGBA32(10, 20, 30, 40));
    Image copy;
    copy.CopyImage(source);
    EXPECT_EQ(std::memcmp(copy.GetImageData(), source.GetImageData(), 64), 0);
    // The source is one constant colour, so the bilinear shrink can't change any value and the
    // bytes show just the channel order: alpha 40 first, then red 10.
    copy.ConvertInPlace(2, 2, kTexFormatARGB32, kImageBlitBilinear);
    EXPECT_EQ(copy.GetRowBytes(), 8);
    EXPECT_EQ(copy.GetImageData()[0], 40);
    EXPECT_EQ(copy.GetImageData()[1], 10);
}

TEST(Image, HighQualityResizeKeepsAConstantImageConstant)
{
    struct Case
    {
        int from, to;
    };
    for (const Case& c : {Case{kTexFormatARGB4444, kTexFormatARGB4444}, Case{kTexFormatRGBA32, kTexFormatBGRA32},
                          Case{kTexFormatRGBA32, kTexFormatRGBA32}, Case{kTexFormatRGB24, kTexFormatRGBAFloat},
                          Case{kTexFormatAlpha8, kTexFormatAlpha8}})
    {
        // 7 x 5 to 16 x 3 enlarges one axis and shrinks the other in the same resize.
        Image source(7, 5, c.from);
        // White is the maximum in each of these formats, so it survives the trip through 4-bit
        // channels and floats and comes back as exactly 255.
        source.ClearImage(ColorRGBA32(255, 255, 255, 255));
        Image destination(16, 3, c.to);
        // Starting from zero makes a pixel the resize never wrote fail the check for 255.
        Fill(destination, 0);
        destination.BlitImage(source, kImageBlitHighQuality);
        // Same size as the destination, so this copy only converts the format and one byte
        // comparison serves all the cases.
        Image back(16, 3, c.to == kTexFormatAlpha8 ? kTexFormatAlpha8 : kTexFormatRGBA32);
        back.BlitImage(destination, kImageBlitCopy);
        EXPECT_TRUE(AllBytes(back, 255)) << c.from << " -> " << c.to;
    }
}

TEST(Image, HighQualityResizeWithoutAWayLeavesTheDestination)
{
    ConsoleCapture capture;
    struct Case
    {
        int from, to;
    };
    for (const Case& c : {Case{kTexFormatTwoByteVideo, kTexFormatTwoByteVideo}, Case{kTexFormatRGB565, kTexFormatRGB565},
                          Case{kTexFormatRGB565, kTexFormatRHalf}, Case{kTexFormatTwoByteVideo, kTexFormatRGBA32}})
    {
        Image source(4, 4, c.from);
        Fill(source, 0x55);
        Image destination(3, 3, c.to);
        // The fill differs from the source's 0x55, so a partial copy would show up.
        Fill(destination, 0xEE);
        destination.BlitImage(source, kImageBlitHighQuality);
        EXPECT_TRUE(AllBytes(destination, 0xEE)) << c.from << " -> " << c.to;
    }
    // The capture spans the whole loop, so this needs the message from at least one of the cases.
    EXPECT_NE(capture.Text().find("not supported"), std::string::npos);
}

TEST(Image, MipMaps)
{
    // 4 x 1 Alpha8: levels of 2 x 1 and 1 x 1 follow level 0.
    std::vector<uint8_t> chain = {0, 100, 200, 250, 0xEE, 0xEE, 0xEE, 0xEE};
    CreateMipMap(chain.data(), 4, 1, 1, kTexFormatAlpha8);
    // (0 + 100) / 2 is 50 and (200 + 250) / 2 is 225. The last level averages those two to 137.5,
    // stored as 137. Byte 7 lies past the 4 + 2 + 1 bytes of the chain and must not change.
    EXPECT_EQ(chain[4], 50);
    EXPECT_EQ(chain[5], 225);
    EXPECT_EQ(chain[6], 137);
    EXPECT_EQ(chain[7], 0xEE);

    // 2 x 2 x 3 RGBAFloat: the second level is one texel averaged from slices 0 and 1.
    std::vector<float> volume(4 * 4 * 3 + 4, -1.0f);
    // A slice is 4 texels of 4 floats, so index 16 starts slice 1 and index 32 slice 2. Depth 3
    // halves to 1, and the 9.0 would spoil the average if slice 2 were included.
    for (int i = 0; i < 16; ++i)
    {
        volume[i] = 0.25f;
        volume[16 + i] = 0.75f;
        volume[32 + i] = 9.0f;
    }
    CreateMipMap(reinterpret_cast<uint8_t*>(volume.data()), 2, 2, 3, kTexFormatRGBAFloat);
    EXPECT_EQ(std::vector<float>(volume.begin() + 48, volume.end()), std::vector<float>(4, 0.5f));

    // Packed channels average per channel, not byte by byte.
    // Green 63 and 0 give green 31 (a byte average would give 0x0370).
    std::vector<uint16_t> packed = {0x07E0, 0x07E0, 0x07E0, 0x07E0, 0, 0, 0, 0, 0xEEEE};
    CreateMipMap(reinterpret_cast<uint8_t*>(packed.data()), 2, 2, 2, kTexFormatRGB565);
    // Four greens of 63 and four of 0 average to 31.5, kept as 31, and 31 << 5 is 0x03E0.
    EXPECT_EQ(packed[8], 0x03E0);
}

TEST(Image, CompressedBlocks)
{
    // A DXT1 block is 8 bytes for 4 x 4 pixels. 5 x 5 rounds up to 2 x 2 blocks, 32 bytes, and 16
    // x 16 takes 4 x 4 blocks, 128 bytes.
    std::vector<uint8_t> source(32, 0x11), destination(16 * 16 / 2, 0xEE);
    CopyCompressedBlocks(kTexFormatDXT1, source.data(), 5, 5, destination.data(), 16, 16, true);
    // Each destination block row is 32 bytes, and the source fills the first 16 of the first two.
    // The remaining blocks must be zero, not the 0xEE they started with.
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(destination[row * 32 + i], row < 2 && i < 16 ? 0x11 : 0) << row << " " << i;

    const uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> expanded(32, 0);
    ExpandDXT1ToDXT5(block, 4, 4, expanded.data(), 8);
    // The alpha half comes first in a DXT5 block, and all 0xFF there means opaque. The DXT1 colour
    // block follows unchanged.
    EXPECT_EQ(std::vector<uint8_t>(expanded.begin(), expanded.begin() + 8), std::vector<uint8_t>(8, 0xFF));
    EXPECT_EQ(std::memcmp(expanded.data() + 8, block, 8), 0);
    // One 4 x 4 block expands to 16 bytes, so the second half of the buffer stays untouched.
    EXPECT_EQ(expanded[16], 0);
}

TEST(Image, PadImageEdges)
{
    std::vector<uint8_t> pixels = {1, 2, 0, 3, 4, 0, 0, 0, 0};
    // Only the top left 2 x 2 pixels hold content. Column 2 repeats column 1, then row 2 repeats
    // row 1, so the corner becomes 4.
    PadImageEdges(ImageRef(3, 3, 3, kTexFormatAlpha8, pixels.data()), 2, 2);
    EXPECT_EQ(pixels, (std::vector<uint8_t>{1, 2, 2, 3, 4, 4, 3, 4, 4}));
}
