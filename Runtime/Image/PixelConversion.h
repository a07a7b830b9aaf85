#pragma once
// Row-at-a-time conversion between pixel layouts: integer layouts through a
// 13 x 13 table of direct converters or two stages through B8G8R8A8, float
// and half layouts through an 8 x 8 table, integer <-> float conversion of
// whole images, channel clearing and vertical flipping.
//
// Threading: converters and temporaries belong to one call; the tables are
// read-only. A pair without a converter is reported by an invalid
// RowConverter (IsValid false); callers must not run it.
#include <cstdint>
#include <memory>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Image/PixelLayout.h"

// An image as the blitter sees it: row 0 first, rows rowBytes apart.
struct BlitterImage
{
    int64_t width = 0;
    int64_t height = 0;
    int64_t rowBytes = 0;
    int32_t layout = kLayoutNone;
    uint8_t* data = nullptr;

    bool IsEmpty() const { return width <= 0 || height <= 0 || data == nullptr; }
    uint8_t* Row(int64_t y) const { return data + y * rowBytes; }
};

// An owning temporary: tight rows, bytes per pixel x (width x height + 1).
class BlitterTempImage : public BlitterImage
{
public:
    BlitterTempImage(int64_t width, int64_t height, int32_t layout);

private:
    std::unique_ptr<uint8_t[]> m_Storage;
};

// One row's work for a converter or scaler.
struct BlitterRowJob
{
    void* destination;
    const void* source;
    const void* source2;  // second source row (scalers)
    int64_t count;        // pixels written
    uint32_t x;           // 16.16 start position (scalers)
    uint32_t xStep;       // 16.16 step (scalers)
    uint32_t yFraction;   // 16-bit vertical fraction (bilinear scalers)
    int64_t sourceWidth;  // pixels in a source row (scalers never read past it)
};

typedef void (*BlitterRowFunction)(const BlitterRowJob& job);

enum BlitterFunctionKind
{
    kBlitterConvert = 1,
    kBlitterNearest = 2,
    kBlitterBilinear = 3,
};

// The integer converter from -> to, the nearest scaler of from's pixel
// size, or the bilinear scaler of from; null when there is none.
BlitterRowFunction GetBlitterFunction(int from, int to, BlitterFunctionKind kind);
// The float/half converter from -> to (both 16..23, distinct), else null.
BlitterRowFunction GetFloatRowConverter(int from, int to);

// Converts rows between two integer layouts, directly or through
// B8G8R8A8 with a row buffer that grows as needed.
class RowConverter
{
public:
    RowConverter() = default;
    RowConverter(const RowConverter&) = delete;
    RowConverter& operator=(const RowConverter&) = delete;

    bool IsValid() const { return m_Direct != nullptr || (m_ToHub != nullptr && m_FromHub != nullptr); }
    void Run(const BlitterRowJob& job);

private:
    friend bool GetRowConverter(int from, int to, RowConverter& converter);
    BlitterRowFunction m_Direct = nullptr;
    BlitterRowFunction m_ToHub = nullptr;
    BlitterRowFunction m_FromHub = nullptr;
    std::unique_ptr<uint32_t[]> m_Buffer;
    int64_t m_BufferPixels = 0;
};

// Fills `converter` for from -> to; false when the pair has none.
bool GetRowConverter(int from, int to, RowConverter& converter);

// Unscaled conversion of the overlap (min widths x min heights) from row 0.
// Between two integer layouts; false, writing nothing, without a converter.
bool ConvertIntegerPixels(const BlitterImage& destination, const BlitterImage& source);
// Each returns false, writing nothing, when the integer side has no
// conversion through B8G8R8A8.
bool ConvertToFloatPixels(const BlitterImage& destination, const BlitterImage& source);
bool ConvertFromFloatPixels(const BlitterImage& destination, const BlitterImage& source);
void ConvertFloatToFloatPixels(const BlitterImage& destination, const BlitterImage& source);

// Sets the colour channels (flags bit 0) and/or the alpha channel (bit 1)
// of every pixel. Float and half images are refused with a message.
void ClearPixels(const BlitterImage& image, ColorRGBA32 color, int flags);
// Mirrors the rows top to bottom in place.
void FlipPixelsY(const BlitterImage& image);
