/*
 * Computes small RGBA pictures from a description, one texel at a time. MakePatternPixels walks
 * the rows and asks Texel for each value, which depends only on the description, the image index
 * and the position.
 */
#include "Tools/DataBuilder/Pixels/PixelPatterns.h"

#include <algorithm>
#include <cmath>

namespace
{
const std::array<UInt8, 4> kWhite = {255, 255, 255, 255};

std::array<UInt8, 4> Colour(const DescribedPixels& pixels, size_t index)
{
    return index < pixels.colours.size() ? pixels.colours[index] : kWhite;
}

std::array<UInt8, 4> Texel(const DescribedPixels& pixels, int image, int x, int y)
{
    const int w = pixels.width, h = pixels.height;
    if (pixels.pattern == "faces")
        return Colour(pixels, size_t(image));
    if (pixels.pattern == "frame")
    {
        // The outermost ring has distance 0, so a border of 1 colours just that ring and a border
        // of 0 none.
        const int fromEdge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
        return Colour(pixels, fromEdge < pixels.border ? 0 : 1);
    }
    if (pixels.pattern == "stripes")
    {
        const size_t stripes = std::max<size_t>(1, pixels.colours.size());
        // Integer division spreads any remainder: 8 texels in 3 colours give stripes of 3, 3 and
        // 2.
        return Colour(pixels, size_t(x) * stripes / size_t(w));
    }
    if (pixels.pattern == "ramp")
    {
        std::array<UInt8, 4> texel = Colour(pixels, 0);
        // Adding half the divisor rounds to nearest: at width 3 the middle texel gets 256 / 2 =
        // 128. Width 1 would divide by zero.
        texel[3] = w == 1 ? 255 : UInt8((255 * x + (w - 1) / 2) / (w - 1));
        return texel;
    }
    if (pixels.pattern == "spot")
    {
        std::array<UInt8, 4> texel = Colour(pixels, 0);
        const double dx = x + 0.5 - w / 2.0, dy = y + 0.5 - h / 2.0, radius = std::min(w, h) / 2.0;
        // Clamping comes before the squaring, which would otherwise make the corners outside the
        // circle bright again.
        const double fall = std::max(0.0, 1.0 - (dx * dx + dy * dy) / (radius * radius));
        texel[3] = UInt8(std::lround(255.0 * fall * fall));
        return texel;
    }
    // Reached by "solid" and by any name not matched above.
    return Colour(pixels, 0);
}
}

const std::vector<std::string>& PixelPatterns()
{
    static const std::vector<std::string> patterns = {"solid", "frame", "stripes", "ramp", "spot", "faces"};
    return patterns;
}

int PatternImageCount(const DescribedPixels& pixels) { return pixels.pattern == "faces" ? 6 : 1; }

std::vector<UInt8> MakePatternPixels(const DescribedPixels& pixels, int image)
{
    std::vector<UInt8> bytes;
    bytes.reserve(size_t(pixels.width) * size_t(pixels.height) * 4);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            const std::array<UInt8, 4> texel = Texel(pixels, image, x, y);
            bytes.insert(bytes.end(), texel.begin(), texel.end());
        }
    return bytes;
}
