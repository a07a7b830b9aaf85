/*
 * Answers what a pixel format is and how many bytes it takes from one constant table indexed by
 * the format value. Small builder functions fill the rows, and Info is the checked way in: it
 * hands out a neutral row for values outside the table, so the lookups behind it need no range
 * check. Each row names a size rule, which CalculateImageSize turns into bytes for one level; the
 * mip functions add up its results. kTexFormatABGR32 lies far outside the table and is therefore
 * handled before the lookup.
 */
#include "Runtime/Image/TextureFormat.h"

#include <algorithm>

namespace
{
// Single bits that combine in FormatInfo::flags. They are independent: RGBFloat has kFloat without
// kValid.
enum FormatFlags : uint8_t
{
    kValid = 1,
    kCompressed = 2,
    kAlpha = 4,
    kFloat = 8,
};

// How one level's byte size follows from its width and height.
enum SizeRule : uint8_t
{
    kSizeNone,       // 0 bytes
    kSizePerPixel,   // w * h * bpp
    kSizeBlock8,     // 8 bytes per 4x4 block
    kSizeBlock16,    // 16 bytes per 4x4 block
    kSizePVRTC2,     // (max(w,16) * 2 * max(h,8) + 7) / 8
    kSizePVRTC4,     // (max(w,8) * 4 * max(h,8) + 7) / 8
    // The ETC4 and ETC8 rules clamp each side to 4 but do not round it up to a multiple of 4, so 6
    // x 6 takes 18 bytes where kSizeBlock8 gives 32.
    kSizeETC4,       // (max(w,4) * 4 * max(h,4) + 7) / 8
    kSizeETC8,       // (max(w,4) * 8 * max(h,4) + 7) / 8
    kSizeASTC,       // 16 bytes per NxN block, N = astcEdge
};

// Rows are written as positional braces, so reordering these fields silently changes their
// meaning.
struct FormatInfo
{
    // 0 for compressed formats, whose size comes from sizeRule alone.
    uint8_t bytesPerPixel;
    uint8_t blockSize;
    uint8_t granularity;
    uint8_t flags;
    SizeRule sizeRule;
    // Divides in BlockCount, so it must be nonzero in every row that uses kSizeASTC.
    uint8_t astcEdge;
};

// Block size and granularity are 1, not 0, so a caller can divide or round by them even for an
// unknown format.
constexpr FormatInfo kNoFormat = {0, 1, 1, 0, kSizeNone, 0};

constexpr FormatInfo Plain(int bpp, int flags)
{
    // The casts are required: narrowing an int parameter inside braces does not compile.
    return {uint8_t(bpp), 1, 1, uint8_t(kValid | flags), kSizePerPixel, 0};
}
constexpr FormatInfo Block4(SizeRule rule, int flags)
{
    return {0, 4, 4, uint8_t(kValid | kCompressed | flags), rule, 0};
}
constexpr FormatInfo PVRTC(SizeRule rule, int granularity, int flags)
{
    return {0, 1, uint8_t(granularity), uint8_t(kValid | kCompressed | flags), rule, 0};
}
constexpr FormatInfo ASTC(int edge, int flags)
{
    return {0, 1, 1, uint8_t(kValid | kCompressed | flags), kSizeASTC, uint8_t(edge)};
}

// Wraps the array because a function cannot return a bare one.
struct FormatTable
{
    FormatInfo entries[kTexFormatTableCount];
};

constexpr FormatTable BuildFormatTable()
{
    FormatTable t{};
    // Zeroed rows would have block size 0, so the gaps, such as 24-29 and 37-40, get the neutral
    // row first.
    for (FormatInfo& entry : t.entries)
        entry = kNoFormat;
    t.entries[1] = Plain(1, kAlpha);
    t.entries[2] = Plain(2, kAlpha);
    t.entries[3] = Plain(3, 0);
    t.entries[4] = Plain(4, kAlpha);
    t.entries[5] = Plain(4, kAlpha);
    t.entries[6] = Plain(16, kAlpha | kFloat);
    t.entries[7] = Plain(2, 0);
    t.entries[8] = Plain(3, 0);
    t.entries[9] = Plain(2, kAlpha);
    t.entries[10] = Block4(kSizeBlock8, 0);
    t.entries[11] = Block4(kSizeBlock16, kAlpha);
    t.entries[12] = Block4(kSizeBlock16, kAlpha);
    t.entries[13] = Plain(2, kAlpha);
    t.entries[14] = Plain(4, kAlpha);
    t.entries[15] = Plain(2, 0);
    t.entries[16] = Plain(4, 0);
    t.entries[17] = Plain(8, kAlpha);
    t.entries[18] = Plain(4, kFloat);
    t.entries[19] = Plain(8, kFloat);
    t.entries[20] = Plain(16, kAlpha | kFloat);
    t.entries[21] = Plain(2, 0);
    // Valid but without a size: the predicate accepts it while CalculateImageSize returns 0.
    t.entries[22] = {0, 1, 1, kValid, kSizeNone, 0};
    t.entries[23] = {12, 1, 1, kFloat, kSizePerPixel, 0}; // not valid for textures
    t.entries[30] = PVRTC(kSizePVRTC2, 16, 0);
    t.entries[31] = PVRTC(kSizePVRTC2, 16, kAlpha);
    t.entries[32] = PVRTC(kSizePVRTC4, 8, 0);
    t.entries[33] = PVRTC(kSizePVRTC4, 8, kAlpha);
    t.entries[34] = Block4(kSizeETC4, 0);
    t.entries[35] = Block4(kSizeBlock8, 0);
    t.entries[36] = Block4(kSizeBlock16, kAlpha);
    t.entries[41] = Block4(kSizeETC4, 0);
    t.entries[42] = Block4(kSizeETC4, 0);
    t.entries[43] = Block4(kSizeETC8, 0);
    t.entries[44] = Block4(kSizeETC8, 0);
    t.entries[45] = Block4(kSizeETC4, 0);
    t.entries[46] = Block4(kSizeETC4, kAlpha);
    t.entries[47] = Block4(kSizeETC8, kAlpha);
    constexpr int kASTCEdges[6] = {4, 5, 6, 8, 10, 12};
    // Relies on the enum listing the RGB and then the RGBA variants in the same edge order: i = 2
    // fills 50 and 56, both 6x6.
    for (int i = 0; i < 6; ++i)
    {
        t.entries[48 + i] = ASTC(kASTCEdges[i], 0);
        t.entries[54 + i] = ASTC(kASTCEdges[i], kAlpha);
    }
    t.entries[60] = {0, 1, 1, kValid, kSizeNone, 0};
    t.entries[61] = {0, 1, 1, kValid, kSizeNone, 0};
    return t;
}

constexpr FormatTable kFormats = BuildFormatTable();

const FormatInfo& Info(int format)
{
    return IsTextureFormatInTable(format) ? kFormats.entries[format] : kNoFormat;
}

bool HasFlag(int format, uint8_t flag)
{
    return (Info(format).flags & flag) != 0;
}

// Rounds both sides up to whole blocks: 5 x 5 with edge 4 gives 2 * 2 = 4. A side of 0 gives 0
// blocks.
int64_t BlockCount(int64_t width, int64_t height, int64_t edge)
{
    return ((width + edge - 1) / edge) * ((height + edge - 1) / edge);
}

int64_t BitsToBytes(int64_t bits)
{
    return (bits + 7) / 8;
}

// Smallest n with 2^n >= value, so 100 gives 7; values of 1 or less give 0. The shift is 64-bit
// because values above 2^30 need 2^31, which does not fit an int.
int Log2Ceil(int value)
{
    int log = 0;
    while ((int64_t(1) << log) < value)
        ++log;
    return log;
}
} // namespace

bool IsTextureFormatInTable(int format)
{
    return format >= 0 && format < kTexFormatTableCount;
}

int GetBytesPerPixel(int format)
{
    // Must precede Info, which would answer 0 for 1000.
    if (format == kTexFormatABGR32)
        return 4;
    return Info(format).bytesPerPixel;
}

int64_t GetRowBytesFromWidthAndFormat(int64_t width, int format)
{
    return width * GetBytesPerPixel(format);
}

int GetExtraPixelBytes(int format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesPerPixel(format);
}

bool IsValidTextureFormat(int format) { return HasFlag(format, kValid); }
bool IsCompressedTextureFormat(int format) { return HasFlag(format, kCompressed); }
// Tests a range, not a flag, and so depends on the four PVRTC values staying contiguous.
bool IsPVRTCTextureFormat(int format) { return format >= kTexFormatPVRTC_RGB_2BPP && format <= kTexFormatPVRTC_RGBA_4BPP; }
bool HasAlphaTextureFormat(int format) { return HasFlag(format, kAlpha); }
bool IsFloatTextureFormat(int format) { return HasFlag(format, kFloat); }
int GetTextureBlockSize(int format) { return Info(format).blockSize; }
int GetTextureSizeGranularity(int format) { return Info(format).granularity; }

int CalculateMipMapCount(int width, int height, int depth)
{
    // The 1 in the list makes zero or negative sizes count as one level.
    int largest = std::max({width, height, depth, 1});
    int count = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++count;
    }
    return count;
}

int64_t CalculateImageSize(int width, int height, int format)
{
    // Widened before any multiplication, so the products are computed in 64 bits. The sides are
    // not checked for being positive here.
    const int64_t w = width;
    const int64_t h = height;
    if (format == kTexFormatABGR32)
        return w * h * 4;
    const FormatInfo& info = Info(format);
    switch (info.sizeRule)
    {
    case kSizeNone: return 0;
    case kSizePerPixel: return w * h * info.bytesPerPixel;
    case kSizeBlock8: return BlockCount(w, h, 4) * 8;
    case kSizeBlock16: return BlockCount(w, h, 4) * 16;
    // For 1 x 1 this is 16 * 2 * 8 = 256 bits, or 32 bytes.
    case kSizePVRTC2: return BitsToBytes(std::max<int64_t>(w, 16) * 2 * std::max<int64_t>(h, 8));
    case kSizePVRTC4: return BitsToBytes(std::max<int64_t>(w, 8) * 4 * std::max<int64_t>(h, 8));
    case kSizeETC4: return BitsToBytes(std::max<int64_t>(w, 4) * 4 * std::max<int64_t>(h, 4));
    case kSizeETC8: return BitsToBytes(std::max<int64_t>(w, 4) * 8 * std::max<int64_t>(h, 4));
    case kSizeASTC: return BlockCount(w, h, info.astcEdge) * 16;
    }
    return 0;
}

int64_t CalculateImageMipMapSize(int width, int height, int format, int count)
{
    if (width <= 0 || height <= 0 || count <= 0)
        return 0;
    int64_t total = 0;
    for (int level = 0; level < count; ++level)
    {
        // Shifting a 32-bit int by 32 or more is undefined, and from level 31 on any size has
        // shrunk to 1 anyway. The sides clamp separately: level 4 of 1000 x 10 is 62 x 1. Levels
        // past 1 x 1 still add their bytes, since count is not limited.
        const int levelWidth = level < 31 ? std::max(width >> level, 1) : 1;
        const int levelHeight = level < 31 ? std::max(height >> level, 1) : 1;
        total += CalculateImageSize(levelWidth, levelHeight, format);
    }
    return total;
}

int64_t CalculateImageSizeWithMips(int width, int height, int format)
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount(width, height, 1));
}

int ComputeMipSkipForSize(int width, int height, int targetWidth, int targetHeight)
{
    const int skipX = Log2Ceil(width) - Log2Ceil(targetWidth);
    const int skipY = Log2Ceil(height) - Log2Ceil(targetHeight);
    // The side needing more halvings decides, so both fit; the 0 covers images already smaller
    // than the target.
    return std::max({0, skipX, skipY});
}

bool IsDepthRTFormat(int format)
{
    // Render-texture formats have their own numbering, so these values must not be read as
    // TextureFormat.
    return format == 1 || format == 3;
}

bool RTFormatNeedsHalfFloatFiltering(int format)
{
    // Includes both depth formats, 1 and 3, and shares no value with the float list below.
    return format == 1 || format == 2 || format == 3 || format == 13 || format == 15;
}

bool RTFormatNeedsFloatFiltering(int format)
{
    return format == 11 || format == 12 || format == 14;
}
