/*
 * Moves 4x4-block texture data between buffers without decoding it: one routine copies a block
 * grid into a wider or taller one, the other rewrites 8-byte colour blocks as 16-byte blocks. Both
 * work in whole blocks, so pixel sizes need not be multiples of four. The caller supplies buffers
 * sized for the rounded-up grids.
 */
#include <cstring>

#include "Runtime/Image/Image.h"

namespace
{
int BlockBytes(int format)
{
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatETC1_RGB:
    case kTexFormatATC_RGB:
    case kTexFormatEAC_R11:
    case kTexFormatEAC_R11_SIGNED:
    case kTexFormatETC2_RGB8:
    case kTexFormatETC2_RGB8_A1: return 8;
    default: return 16;
    }
}

int BlocksAcross(int pixels)
{
    // Rounds up, so a partial block counts whole: 5 pixels give (5 + 3) / 4 = 2 blocks.
    return (pixels + 3) / 4;
}
} // namespace

void CopyCompressedBlocks(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                          int destinationWidth, int destinationHeight, bool zeroPad)
{
    const size_t blockBytes = size_t(BlockBytes(format));
    const size_t sourceRow = blockBytes * size_t(BlocksAcross(sourceWidth));
    const size_t destinationRow = blockBytes * size_t(BlocksAcross(destinationWidth));
    const int sourceRows = BlocksAcross(sourceHeight);
    for (int row = 0; row < sourceRows; ++row)
    {
        std::memcpy(destination, source, sourceRow);
        if (zeroPad && destinationRow > sourceRow)
            std::memset(destination + sourceRow, 0, destinationRow - sourceRow);
        source += sourceRow;
        destination += destinationRow;
    }
    // destination now points at the first row not copied. For heights 8 into 16, 4 - 2 = 2 block
    // rows are cleared.
    const int remaining = BlocksAcross(destinationHeight) - sourceRows;
    if (zeroPad && remaining > 0)
        std::memset(destination, 0, destinationRow * size_t(remaining));
}

void ExpandDXT1ToDXT5(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    const size_t destinationRow = 16 * size_t(BlocksAcross(destinationWidth));
    for (int row = 0; row < BlocksAcross(height); ++row)
    {
        uint8_t* out = destination + row * destinationRow;
        for (int block = 0; block < BlocksAcross(width); ++block, out += 16, source += 8)
        {
            // With both alpha endpoints at 255, DXT5 uses the mode where index 7 means 255; all
            // index bits set selects it for the whole block.
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, source, 8);
        }
    }
}
