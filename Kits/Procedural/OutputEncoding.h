#pragma once
// From generated images to an output's pixel block: the channel shuffle,
// the mip chain (2 x 2 box filter, rounded) and the PVRTC 4 bpp encoding
// with one colour per 4 x 4 block (the block's mean, in colour B, which
// every pixel's modulation selects; a decoder shows the block colours
// bilinearly interpolated between block centres, wrapping at the image's
// edges). Pure: any thread. Internal to the kit.
#include <cstddef>
#include <cstdint>

#include "Kits/Procedural/LinkedGraph.h"

namespace ProceduralRender
{
// Levels from width x height down to 1 x 1.
int FullChainLength(int width, int height);
// RGBA8 bytes of `levels` levels.
size_t RgbaChainBytes(int width, int height, int levels);
// PVRTC 4 bpp bytes of `levels` levels, each stored at least 8 x 8.
size_t PvrtcChainBytes(int width, int height, int levels);

// Level 0 (pixelCount RGBA8 pixels): byte c of each pixel is channel
// channels[c].channel of sources[c], through the levels when useLevels.
void ShuffleChannels(const uint8_t* const sources[4], const ProceduralLink::LinkedChannel channels[4], bool useLevels,
                     size_t pixelCount, uint8_t* out);
// Fills levels 1 .. levels - 1 of an RGBA8 chain from its level 0.
void BuildMipChain(uint8_t* chain, int width, int height, int levels);
// Encodes an RGBA8 chain of power-of-two levels.
void EncodePvrtcChain(const uint8_t* chain, int width, int height, int levels, uint8_t* out);
} // namespace ProceduralRender
