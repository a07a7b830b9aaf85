/*
 * Builds a mip chain inside one tightly packed buffer: level 0 stands at the front and each
 * further level is written directly behind the one it is made from. A flat level is halved by a
 * bilinear blit; a volume level blits two neighbouring slices and averages them. The caller must
 * provide room for the whole chain, because no buffer size is passed in to check against.
 */
#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PixelConversion.h"

namespace
{
// out = the average of a and b, channel by channel in the layout's own
// terms: packed channels by mask, float and half channels as values.
void AverageSlices(uint8_t* out, const uint8_t* a, const uint8_t* b, int64_t pixels, int layout)
{
    const PixelLayoutDesc& d = GetPixelLayoutDesc(layout);
    const int bytes = d.BytesPerPixel();
    if (IsHalfLayout(layout))
    {
        for (int64_t i = 0; i < pixels * bytes / 2; ++i)
        {
            uint16_t x, y;
            std::memcpy(&x, a + i * 2, 2);
            std::memcpy(&y, b + i * 2, 2);
            const uint16_t mean = FloatToHalfRounded((HalfToFloat(x) + HalfToFloat(y)) * 0.5f);
            std::memcpy(out + i * 2, &mean, 2);
        }
        return;
    }
    // Half layouts have returned above, so the channels here are 4-byte floats.
    if (IsFloatOrHalfLayout(layout))
    {
        for (int64_t i = 0; i < pixels * bytes / 4; ++i)
        {
            float x, y;
            std::memcpy(&x, a + i * 4, 4);
            std::memcpy(&y, b + i * 4, 4);
            const float mean = (x + y) * 0.5f;
            std::memcpy(out + i * 4, &mean, 4);
        }
        return;
    }
    for (int64_t i = 0; i < pixels; ++i)
    {
        // Zeroed first because a pixel may fill only part of the 32 bits.
        uint32_t x = 0, y = 0, mean = 0;
        std::memcpy(&x, a + i * bytes, bytes);
        std::memcpy(&y, b + i * bytes, bytes);
        for (int c = 0; c < 4; ++c)
            if (d.widths[c] != 0)
            {
                const int shift = d.Shift(c);
                // Each channel is shifted down before adding, so a carry cannot spill into its
                // neighbour. The mean rounds down: 20 and 31 give 51 >> 1 = 25.
                mean |= ((((x & d.masks[c]) >> shift) + ((y & d.masks[c]) >> shift)) >> 1) << shift;
            }
        std::memcpy(out + i * bytes, &mean, bytes);
    }
}
} // namespace

void CreateMipMap(uint8_t* buffer, int width, int height, int depth, int format)
{
    const int bytes = GetBytesPerPixel(format);
    const int levels = CalculateMipMapCount(width, height, depth);
    if (buffer == nullptr || bytes == 0 || width < 1 || height < 1 || depth < 1)
        return;
    const int layout = GetPixelLayoutForFormat(format);
    uint8_t* scratch = nullptr;
    // Room for a slice of level 1, the largest the scratch ever receives. Depth never grows, so a
    // null scratch is never used by the volume branch.
    if (depth >= 2)
    {
        const int64_t slice = int64_t(std::max(1, width / 2)) * std::max(1, height / 2) * bytes;
        scratch = static_cast<uint8_t*>(KYVEX_MALLOC(kMemTempAlloc, size_t(bytes + slice)));
    }
    uint8_t* level = buffer;
    for (int i = 0; i + 1 < levels; ++i)
    {
        const int nextWidth = std::max(1, width / 2);
        const int nextHeight = std::max(1, height / 2);
        const int nextDepth = std::max(1, depth / 2);
        const int64_t slice = int64_t(width) * height * bytes;
        const int64_t nextSlice = int64_t(nextWidth) * nextHeight * bytes;
        uint8_t* next = level + slice * depth;
        // Also taken once a volume has shrunk to one slice: 8 x 8 x 2 becomes 4 x 4 x 1 and
        // continues as a flat image.
        if (depth < 2)
        {
            ImageRef(nextWidth, nextHeight, nextWidth * bytes, format, next)
                .BlitImage(ImageRef(width, height, width * bytes, format, level), kImageBlitBilinear);
        }
        else
        {
            // Slice s comes from slices 2s and 2s + 1. With depth 5, two slices are made from 0 to
            // 3 and the last one is not used.
            for (int s = 0; s < nextDepth; ++s)
            {
                uint8_t* out = next + nextSlice * s;
                ImageRef target(nextWidth, nextHeight, nextWidth * bytes, format, out);
                ImageRef spare(nextWidth, nextHeight, nextWidth * bytes, format, scratch);
                target.BlitImage(ImageRef(width, height, width * bytes, format, level + slice * 2 * s),
                                 kImageBlitBilinear);
                spare.BlitImage(ImageRef(width, height, width * bytes, format, level + slice * (2 * s + 1)),
                                kImageBlitBilinear);
                // The output is also the first input, which works because each element is read
                // before it is overwritten.
                AverageSlices(out, out, scratch, int64_t(nextWidth) * nextHeight, layout);
            }
        }
        level = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
    if (scratch != nullptr)
        KYVEX_FREE(kMemTempAlloc, scratch);
}
