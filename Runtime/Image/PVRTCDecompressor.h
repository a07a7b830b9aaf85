#pragma once
// Software decoding of PVRTC (version 1) texture data to 8-bit RGBA, for
// reading back or converting PVRTC textures where no device decodes them.
//
// Pure: any thread. The source holds the image's 64-bit block words in
// PVRTC order (modulation data in the low 32 bits, colour data in the high
// 32 bits), at least max(2, blocks across) x max(2, blocks down) of them.
#include <cstdint>

// Decodes width x height pixels into `destination` (RGBA, rows
// destinationPitchInPixels apart). False, writing nothing, for formats
// other than the four PVRTC ones and for sizes that are not powers of two.
bool DecompressPVRTC(int format, int width, int height, const uint8_t* source, int destinationPitchInPixels,
                     uint8_t* destination);
