#pragma once
// The generated pictures of the description's `pixels` line, for fixtures
// that need known texels without an image file:
//   solid    every texel in the first colour;
//   frame    texels less than `border` from an edge in the first colour,
//            the others in the second;
//   stripes  as many vertical stripes of equal width as there are colours,
//            in their order from the left;
//   ramp     the first colour with its alpha rising from 0 at the left
//            column to 255 at the right one (255 * x / (width - 1), rounded);
//   spot     the first colour with its alpha falling smoothly from the centre
//            to 0 at the inscribed circle and beyond (255 (1 - d^2)^2, d the
//            texel centre's distance from the picture's centre over half
//            the shorter side, rounded): a soft round light;
//   faces    a cube map (six square faces, a power of two a side, in the
//            device's face order +x, -x, +y, -y, +z, -z), face i all in
//            colour i.
// Colours not given are opaque white. Pure functions.
#include "Tools/DataBuilder/DataDescription.h"

#include <string>
#include <vector>

// Largest edge a pixels line takes.
constexpr int kMaxPatternSize = 4096;

// The pattern names, as the description writes them.
const std::vector<std::string>& PixelPatterns();

// How many images the pattern makes: 6 for a cube map's faces, else 1.
int PatternImageCount(const DescribedPixels& pixels);

// width x height RGBA texels of image `image`, 4 bytes each, the bottom row
// first (as textures store their rows).
std::vector<UInt8> MakePatternPixels(const DescribedPixels& pixels, int image = 0);
