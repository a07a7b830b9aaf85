#pragma once
// Per-pixel access to raw image memory: packing a colour into a pixel of
// a texture format and unpacking it again, single pixels with clamped or
// repeated coordinates, bilinear samples, and rectangle reads and writes
// with their argument checks. Compressed images are read by decoding the
// blocks that cover the request (PVRTC only; other compressed formats
// read as zeros and report the unsupported-format message).
//
// Threading: pure functions of their arguments; callers keep the image
// data to themselves while writing. Failures are logged as errors and
// leave the image and the output untouched.
#include <cstdint>

#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Image/Image.h"

// Messages of the pixel API.
extern const char* const kPixelReadFormatMessage;
extern const char* const kPixelWriteFormatMessage;

void PackPixel32(void* pixel, ColorRGBA32 color, int format);
void PackPixel(void* pixel, const ColorRGBAf& color, int format);
ColorRGBA32 UnpackPixel32(const void* pixel, int format);
ColorRGBAf UnpackPixel(const void* pixel, int format);
// Each channel clamped to 0..1, scaled to 255 and rounded.
ColorRGBA32 ToColorRGBA32(const ColorRGBAf& color);

// Clamp: true for the clamp wrap mode, false for repeat.
void SetImagePixel(const ImageRef& image, int x, int y, bool clamp, const ColorRGBAf& color);
ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, int format, bool clamp, int x, int y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, int format, bool clamp, float u, float v);

// Colours are row-major from the rectangle's first row.
bool SetImagePixelBlock(uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, int colorCount, const ColorRGBAf* colors);
bool GetImagePixelBlock(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                        int blockHeight, ColorRGBAf* colors);
bool GetImagePixelBlock32(const uint8_t* data, int width, int height, int format, int x, int y, int blockWidth,
                          int blockHeight, ColorRGBA32* colors);

// RGBA32 pixels covering (x, y, w, h) of a compressed image, in a zeroed
// TempAlloc buffer the caller frees. The buffer starts at pixel
// (originX, originY) with rows rowWidth pixels long. Answers false (the
// buffer still zeroed) when the format cannot be decoded.
struct DecompressedBlock
{
    uint8_t* pixels = nullptr;
    int rowWidth = 0;
    int originX = 0;
    int originY = 0;
    bool decoded = false;
};
DecompressedBlock DecompressImageBlock(const uint8_t* data, int width, int height, int format, int x, int y, int w,
                                       int h);
