#pragma once
// The stored pixel formats of textures and CPU images, their per-format
// tables and the byte sizes of one image level and of a mip chain. The
// values are written into serialized texture files: never renumber them.
//
// Every function is pure and may be called from any thread. A value outside
// 0-61 (for example one read from a damaged file) is no format: it answers
// 0 or false and never indexes past a table. Sizes are 64-bit, so a large
// float image (16384 x 16384 RGBAFloat is 4 GiB) does not wrap.
#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatTwoByteWithAlpha = 9, // carries no pixel access
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatTwoByteVideo = 21, // two bytes a pixel, copied but never converted
    kTexFormatUnsized22 = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatPVRTC_RGB_2BPP = 30,
    kTexFormatPVRTC_RGBA_2BPP = 31,
    kTexFormatPVRTC_RGB_4BPP = 32,
    kTexFormatPVRTC_RGBA_4BPP = 33,
    kTexFormatETC1_RGB = 34,
    kTexFormatATC_RGB = 35,
    kTexFormatATC_RGBA = 36,
    kTexFormatEAC_R11 = 41,
    kTexFormatEAC_R11_SIGNED = 42,
    kTexFormatEAC_RG11 = 43,
    kTexFormatEAC_RG11_SIGNED = 44,
    kTexFormatETC2_RGB8 = 45,
    kTexFormatETC2_RGB8_A1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatUnsized60 = 60,
    kTexFormatUnsized61 = 61,
    kTexFormatTableCount = 62,
    // A CPU-image-only 32-bit layout with the bytes A, B, G, R in memory;
    // not a texture format. The tables answer 4 bytes a pixel for it.
    kTexFormatABGR32 = 1000,
};

// True for 0-61: a value the tables below describe.
bool IsTextureFormatInTable(int format);

int GetBytesPerPixel(int format);
constexpr int GetMaxBytesPerPixel() { return 16; }
int64_t GetRowBytesFromWidthAndFormat(int64_t width, int format);
// Spare bytes after a texture image buffer: bpp, or 0 when compressed.
int GetExtraPixelBytes(int format);

bool IsValidTextureFormat(int format);
bool IsCompressedTextureFormat(int format);
bool IsPVRTCTextureFormat(int format);
bool HasAlphaTextureFormat(int format);
bool IsFloatTextureFormat(int format);
int GetTextureBlockSize(int format);
int GetTextureSizeGranularity(int format);

// 1 + floor(log2(max(width, height, depth))); 2D callers pass depth 1.
int CalculateMipMapCount(int width, int height, int depth);
// Bytes of one level (0 for every value without a sized row).
int64_t CalculateImageSize(int width, int height, int format);
// Bytes of levels 0 .. count-1; also the byte offset of level `count`.
int64_t CalculateImageMipMapSize(int width, int height, int format, int count);
int64_t CalculateImageSizeWithMips(int width, int height, int format);
// Levels by which (width, height) must shrink to fit the target, after
// rounding all four up to powers of two.
int ComputeMipSkipForSize(int width, int height, int targetWidth, int targetHeight);

// Classes of render-texture formats.
bool IsDepthRTFormat(int renderTextureFormat);
bool RTFormatNeedsHalfFloatFiltering(int renderTextureFormat);
bool RTFormatNeedsFloatFiltering(int renderTextureFormat);
