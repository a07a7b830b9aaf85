/*
 * Fills an RGBA8 image pixel by pixel from resolved parameters. RenderGenerator picks the formula;
 * the computed patterns run through ForEachPixel, which gives a shading lambda the pixel's
 * position and destination, and Paint or Blend turn float colours into bytes through UnitToByte.
 * The image case instead resamples the caller's pixels by nearest neighbour. Nothing is kept
 * between calls, so the result depends on the arguments alone.
 */
#include "Kits/Procedural/Generators.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ProceduralRender
{
namespace
{
using ProceduralPackage::Generator;
using ProceduralPackage::Mix;

void Paint(const float* colour, uint8_t* out)
{
    for (int c = 0; c < 4; ++c)
        out[c] = UnitToByte(colour[c]);
}

void Blend(const float* from, const float* to, float t, uint8_t* out)
{
    for (int c = 0; c < 4; ++c)
        out[c] = UnitToByte(from[c] + (to[c] - from[c]) * t);
}

// Pseudo-random value in [0, 1) for one lattice corner, the same for a given seed and corner.
// Corners repeat after `cells` steps, so the noise tiles: with 4 cells, i = 4 reads corner 0 and i
// = -1 reads corner 3.
float Lattice(uint32_t seed, int i, int j, int cells)
{
    // The second % is needed because C++ remainders keep the sign: -1 % 4 is -1, and adding 4
    // gives 3.
    const uint32_t x = uint32_t(((i % cells) + cells) % cells);
    const uint32_t y = uint32_t(((j % cells) + cells) % cells);
    // The upper 24 bits fit a float exactly, so dividing by 2^24 stays below 1.
    return float(Mix(seed ^ Mix(x ^ Mix(y + 0x9E3779B9u))) >> 8) / 16777216.0f;
}

// The slope is zero at 0 and 1, so neighbouring noise cells join without a crease.
float Smooth(float t)
{
    return t * t * (3 - 2 * t);
}

// int(value) within 1..2^20; NaN counts as 1.
int CellCount(float value)
{
    constexpr float kMost = 1 << 20;
    // The comparisons come before the cast because converting NaN or an out-of-range float to int
    // is undefined.
    return value >= kMost ? int(kMost) : value >= 1 ? int(value) : 1;
}

template <typename Shade>
void ForEachPixel(int width, int height, uint8_t* out, Shade shade)
{
    // u and v are taken at pixel centres: with width 4, x = 0 gives 0.125 and x = 3 gives 0.875.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shade(x, y, (x + 0.5f) / float(width), (y + 0.5f) / float(height), out + (size_t(y) * width + x) * 4);
}

// One pixel of an image input as RGBA8 (16-bit channels keep their high byte).
void ReadImagePixel(const SubstanceTextureInput& image, int x, int y, uint8_t* out)
{
    const int bytes = ImageBytesPerPixel(image.pixelFormat);
    const bool wide = (image.pixelFormat & Substance_PF_16b) != 0;
    const int channels = bytes / (wide ? 2 : 1);
    const uint8_t* pixel = static_cast<const uint8_t*>(image.pixels) + (size_t(y) * image.width + x) * bytes;
    // Alpha starts opaque for formats without it; a single channel is spread to grey below.
    uint8_t read[4] = {0, 0, 0, 255};
    for (int c = 0; c < channels; ++c)
        read[c] = wide ? pixel[2 * c + 1] : pixel[c]; // little-endian uint16: high byte second
    if (channels == 1)
        read[1] = read[2] = read[0];
    std::memcpy(out, read, 4);
}

void RenderImage(const SubstanceTextureInput* image, int width, int height, uint8_t* out)
{
    // Without a usable source the image becomes transparent black, so `out` is written on this
    // path too.
    if (!image || !image->pixels || image->width == 0 || image->height == 0 ||
        ImageBytesPerPixel(image->pixelFormat) == 0)
    {
        std::memset(out, 0, size_t(width) * height * 4);
        return;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The source pixel under the destination pixel's centre, in 64-bit integers so the
            // products do not overflow. Shrinking 4 pixels to 2, x = 0 gives 1 * 4 / 4 = 1 and x =
            // 1 gives 3 * 4 / 4 = 3; the result stays below the source size.
            const int sx = int((2 * int64_t(x) + 1) * image->width / (2 * int64_t(width)));
            const int sy = int((2 * int64_t(y) + 1) * image->height / (2 * int64_t(height)));
            ReadImagePixel(*image, sx, sy, out + (size_t(y) * width + x) * 4);
        }
}
} // namespace

uint8_t UnitToByte(float c)
{
    // The negated test also catches NaN, which would pass a plain c <= 0.
    if (!(c > 0))
        return 0;
    return c >= 1 ? 255 : uint8_t(std::floor(c * 255.0f + 0.5f));
}

int ImageBytesPerPixel(unsigned int pixelFormat)
{
    const int scale = (pixelFormat & Substance_PF_16b) ? 2 : 1;
    switch (pixelFormat & ~Substance_PF_16b)
    {
    case Substance_PF_RGBA: return 4 * scale;
    case Substance_PF_RGB: return 3 * scale;
    case Substance_PF_L: return 1 * scale;
    default: return 0;
    }
}

void RenderGenerator(Generator generator, const GeneratorInputs& inputs, int width, int height, uint8_t* out)
{
    const float* p0 = inputs.parameters[0];
    const float* p1 = inputs.parameters[1];
    const float* p2 = inputs.parameters[2];
    switch (generator)
    {
    case Generator::Solid:
        ForEachPixel(width, height, out, [&](int, int, float, float, uint8_t* pixel) { Paint(p0, pixel); });
        return;
    case Generator::LinearGradient:
    {
        const float dx = p2[2] - p2[0], dy = p2[3] - p2[1];
        const float length2 = dx * dx + dy * dy;
        ForEachPixel(width, height, out, [&](int, int, float u, float v, uint8_t* pixel) {
            // Projects the pixel onto the line from (p2[0], p2[1]) to (p2[2], p2[3]). Equal end
            // points have no direction, so the image is p0 throughout.
            const float t = length2 > 0 ? std::clamp(((u - p2[0]) * dx + (v - p2[1]) * dy) / length2, 0.0f, 1.0f) : 0;
            Blend(p0, p1, t, pixel);
        });
        return;
    }
    case Generator::Checker:
    {
        const int64_t across = CellCount(p2[0]), down = CellCount(p2[1]);
        ForEachPixel(width, height, out, [&](int x, int y, float, float, uint8_t* pixel) {
            // Cell column plus cell row, odd sums taking p1. With width 8 and 2 cells across, x =
            // 3 gives column 0 and x = 4 gives column 1.
            Paint((x * across / width + y * down / height) % 2 ? p1 : p0, pixel);
        });
        return;
    }
    case Generator::ValueNoise:
    {
        const int cells = CellCount(p2[0]);
        const float speed = p2[1];
        ForEachPixel(width, height, out, [&](int, int, float u, float v, uint8_t* pixel) {
            // Reducing the animated coordinate to one period keeps the later int casts in range
            // however large time grows. It can still be negative, which Lattice wraps.
            float px = std::fmod(u * cells + inputs.time * speed, float(cells));
            if (!std::isfinite(px))
                px = 0;
            const float py = v * cells;
            const float fx0 = std::floor(px), fy0 = std::floor(py);
            const int ix = int(fx0), iy = int(fy0);
            const float sx = Smooth(px - fx0), sy = Smooth(py - fy0);
            const float top = Lattice(inputs.seed, ix, iy, cells) +
                              (Lattice(inputs.seed, ix + 1, iy, cells) - Lattice(inputs.seed, ix, iy, cells)) * sx;
            const float bottom =
                Lattice(inputs.seed, ix, iy + 1, cells) +
                (Lattice(inputs.seed, ix + 1, iy + 1, cells) - Lattice(inputs.seed, ix, iy + 1, cells)) * sx;
            Blend(p0, p1, top + (bottom - top) * sy, pixel);
        });
        return;
    }
    case Generator::Image:
        RenderImage(inputs.image, width, height, out);
        return;
    }
}
} // namespace ProceduralRender
