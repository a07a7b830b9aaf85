/*
 * Reads and writes single pixels and rectangles of raw image data, converting between the stored
 * format and float or 8-bit colours. The pack and unpack functions handle one pixel at a given
 * address; the image functions first wrap, clamp or check the coordinates, then compute that
 * address and call them. Compressed formats can only be read: the covering area is decompressed
 * into temporary RGBA memory, copied out and freed. Failures are logged and give false or a
 * default colour.
 */
#include "Runtime/Image/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Color/Half.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Runtime/Image/PixelLayout.h"

const char* const kPixelReadFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
const char* const kPixelWriteFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";

namespace
{
const char* const kSizeMessage = "Width and height must be positive";
const char* const kArrayMessage = "Array size must be at least width*height";
const char* const kBoundsMessage = "Texture rectangle is out of bounds";

constexpr float kInv255 = 0.003921569f;

// Rounds to the nearest step: 0.5 at 5 bits is 15.5 + 0.5 = 16. The range is cut before the cast,
// because converting an out-of-range float to an integer is undefined; the negated test also sends
// NaN to 0.
uint32_t Quantize(float v, int bits)
{
    const uint32_t top = (1u << bits) - 1;
    if (!(v > 0.0f))
        return 0;
    if (v > 1.0f)
        return top;
    return uint32_t(v * float(top) + 0.5f);
}

uint8_t Quantize8(float v)
{
    return uint8_t(Quantize(v, 8));
}

// Copied bytewise because a pixel address need not be aligned for a 16-bit load.
uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Keeps the low 16 bits only, so callers must have limited each channel to its field before
// shifting.
void Store16(uint8_t* p, uint32_t v)
{
    const uint16_t bits = uint16_t(v);
    std::memcpy(p, &bits, 2);
}

uint16_t Half(float v)
{
    return FloatToHalf(GetFloatToHalfTables(), v);
}

// Stores the first `count` channels as floats or halves.
void StoreChannels(uint8_t* p, const float* values, int count, bool half)
{
    for (int i = 0; i < count; ++i)
    {
        if (half)
            Store16(p + i * 2, Half(values[i]));
        else
            std::memcpy(p + i * 4, &values[i], 4);
    }
}

// Float and half formats: channel count and whether halves; false otherwise.
bool FloatChannels(int format, int& count, bool& half)
{
    // Lists formats whose channels start at red and follow in RGBA order. ARGBFloat is absent
    // because alpha comes first, so the callers treat it separately. On false, count and half keep
    // their values.
    switch (format)
    {
    case kTexFormatRHalf: count = 1; half = true; return true;
    case kTexFormatRGHalf: count = 2; half = true; return true;
    case kTexFormatRGBAHalf: count = 4; half = true; return true;
    case kTexFormatRFloat: count = 1; half = false; return true;
    case kTexFormatRGFloat: count = 2; half = false; return true;
    case kTexFormatRGBFloat: count = 3; half = false; return true;
    case kTexFormatRGBAFloat: count = 4; half = false; return true;
    default: return false;
    }
}

// Narrower than what PackPixel can write: BGRA32, for example, is accepted for a single pixel but
// refused for a block.
bool HandledByBlockWrite(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat: return true;
    default: return false;
    }
}

// Not the same set as for writing: BGRA32 is added, while the one- and two-channel float and half
// formats are missing.
bool HandledByBlockRead(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat: return true;
    default: return false;
    }
}

// Assumes rows of the stride that width and format imply, not an ImageRef's own row bytes. The
// 64-bit products keep large images from overflowing; the coordinates must already be in range.
const uint8_t* PixelAddress(const uint8_t* data, int width, int format, int x, int y)
{
    return data + int64_t(y) * GetRowBytesFromWidthAndFormat(width, format) + int64_t(x) * GetBytesPerPixel(format);
}

int HandleCoordinate(int v, int size, bool clamp)
{
    if (clamp)
        return size < 1 ? 0 : std::min(std::max(v, 0), size - 1);
    if (size == 0)
        return 0;
    // Negative values are lifted by enough whole sizes before the modulo: with size 4, -9 gets (1
    // + 2) * 4 = 12 and becomes 3. The 64-bit type leaves room for this near the lowest int.
    int64_t wrapped = v;
    if (wrapped < 0)
        wrapped += (1 - wrapped / size) * int64_t(size);
    return int(wrapped % size);
}

// Both coordinates are handled when either lies outside the image.
void HandleRange(int& x, int& y, int width, int height, bool clamp)
{
    if (x < 0 || x >= width || y < 0 || y >= height)
    {
        x = HandleCoordinate(x, width, clamp);
        y = HandleCoordinate(y, height, clamp);
    }
}

bool IsOutOfBounds(int64_t x, int64_t y, int64_t w, int64_t h, int width, int height)
{
    // The parameters are 64-bit so that x + w cannot overflow for int arguments, which would let a
    // huge rectangle pass as inside.
    return x < 0 || y < 0 || x + w < 0 || y + h < 0 || x + w > width || y + h > height;
}

bool CheckReadRectangle(int x, int y, int w, int h, int width, int height)
{
    if (w <= 0 || h <= 0)
    {
        ErrorString(kSizeMessage);
        return false;
    }
    if (!IsOutOfBounds(x, y, w, h, width, height))
        return true;
    // Later tests replace earlier messages, so one line is logged, for the last edge that fails:
    // with x negative and y + h too large, it names y.
    std::string message = kBoundsMessage;
    if (x < 0)
        message = FormatString("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        message = FormatString("Texture rectangle is out of bounds (%d < 0)", y);
    if (int64_t(x) + w > width)
        message = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", x, w, width);
    if (int64_t(y) + h > height)
        message = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", y, h, height);
    ErrorString(message.substr(0, 255));
    return false;
}

int RoundUp(int value, int multiple)
{
    // With a multiple of 4, 5 becomes 8 and 8 stays 8.
    return (value + multiple - 1) / multiple * multiple;
}

// Reads a compressed rectangle into `visit(i, j, rgba)`; false when the
// format cannot be decoded (the rectangle then reads as zeros).
template <class Visit>
bool ReadCompressedRectangle(const uint8_t* data, int width, int height, int format, int x, int y, int w, int h,
                             Visit visit)
{
    // The visitor runs even when decoding failed, which is how the caller's colours become zeros.
    // It must copy what it needs, because the pixels are freed right after the loops.
    DecompressedBlock block = DecompressImageBlock(data, width, height, format, x, y, w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            visit(i, j, block.pixels + (int64_t(y + j - block.originY) * block.rowWidth + (x + i - block.originX)) * 4);
    KYVEX_FREE(kMemTempAlloc, block.pixels);
    if (!block.decoded)
        ErrorString(kPixelReadFormatMessage);
    return block.decoded;
}
} // namespace

ColorRGBA32 ToColorRGBA32(const ColorRGBAf& color)
{
    return color.ToColorRGBA32();
}

// Formats without some channels drop them. For a format not listed, the pixel stays untouched and
// an error is logged.
void PackPixel32(void* pixel, ColorRGBA32 c, int format)
{
    uint8_t* p = static_cast<uint8_t*>(pixel);
    int count = 0;
    bool half = false;
    if (FloatChannels(format, count, half))
    {
        const float values[4] = {c.r * kInv255, c.g * kInv255, c.b * kInv255, c.a * kInv255};
        return StoreChannels(p, values, count, half);
    }
    // Writes the bytes in the order given, which is their order in memory whatever the machine's
    // byte order.
    auto store = [p](std::initializer_list<uint8_t> bytes) { std::copy(bytes.begin(), bytes.end(), p); };
    switch (format)
    {
    case kTexFormatAlpha8: p[0] = c.a; return;
    case kTexFormatRGB24: return store({c.r, c.g, c.b});
    case kTexFormatRGBA32: return store({c.r, c.g, c.b, c.a});
    case kTexFormatARGB32: return store({c.a, c.r, c.g, c.b});
    case kTexFormatBGR24: return store({c.b, c.g, c.r});
    case kTexFormatBGRA32: return store({c.b, c.g, c.r, c.a});
    case kTexFormatABGR32: return store({c.a, c.b, c.g, c.r});
    // Narrowing cuts off low bits instead of rounding: 28 >> 4 is 1, whereas PackPixel given 28 /
    // 255 rounds 1.65 to 2. The same colour can therefore differ by a step between the two routes.
    case kTexFormatARGB4444: return Store16(p, (c.a >> 4) << 12 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | c.b >> 4);
    case kTexFormatRGBA4444: return Store16(p, (c.r >> 4) << 12 | (c.g >> 4) << 8 | (c.b >> 4) << 4 | c.a >> 4);
    case kTexFormatRGB565: return Store16(p, (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3);
    default: ErrorString(kPixelWriteFormatMessage);
    }
}

// Works from the float value directly where 8 bits would lose precision; the remaining formats go
// through PackPixel32, which also reports the unsupported ones.
void PackPixel(void* pixel, const ColorRGBAf& c, int format)
{
    uint8_t* p = static_cast<uint8_t*>(pixel);
    int count = 0;
    bool half = false;
    // Reads the colour as an array from r on, so its four floats must lie together in r, g, b, a
    // order. Values are not clamped here, so 2.5 survives in a float format.
    if (FloatChannels(format, count, half))
        return StoreChannels(p, &c.r, count, half);
    switch (format)
    {
    case kTexFormatAlpha8: p[0] = Quantize8(c.a); return;
    case kTexFormatARGB4444:
        return Store16(p, Quantize(c.a, 4) << 12 | Quantize(c.r, 4) << 8 | Quantize(c.g, 4) << 4 | Quantize(c.b, 4));
    case kTexFormatRGBA4444:
        return Store16(p, Quantize(c.r, 4) << 12 | Quantize(c.g, 4) << 8 | Quantize(c.b, 4) << 4 | Quantize(c.a, 4));
    case kTexFormatRGB565: return Store16(p, Quantize(c.r, 5) << 11 | Quantize(c.g, 6) << 5 | Quantize(c.b, 5));
    case kTexFormatARGBFloat:
    {
        const float values[4] = {c.a, c.r, c.g, c.b};
        return StoreChannels(p, values, 4, false);
    }
    default:
        return PackPixel32(pixel, ColorRGBA32(Quantize8(c.r), Quantize8(c.g), Quantize8(c.b), Quantize8(c.a)),
                           format);
    }
}

// Channels the format lacks read as 255, so Alpha8 gives white with the stored alpha and RGB24 is
// opaque.
ColorRGBA32 UnpackPixel32(const void* pixel, int format)
{
    const uint8_t* p = static_cast<const uint8_t*>(pixel);
    switch (format)
    {
    case kTexFormatAlpha8: return ColorRGBA32(255, 255, 255, p[0]);
    case kTexFormatRGB24: return ColorRGBA32(p[0], p[1], p[2], 255);
    case kTexFormatRGBA32: return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatARGB32: return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case kTexFormatBGR24: return ColorRGBA32(p[2], p[1], p[0], 255);
    case kTexFormatBGRA32: return ColorRGBA32(p[2], p[1], p[0], p[3]);
    case kTexFormatARGB4444:
    {
        const uint16_t v = Load16(p);
        // Multiplying by 17 repeats the four bits in both halves of the byte: 15 becomes 255 and 8
        // becomes 136.
        return ColorRGBA32(((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17, (v >> 12) * 17);
    }
    case kTexFormatRGBA4444:
    {
        const uint16_t v = Load16(p);
        return ColorRGBA32((v >> 12) * 17, ((v >> 8) & 15) * 17, ((v >> 4) & 15) * 17, (v & 15) * 17);
    }
    case kTexFormatRGB565:
    {
        const uint16_t v = Load16(p);
        const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        // The top bits refill the empty low ones, so full scale is reached: red 31 gives 248 | 7 =
        // 255, and 16 gives 132.
        return ColorRGBA32(uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2), 255);
    }
    default: break;
    }
    int count = 0;
    bool half = false;
    // The two unpack functions call each other, but for separate formats: UnpackPixel reads the
    // float ones itself and sends only 8-bit ones here, so the calls cannot loop.
    if (format == kTexFormatARGBFloat || FloatChannels(format, count, half))
        return ToColorRGBA32(UnpackPixel(pixel, format));
    ErrorString(kPixelReadFormatMessage);
    return ColorRGBA32();
}

ColorRGBAf UnpackPixel(const void* pixel, int format)
{
    const uint8_t* p = static_cast<const uint8_t*>(pixel);
    int count = 0;
    bool half = false;
    if (FloatChannels(format, count, half))
    {
        // Missing channels read as 1: an RFloat pixel of 0.25 becomes (0.25, 1, 1, 1).
        float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        for (int i = 0; i < count; ++i)
        {
            if (half)
                values[i] = HalfToFloat(Load16(p + i * 2));
            else
                std::memcpy(&values[i], p + i * 4, 4);
        }
        return ColorRGBAf(values[0], values[1], values[2], values[3]);
    }
    switch (format)
    {
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
    {
        // The packed formats are scaled straight to float, by about 1/15 here and 1/31 or 1/63 for
        // RGB565, rather than through the 8-bit expansion.
        const uint16_t v = Load16(p);
        const float k = 0.06666667f;
        if (format == kTexFormatARGB4444)
            return ColorRGBAf(((v >> 8) & 15) * k, ((v >> 4) & 15) * k, (v & 15) * k, (v >> 12) * k);
        return ColorRGBAf((v >> 12) * k, ((v >> 8) & 15) * k, ((v >> 4) & 15) * k, (v & 15) * k);
    }
    case kTexFormatRGB565:
    {
        const uint16_t v = Load16(p);
        return ColorRGBAf((v >> 11) * 0.032258064f, ((v >> 5) & 63) * 0.015873017f, (v & 31) * 0.032258064f, 1.0f);
    }
    case kTexFormatARGBFloat:
    {
        float v[4];
        std::memcpy(v, p, 16);
        // Alpha is the first float in memory and moves to the end.
        return ColorRGBAf(v[1], v[2], v[3], v[0]);
    }
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGR24:
    case kTexFormatBGRA32:
    {
        const ColorRGBA32 c = UnpackPixel32(pixel, format);
        return ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
    }
    default: ErrorString(kPixelReadFormatMessage); return ColorRGBAf();
    }
}

ColorRGBAf ImageRef::GetPixel(int x, int y) const
{
    // Does no range check, so x and y must already be inside. It uses the image's own row bytes,
    // so padded rows are read correctly.
    return UnpackPixel(m_Data + int64_t(y) * m_RowBytes + int64_t(x) * GetBytesPerPixel(m_Format), m_Format);
}

void SetImagePixel(const ImageRef& image, int x, int y, bool clamp, const ColorRGBAf& color)
{
    if (!image.IsValidImage())
        return;
    // After this the coordinates lie inside the image, so an outside position writes to the
    // wrapped or clamped pixel instead of being dropped. An invalid image is ignored without a
    // message.
    HandleRange(x, y, image.GetWidth(), image.GetHeight(), clamp);
    PackPixel(image.GetRowPtr(y) + int64_t(x) * GetBytesPerPixel(image.GetFormat()), color, image.GetFormat());
}

ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, int format, bool clamp, int x, int y)
{
    if (width <= 0 || height <= 0)
        return ColorRGBAf();
    // Must follow the size check, since clamping or wrapping cannot produce a valid pixel in an
    // empty image.
    HandleRange(x, y, width, height, clamp);
    if (IsCompressedTextureFormat(format))
    {
        ColorRGBAf color;
        // Each call decompresses again, for PVRTC the entire image, so reading many compressed
        // pixels one by one is costly; the block functions decompress once per rectangle.
        ReadCompressedRectangle(data, width, height, format, x, y, 1, 1, [&](int, int, const uint8_t* rgba) {
            color = ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
        });
        return color;
    }
    // The cast only satisfies ImageRef, which takes a writable pointer; the pixels are just read
    // here.
    const ImageRef image(width, height, int(GetRowBytesFromWidthAndFormat(width, format)), format,
                         const_cast<uint8_t*>(data));
    if (!image.IsValidImage())
    {
        ErrorString(kPixelReadFormatMessage);
        return ColorRGBAf();
    }
    return image.GetPixel(x, y);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, int format, bool clamp, float u, float v)
{
    // Coordinates beyond the int range (or NaN) are held inside it: they
    // wrap or clamp like any other out-of-range coordinate.
    constexpr float kLimit = 1073741824.0f;
    // No half-pixel shift is applied: at width 4, u = 0.5 gives x = 2 and reads pixel 2 unblended.
    // The limit also leaves room for x0 + 1 in an int.
    const float x = std::isnan(u) ? 0.0f : std::clamp(float(width) * u, -kLimit, kLimit);
    const float y = std::isnan(v) ? 0.0f : std::clamp(float(height) * v, -kLimit, kLimit);
    // Rounds down for negative values, where a plain cast would round towards zero: -0.25 becomes
    // about -1.25, then -1, so fx is 0.75 and stays a valid blend weight.
    const int x0 = int(x < 0.0f ? x - 0.99999994f : x);
    const int y0 = int(y < 0.0f ? y - 0.99999994f : y);
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    ColorRGBAf c[4]; // (x0, y0), (x0 + 1, y0), (x0, y0 + 1), (x0 + 1, y0 + 1)
    // True when the complete 2 x 2 square lies in the image, so that no corner needs wrapping or
    // clamping and one rectangle read can fetch all four.
    const bool inside = x0 >= 0 && y0 >= 0 && int64_t(x0) + 2 <= width && int64_t(y0) + 2 <= height;
    if (IsCompressedTextureFormat(format) && inside)
    {
        // One decompression instead of four. If it fails, the corners keep their default colour.
        ColorRGBAf block[4];
        if (GetImagePixelBlock(data, width, height, format, x0, y0, 2, 2, block))
            std::copy(block, block + 4, c);
    }
    else
    {
        // Bit 0 of i selects the column and bit 1 the row. Each corner wraps or clamps separately,
        // so at the right edge a wrapping read blends the last column with column 0.
        for (int i = 0; i < 4; ++i)
            c[i] = GetImagePixel(data, width, height, format, clamp, x0 + (i & 1), y0 + (i >> 1));
    }
    ColorRGBAf out;
    // Blends along x in both rows, then between the rows by fy.
    for (int ch = 0; ch < 4; ++ch)
        out[ch] = (c[0][ch] * (1.0f - fx) + c[1][ch] * fx) * (1.0f - fy) + (c[2][ch] * (1.0f - fx) + c[3][ch] * fx) * fy;
    return out;
}

bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int colorCount, const ColorRGBAf* colors)
{
    // Every check comes before the first write, so a failed call changes no pixel. The first
    // failure found is the one logged; sizes are tested before the colour count, whose product is
    // meaningful only for positive sizes.
    const char* failure = nullptr;
    if (IsCompressedTextureFormat(format))
        failure = kPixelWriteFormatMessage;
    else if (blockWidth <= 0 || blockHeight <= 0)
        failure = kSizeMessage;
    else if (colorCount < int64_t(blockWidth) * blockHeight)
        failure = kArrayMessage;
    else if (IsOutOfBounds(x, y, blockWidth, blockHeight, width, height))
        failure = kBoundsMessage;
    else if (!HandledByBlockWrite(format))
        failure = kPixelWriteFormatMessage;
    if (failure != nullptr)
    {
        ErrorString(failure);
        return false;
    }
    // Colours are read row by row with no gaps: pixel (i, j) of the block comes from index j *
    // blockWidth + i.
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            PackPixel(const_cast<uint8_t*>(PixelAddress(data, width, format, x + i, y + j)),
                      colors[int64_t(j) * blockWidth + i], format);
    return true;
}

namespace
{
// The block read both colour types share: compressed formats through their
// decoded RGBA bytes (`fromRGBA`), the rest through `unpack` of each pixel.
template <class Color, class FromRGBA, class Unpack>
bool ReadPixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                    int blockHeight, Color* colors, FromRGBA fromRGBA, Unpack unpack)
{
    // The colour array carries no count here, unlike in SetImagePixelBlock, so the caller must
    // provide blockWidth * blockHeight entries.
    if (!CheckReadRectangle(x, y, blockWidth, blockHeight, width, height))
        return false;
    // Must precede the format list below, which names uncompressed formats only. A failed decode
    // has already overwritten the colours with zeros, while the other failures leave them
    // untouched.
    if (IsCompressedTextureFormat(format))
        return ReadCompressedRectangle(data, width, height, format, x, y, blockWidth, blockHeight,
                                       [&](int i, int j, const uint8_t* p) {
                                           colors[int64_t(j) * blockWidth + i] = fromRGBA(p);
                                       });
    if (!HandledByBlockRead(format))
    {
        ErrorString(kPixelReadFormatMessage);
        return false;
    }
    for (int j = 0; j < blockHeight; ++j)
        for (int i = 0; i < blockWidth; ++i)
            colors[int64_t(j) * blockWidth + i] = unpack(PixelAddress(data, width, format, x + i, y + j), format);
    return true;
}
}

bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* colors)
{
    // Uncompressed float pixels keep their full value range, since UnpackPixel does not pass them
    // through 8 bits.
    return ReadPixelBlock(
        data, width, height, format, x, y, blockWidth, blockHeight, colors,
        [](const uint8_t* p) { return ColorRGBAf(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f); },
        [](const uint8_t* p, int f) { return UnpackPixel(p, f); });
}

bool GetImagePixelBlock32(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                          int blockHeight, ColorRGBA32* colors)
{
    // Compressed data is already 8-bit RGBA and is taken over without a float step; float formats
    // are reduced to 8 bits by UnpackPixel32.
    return ReadPixelBlock(
        data, width, height, format, x, y, blockWidth, blockHeight, colors,
        [](const uint8_t* p) { return ColorRGBA32(p[0], p[1], p[2], p[3]); },
        [](const uint8_t* p, int f) { return UnpackPixel32(p, f); });
}

// The returned pixels belong to the caller, who must free them under kMemTempAlloc as
// ReadCompressedRectangle does, also when decoding failed.
DecompressedBlock DecompressImageBlock(const uint8_t* data, int width, int height, int format, int x, int y, int w,
                                       int h)
{
    DecompressedBlock block;
    int rows = 0;
    if (IsPVRTCTextureFormat(format))
    {
        // PVRTC needs the full image, because each pixel is interpolated from neighbouring blocks
        // and the blocks are not stored row by row.
        block.rowWidth = width;
        rows = height;
    }
    else
    {
        const int edge = GetTextureBlockSize(format);
        // Widens the rectangle to whole blocks: with edge 4, x = 5 and w = 4, the origin is 4 and
        // the row width is 5 rounded up to 8, covering columns 4 to 11.
        block.originX = x / edge * edge;
        block.originY = y / edge * edge;
        block.rowWidth = RoundUp(x + w - block.originX, edge);
        rows = RoundUp(y + h - block.originY, edge);
    }
    const size_t bytes = size_t(block.rowWidth) * size_t(rows) * 4;
    block.pixels = static_cast<uint8_t*>(KYVEX_MALLOC(kMemTempAlloc, bytes));
    // Zeroed so that a rectangle that could not be decoded reads as transparent black instead of
    // leftover memory.
    std::memset(block.pixels, 0, bytes);
    if (IsPVRTCTextureFormat(format))
        block.decoded = DecompressPVRTC(format, width, height, data, width, block.pixels);
    return block;
}
