#pragma once
// The pixel layouts the blitter works in, each described by channel bit
// masks (read as a little-endian integer); for the float and half layouts a
// "mask" is 1 << the channel's index in memory. Also the map from texture
// formats to layouts, the half-float tables and the luminance weights.
//
// Threading: every table is built once (at compile time, or on first use
// under a function-local static) and is read-only afterwards; any thread.
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Color/Half.h"

enum PixelLayout : int32_t
{
    kLayoutNone = 0,
    kLayoutA8 = 1,
    kLayoutL8 = 2,
    kLayoutR3G3B2 = 3,
    kLayoutR5G6B5 = 4,
    kLayoutB8G8R8 = 5,
    kLayoutR8G8B8 = 6,
    kLayoutA1R5G5B5 = 7,
    kLayoutA4R4G4B4 = 8,
    kLayoutR4G4B4A4 = 9,
    kLayoutB8G8R8A8 = 10, // the hub of two-stage conversions
    kLayoutR8G8B8A8 = 11,
    kLayoutA8R8G8B8 = 12,
    kLayoutA8B8G8R8 = 13,
    kLayoutR8G8 = 14,
    kLayoutG8R8 = 15,
    kLayoutRF = 16,
    kLayoutRGF = 17,
    kLayoutRGBF = 18,
    kLayoutRGBAF = 19,
    kLayoutARGBF = 20,
    kLayoutRH = 21,
    kLayoutRGH = 22,
    kLayoutRGBAH = 23,
    kPixelLayoutCount = 24,
};

enum PixelLayoutFlags : uint32_t
{
    kLayoutBitsMask = 0xFFFF,
    kLayoutIntegerChannels = 1u << 31,
    kLayoutHalfChannels = 1u << 30,
    kLayoutFloatChannels = 1u << 29,
    kLayoutDescribed = 1u << 28,
    kLayoutAlphaLuminance = 1u << 27,
};

enum PixelChannel
{
    kChannelR = 0,
    kChannelG = 1,
    kChannelB = 2, // the luminance of L8
    kChannelA = 3,
};

struct PixelLayoutDesc
{
    uint32_t flags;       // bits per pixel in the low 16 bits, kinds above
    uint32_t masks[4];    // R, G, B, A
    uint8_t widths[4];    // bits from the lowest to the highest set bit; 0 when absent
    uint8_t topBits[4];   // index of the highest set bit; 255 when absent

    constexpr int BytesPerPixel() const { return int((flags >> 3) & 0x1FFF); }
    constexpr bool HasChannel(int channel) const { return masks[channel] != 0; }
    constexpr int Shift(int channel) const { return topBits[channel] - widths[channel] + 1; }
};

const PixelLayoutDesc& GetPixelLayoutDesc(int layout);
// The layout of a texture format's pixels; kLayoutNone when it has none.
PixelLayout GetPixelLayoutForFormat(int textureFormat);

inline bool IsFloatOrHalfLayout(int layout) { return layout >= kLayoutRF && layout <= kLayoutRGBAH; }
// Layouts whose every channel is a whole byte (read and written in place
// by the integer <-> float conversions).
inline bool IsWholeByteLayout(int layout)
{
    return layout == kLayoutL8 || layout == kLayoutB8G8R8 || layout == kLayoutR8G8B8 || layout == kLayoutB8G8R8A8 ||
           layout == kLayoutA8R8G8B8 || layout == kLayoutA8B8G8R8;
}
inline bool IsHalfLayout(int layout) { return layout >= kLayoutRH && layout <= kLayoutRGBAH; }

// Half floats: exact expansion (HalfToFloat, the foundation's), and rounding
// compression (table path for the normal range, the general path for zero,
// denormals, overflow and special values).
uint16_t FloatToHalfRounded(float value);

// v clamped to 0..1; NaN gives 0, so the result always converts to an integer.
inline float Saturate(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// Luminance of 8-bit r, g, b from the 0.299 / 0.587 / 0.114 weight table.
uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b);

// A pixel of `Bytes` bytes as the little-endian integer its masks describe.
template <int Bytes>
inline uint32_t ReadPixel(const uint8_t* p)
{
    uint32_t value = 0;
    std::memcpy(&value, p, Bytes);
    return value;
}

template <int Bytes>
inline void WritePixel(uint8_t* p, uint32_t value)
{
    std::memcpy(p, &value, Bytes);
}
