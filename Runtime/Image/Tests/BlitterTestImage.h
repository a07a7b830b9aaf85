#pragma once
// Test helper: a blitter image over a vector of pixels with tight rows.
#include <vector>

#include "Runtime/Image/PixelConversion.h"

template <class T>
BlitterImage View(std::vector<T>& pixels, int64_t width, int64_t height, int layout)
{
    const int64_t bytes = GetPixelLayoutDesc(layout).BytesPerPixel();
    return {width, height, bytes * width, layout, reinterpret_cast<uint8_t*>(pixels.data())};
}
