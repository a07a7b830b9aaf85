#pragma once
// Decode constants that shaders need to turn an HDR-encoded texture (RGBM
// or double-LDR) into linear colour: the "_HDR" vectors of texture
// properties and the reflection probes' values. Pure.
#include <array>

using HDRDecodeValues = std::array<float, 4>;

// `usageMode` is the texture's usage mode; `srgb` its colour space when the
// project renders in linear space, else 0.
HDRDecodeValues GetHDRDecodeValues(int usageMode, int srgb);
// The same scaled by an intensity (reflection probes).
HDRDecodeValues GetHDRDecodeValuesWithIntensity(int usageMode, int srgb, float intensity);
