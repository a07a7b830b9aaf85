/*
 * Describes pixel layouts and supplies the number conversions that go with them. A table built at
 * compile time turns channel masks into widths and top bits, and GetPixelLayoutDesc hands out its
 * entries by layout number, while GetPixelLayoutForFormat maps texture formats to those numbers.
 * FloatToHalfRounded tries a table lookup and leaves the remaining cases to FloatToHalfGeneral.
 * The half and luminance tables are built on first use and only read afterwards.
 */
#include "Runtime/Image/PixelLayout.h"

#include <cstring>

#include "Runtime/Image/TextureFormat.h"

namespace
{
constexpr uint32_t kInteger = kLayoutIntegerChannels;
constexpr uint32_t kHalf = kLayoutHalfChannels;
constexpr uint32_t kFloat = kLayoutFloatChannels;
constexpr uint32_t kAlphaLum = kLayoutAlphaLuminance;
constexpr uint32_t kAbsent = 0;

constexpr int TopBit(uint32_t mask)
{
    int top = -1;
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            top = bit;
    return top;
}

constexpr int LowBit(uint32_t mask)
{
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            return bit;
    return -1;
}

// Width and top bit of one channel mask.
constexpr void AnalyzeChannelMask(uint32_t mask, uint8_t& width, uint8_t& top)
{
    // Without this early return a zero mask would get width -1 - (-1) + 1 = 1 and pass for a
    // present channel.
    if (mask == 0)
    {
        width = 0;
        top = 255;
        return;
    }
    top = uint8_t(TopBit(mask));
    // Assumes contiguous mask bits: 0x07E0 has top bit 10 and low bit 5, so its width is 6.
    width = uint8_t(TopBit(mask) - LowBit(mask) + 1);
}

constexpr PixelLayoutDesc BuildPixelLayoutDesc(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                                               uint32_t kind)
{
    PixelLayoutDesc desc{};
    desc.flags = bits | kind | kLayoutDescribed;
    const uint32_t masks[4] = {r, g, b, a};
    for (int c = 0; c < 4; ++c)
    {
        desc.masks[c] = masks[c];
        AnalyzeChannelMask(masks[c], desc.widths[c], desc.topBits[c]);
    }
    return desc;
}

// Stores a float channel's position as a single bit, so that AnalyzeChannelMask returns the
// position as the top bit: Index(2) is 4, whose top bit is 2.
constexpr uint32_t Index(int channelIndex)
{
    return 1u << channelIndex;
}

// A function cannot return a bare array, so this wrapper lets the table be built by a constexpr
// function.
struct DescTable
{
    PixelLayoutDesc entries[kPixelLayoutCount];
};

constexpr DescTable InitializePixelLayoutDescs()
{
    // Entries not assigned below stay all zero, without the kLayoutDescribed flag; entry 0 serves
    // as the empty descriptor.
    DescTable t{};
    auto& e = t.entries;
    e[kLayoutA8] = BuildPixelLayoutDesc(8, 0, 0, 0, 0xFF, kInteger | kAlphaLum);
    e[kLayoutL8] = BuildPixelLayoutDesc(8, 0, 0, 0xFF, 0, kInteger | kAlphaLum);
    e[kLayoutR3G3B2] = BuildPixelLayoutDesc(8, 0xE0, 0x1C, 0x03, 0, kInteger);
    e[kLayoutR5G6B5] = BuildPixelLayoutDesc(16, 0xF800, 0x07E0, 0x001F, 0, kInteger);
    e[kLayoutB8G8R8] = BuildPixelLayoutDesc(24, 0xFF0000, 0xFF00, 0xFF, 0, kInteger);
    e[kLayoutR8G8B8] = BuildPixelLayoutDesc(24, 0xFF, 0xFF00, 0xFF0000, 0, kInteger);
    e[kLayoutA1R5G5B5] = BuildPixelLayoutDesc(16, 0x7C00, 0x03E0, 0x001F, 0x8000, kInteger);
    e[kLayoutA4R4G4B4] = BuildPixelLayoutDesc(16, 0x0F00, 0x00F0, 0x000F, 0xF000, kInteger);
    e[kLayoutR4G4B4A4] = BuildPixelLayoutDesc(16, 0xF000, 0x0F00, 0x00F0, 0x000F, kInteger);
    e[kLayoutB8G8R8A8] = BuildPixelLayoutDesc(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, kInteger);
    e[kLayoutR8G8B8A8] = BuildPixelLayoutDesc(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, kInteger);
    e[kLayoutA8R8G8B8] = BuildPixelLayoutDesc(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, kInteger);
    e[kLayoutA8B8G8R8] = BuildPixelLayoutDesc(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, kInteger);
    e[kLayoutR8G8] = BuildPixelLayoutDesc(16, 0xFF, 0xFF00, 0, 0, kInteger);
    e[kLayoutG8R8] = BuildPixelLayoutDesc(16, 0xFF00, 0xFF, 0, 0, kInteger);
    e[kLayoutRF] = BuildPixelLayoutDesc(32, Index(0), kAbsent, kAbsent, kAbsent, kFloat);
    e[kLayoutRGF] = BuildPixelLayoutDesc(64, Index(0), Index(1), kAbsent, kAbsent, kFloat);
    e[kLayoutRGBF] = BuildPixelLayoutDesc(96, Index(0), Index(1), Index(2), kAbsent, kFloat);
    e[kLayoutRGBAF] = BuildPixelLayoutDesc(128, Index(0), Index(1), Index(2), Index(3), kFloat);
    e[kLayoutARGBF] = BuildPixelLayoutDesc(128, Index(1), Index(2), Index(3), Index(0), kFloat);
    e[kLayoutRH] = BuildPixelLayoutDesc(16, Index(0), kAbsent, kAbsent, kAbsent, kHalf);
    e[kLayoutRGH] = BuildPixelLayoutDesc(32, Index(0), Index(1), kAbsent, kAbsent, kHalf);
    e[kLayoutRGBAH] = BuildPixelLayoutDesc(64, Index(0), Index(1), Index(2), Index(3), kHalf);
    return t;
}

constexpr DescTable kDescs = InitializePixelLayoutDescs();
static_assert(kDescs.entries[kLayoutR5G6B5].widths[kChannelG] == 6);
static_assert(kDescs.entries[kLayoutRGBAF].BytesPerPixel() == 16);

struct HalfFloatTables
{
    uint16_t exponentBase[512]; // by a float's sign and exponent: its half sign | exponent << 10
};

HalfFloatTables* InitializeHalfFloatTables()
{
    static HalfFloatTables tables;
    for (uint32_t i = 0; i < 512; ++i)
    {
        const uint32_t exponent = i & 0xFF;
        const uint32_t sign = (i & 0x100) << 7;
        // Moves the exponent bias from 127 to 15: 1.0 has exponent 127, giving 15 << 10 = 0x3C00.
        // Accepted exponents give at least 1 << 10, so 0 can mark those left to
        // FloatToHalfGeneral.
        tables.exponentBase[i] = exponent >= 113 && exponent <= 141 ? uint16_t(sign | (exponent - 112) << 10) : 0;
    }
    return &tables;
}

const HalfFloatTables& GetHalfFloatTables()
{
    static const HalfFloatTables* tables = InitializeHalfFloatTables();
    return *tables;
}

// Zero, denormals, overflow, infinities and NaNs.
uint16_t FloatToHalfGeneral(uint32_t bits)
{
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    int exponent = int((bits >> 23) & 0xFF);
    uint32_t mantissa = bits & 0x7FFFFF;
    // Below 2^-25, half of the smallest half denormal, the result is 0 and the sign is dropped.
    if (exponent < 102)
        return 0;
    if (exponent <= 112)
    {
        // Builds a half denormal. For 2^-15 the exponent is 112 and the shift 14, so 0x800000
        // becomes 0x200. If rounding carries to 0x400, that is already the encoding of the
        // smallest normal half.
        const int shift = 126 - exponent;
        const uint32_t full = mantissa | 0x800000;
        uint32_t half = full >> shift;
        if ((full >> (shift - 1)) & 1)
            ++half;
        return uint16_t(sign | half);
    }
    if (exponent == 255)
        return mantissa == 0 ? uint16_t(sign | 0x7C00) : uint16_t(sign | 0x7C00 | mantissa >> 13);
    // Bit 12 is the highest of the 13 dropped bits. When the ten kept bits are all ones, rounding
    // up carries into the exponent: 65520 has mantissa 0x7FF000 and exponent 142, which becomes
    // 143 and ends as infinity, while 65504 stays 0x7BFF.
    if (mantissa & 0x1000)
    {
        if (mantissa >= 0x7FE000)
        {
            ++exponent;
            mantissa = 0;
        }
        else
            mantissa += 0x2000;
    }
    const int halfExponent = exponent - 112;
    if (halfExponent >= 31)
        return uint16_t(sign | 0x7C00);
    return uint16_t(sign | halfExponent << 10 | mantissa >> 13);
}

struct LuminanceWeights
{
    uint8_t w[256][3];
};

LuminanceWeights BuildLuminanceWeights()
{
    LuminanceWeights weights{};
    for (int i = 0; i < 256; ++i)
    {
        // Each product is truncated, so the three weights for 255 are 76, 149 and 29. Their sum of
        // 254 is the largest Luminance can return, and it fits a byte.
        weights.w[i][0] = uint8_t(float(i) * 0.299f);
        weights.w[i][1] = uint8_t(float(i) * 0.587f);
        weights.w[i][2] = uint8_t(float(i) * 0.114f);
    }
    return weights;
}
} // namespace

const PixelLayoutDesc& GetPixelLayoutDesc(int layout)
{
    // Layout numbers out of range get the empty descriptor instead of reading outside the table.
    return layout > 0 && layout < kPixelLayoutCount ? kDescs.entries[layout] : kDescs.entries[0];
}

PixelLayout GetPixelLayoutForFormat(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return kLayoutA8;
    case kTexFormatARGB4444: return kLayoutA4R4G4B4;
    case kTexFormatRGB24: return kLayoutR8G8B8;
    case kTexFormatRGBA32: return kLayoutR8G8B8A8;
    case kTexFormatARGB32: return kLayoutA8R8G8B8;
    case kTexFormatARGBFloat: return kLayoutARGBF;
    case kTexFormatRGB565: return kLayoutR5G6B5;
    case kTexFormatBGR24: return kLayoutB8G8R8;
    case kTexFormatRGBA4444: return kLayoutR4G4B4A4;
    case kTexFormatBGRA32: return kLayoutB8G8R8A8;
    case kTexFormatRHalf: return kLayoutRH;
    case kTexFormatRGHalf: return kLayoutRGH;
    case kTexFormatRGBAHalf: return kLayoutRGBAH;
    case kTexFormatRFloat: return kLayoutRF;
    case kTexFormatRGFloat: return kLayoutRGF;
    case kTexFormatRGBAFloat: return kLayoutRGBAF;
    case kTexFormatTwoByteVideo: return kLayoutG8R8;
    case kTexFormatRGBFloat: return kLayoutRGBF;
    case kTexFormatABGR32: return kLayoutA8B8G8R8;
    default: return kLayoutNone;
    }
}

uint16_t FloatToHalfRounded(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Positive and negative zero both give 0.
    if ((bits & 0x7FFFFFFF) == 0)
        return 0;
    const uint16_t base = GetHalfFloatTables().exponentBase[bits >> 23];
    // The rounded mantissa is added, not combined with OR, so that a carry moves into the
    // exponent: mantissa 0x7FFFFF rounds to 0x400, and 0x3C00 + 0x400 = 0x4000, which is 2.0.
    if (base != 0)
        return uint16_t(base + (((bits & 0x7FFFFF) + 0x1000) >> 13));
    return FloatToHalfGeneral(bits);
}

uint8_t Luminance(uint8_t r, uint8_t g, uint8_t b)
{
    static const LuminanceWeights weights = BuildLuminanceWeights();
    return uint8_t(weights.w[r][0] + weights.w[g][1] + weights.w[b][2]);
}
