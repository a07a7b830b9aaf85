#pragma once
// Copying one blitter image into another with layout conversion and
// nearest or bilinear scaling in 16.16 fixed point; float and half images
// take a single-precision bilinear path. Also the unscaled placement of one
// image inside another.
//
// Threading: a blit touches only its two images and its own buffers.
// Failures (a float scaling the filter cannot do, a layout pair without a
// converter) are logged as errors and leave the destination untouched;
// BlitPixels and BlitFloatPixels then answer false.
#include <cstdint>

#include "Runtime/Image/PixelConversion.h"

enum BlitMode
{
    kBlitCopy = 0,     // convert the overlap, no scaling
    kBlitNearest = 1,  // scale with nearest-pixel sampling
    kBlitBilinear = 2, // scale bilinearly
};

struct RectInt
{
    int32_t x, y, width, height;
};

bool BlitPixels(const BlitterImage& destination, const BlitterImage& source, int mode);
bool BlitFloatPixels(const BlitterImage& destination, const BlitterImage& source, int mode);
// Bilinear scaling between two images of the same 128-bit float layout.
bool BlitBilinearFloat(const BlitterImage& destination, const BlitterImage& source);
// Copies `source` unscaled with its pixel (0, 0) at (x, y) of `destination`;
// only the overlap is written.
void BlitSubRect(const BlitterImage& destination, int x, int y, const BlitterImage& source);
void IntersectRectInt(RectInt& a, const RectInt& b);

// Row scalers of the function table.
BlitterRowFunction GetNearestRowScaler(int bytesPerPixel);
BlitterRowFunction GetBilinearRowScaler(int layout);
