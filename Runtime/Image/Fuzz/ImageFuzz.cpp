// libFuzzer target over the CPU image code: a blit between two images of
// fuzzed formats, sizes and mode, a sub-image placement, clearing and
// flipping, mip chains, pixel-access rectangles and PVRTC decoding.
//
// Input: byte 0 source format, 1 destination format, 2 mode and flags,
// 3-6 source and destination width and height, 7-8 a signed offset, then
// pixel bytes (repeated to fill the source). Width and height bytes map to
// 0-40; a width byte with the top bit set gives a wide row of 200-327.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Runtime/Image/PixelAccess.h"

namespace
{
// Besides formats an image can hold, the list has values such as 9, 10, 12, 0 and 99, for which
// Image gets no data, so the early returns are exercised as well.
const int kFormats[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 13, 14, 15, 16, 17,
                        18, 19, 20, 21, 22, 23, 30, 31, 32, 33, 34, 48, 60, 1000, 0, 99};

int FormatAt(uint8_t byte)
{
    // The modulo maps any byte onto the 32 entries: byte 33 picks index 1, which is format 2.
    return kFormats[byte % (sizeof(kFormats) / sizeof(kFormats[0]))];
}

int WidthAt(uint8_t byte)
{
    // 0x85 gives 200 + 5 = 205, 45 gives 45 % 41 = 4, and 0 or 41 gives an empty width.
    return byte & 0x80 ? 200 + (byte & 0x7F) : byte % 41;
}

int HeightAt(uint8_t byte)
{
    return byte % 41;
}

void FillFrom(const ImageRef& image, const uint8_t* bytes, size_t count)
{
    if (!image.IsValidImage())
        return;
    const size_t rowBytes = size_t(image.GetWidth()) * GetBytesPerPixel(image.GetFormat());
    // Only the pixel bytes of a row are written, with the input continuing from row to row and
    // wrapping at count. Without input a ramp is used instead, which also avoids a modulo by zero.
    for (int y = 0; y < image.GetHeight(); ++y)
        for (size_t i = 0; i < rowBytes; ++i)
            image.GetRowPtr(y)[i] = count ? bytes[(y * rowBytes + i) % count] : uint8_t(i);
}

void ExercisePixelAccess(const Image& image, int x, int y)
{
    if (!image.IsValidImage())
        return;
    ColorRGBA32 block32[4];
    ColorRGBAf block[4];
    GetImagePixelBlock32(image.GetImageData(), image.GetWidth(), image.GetHeight(), image.GetFormat(), x, y, 2, 2,
                         block32);
    GetImagePixelBlock(image.GetImageData(), image.GetWidth(), image.GetHeight(), image.GetFormat(), 0, 0, 1, 1, block);
    // Signed offsets make x / 7 run from about -18 to 18, so coordinates below 0 and above 1 both
    // occur.
    GetImagePixelBilinear(image.GetImageData(), image.GetWidth(), image.GetHeight(), image.GetFormat(), (x & 1) != 0,
                          float(x) / 7.0f, float(y) / 5.0f);
    // Components above 1 and below 0 put out-of-range colours through the conversion to the
    // image's format.
    SetImagePixel(image, x, y, (y & 1) != 0, ColorRGBAf(0.5f, 2.0f, -1.0f, 0.25f));
}

void ExerciseCompressed(int format, int sizeByte, const uint8_t* bytes, size_t count)
{
    // Bits 0-1 choose the width and bits 2-3 the height, each 4, 8, 16 or 32. A sizeByte of 6
    // gives 4 << 2 = 16 by 4 << 1 = 8.
    const int width = 4 << (sizeByte & 3);
    const int height = 4 << ((sizeByte >> 2) & 3);
    std::vector<uint8_t> data(size_t(CalculateImageSize(width, height, format)) + 64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = count ? bytes[i % count] : uint8_t(i);
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    DecompressPVRTC(format, width, height, data.data(), width, rgba.data());
    ColorRGBA32 block[4];
    GetImagePixelBlock32(data.data(), width, height, format, sizeByte & 7, (sizeByte >> 3) & 7, 2, 2, block);
    // x is never positive and y can reach 255 while the height is at most 32, so lookups outside
    // the picture are covered.
    GetImagePixel(data.data(), width, height, format, false, -sizeByte, sizeByte);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes 0 to 8 are read unconditionally below. Exactly 9 bytes pass and leave pixelCount at 0,
    // which FillFrom handles.
    if (size < 9)
        return 0;
    const int sourceFormat = FormatAt(data[0]);
    const int destinationFormat = FormatAt(data[1]);
    const int mode = data[2] & 3;
    // The cast makes the offset signed: 0xFF becomes -1 and 0x80 becomes -128.
    const int offsetX = int8_t(data[7]);
    const int offsetY = int8_t(data[8]);
    const uint8_t* pixels = data + 9;
    const size_t pixelCount = size - 9;

    Image source(WidthAt(data[3]), HeightAt(data[4]), sourceFormat);
    FillFrom(source, pixels, pixelCount);
    Image destination(WidthAt(data[5]), HeightAt(data[6]), destinationFormat);
    // Repeating only the first half of the bytes lets the destination's pattern differ from the
    // source's.
    FillFrom(destination, pixels, pixelCount / 2);

    destination.BlitImage(source, mode);
    destination.BlitSubImage(offsetX, offsetY, source);
    // The swapped offsets form the origin of a view into source. GetSubImage may clip it to
    // nothing, and the blit then returns early.
    destination.BlitSubImage(offsetX, offsetY, source.GetSubImage(offsetY, offsetX, 5, 3));
    source.FlipImageY();
    destination.ClearImage(ColorRGBA32(data[3], data[4], data[5], data[6]), (data[2] >> 2) & 3);
    if (data[2] & 0x10)
        destination.ConvertInPlace(WidthAt(data[4]), HeightAt(data[3]), sourceFormat, mode);

    if (source.IsValidImage())
    {
        const int levels = CalculateMipMapCount(source.GetWidth(), source.GetHeight(), 1);
        // The top three bits of byte 2 give a depth of 1 to 8; 0x40 gives 1 + 2 = 3.
        const int depth = 1 + (data[2] >> 5);
        std::vector<uint8_t> chain(size_t(CalculateImageMipMapSize(source.GetWidth(), source.GetHeight(),
                                                                   sourceFormat, levels)) * depth + 16);
        // Seeds level 0 with at most one source row; the rest of the chain stays zero from the
        // vector's construction.
        std::copy(source.GetImageData(), source.GetImageData() + std::min<size_t>(chain.size(), source.GetRowBytes()),
                  chain.begin());
        // Volumes run only for square sources, with depth capped at the width: a 3 x 3 source with
        // depth 8 uses 3. Depth therefore never needs more halvings than the edges levels was
        // counted from.
        if (depth == 1 || source.GetWidth() == source.GetHeight())
            CreateMipMap(chain.data(), source.GetWidth(), source.GetHeight(), depth == 1 ? 1 : std::min(depth, source.GetWidth()), sourceFormat);
    }

    ExercisePixelAccess(source, offsetX, offsetY);
    ExercisePixelAccess(destination, offsetY, offsetX);
    // Images hold no compressed pixels, so these formats are exercised on plain buffers instead.
    if (IsCompressedTextureFormat(destinationFormat))
        ExerciseCompressed(destinationFormat, data[5], pixels, pixelCount);
    return 0;
}
