/*
 * Maps a texture's usage mode and colour space to its four decode constants, with a second variant
 * that folds an intensity into the first constant.
 */
#include "Runtime/Shaders/Textures/HDRDecodeValues.h"

#include "Runtime/Foundation/Color/GammaConversion.h"

namespace
{
constexpr float kRGBMRangeLinear = 34.493244f; // 5^2.2
constexpr float kGammaExponent = 2.2f;
} // namespace

HDRDecodeValues GetHDRDecodeValues(int usageMode, int srgb)
{
  switch (usageMode)
  {
  case 1:
  case 7: return {2.0f, 0.01f, 0.0f, 0.0f};
  case 2:
  case 5: return srgb != 0 ? HDRDecodeValues{kRGBMRangeLinear, kGammaExponent, 0, 0} : HDRDecodeValues{5.0f, 1.0f, 0, 0};
  case 4: return {2.0f, 0.01f, -1.0f, 0.0f};
  default: return {1.0f, 0.01f, 0.0f, 0.0f};
  }
}

HDRDecodeValues GetHDRDecodeValuesWithIntensity(int usageMode, int srgb, float intensity)
{
  // Modes 0, 1, 2, 5 and 7 apply the intensity; the others ignore it. Mode 5 with srgb 0 and
  // intensity 2 gives (10, 1, 0, 0).
  switch (usageMode)
  {
  case 0: return {srgb != 0 ? GammaToLinear(intensity) : intensity, 0.01f, 0.0f, 0.0f};
  case 1:
  case 7: return {2.0f * intensity, 0.01f, 0.0f, 0.0f};
  case 2:
  case 5:
    return srgb != 0 ? HDRDecodeValues{GammaToLinear(intensity) * kRGBMRangeLinear, kGammaExponent, 0, 0}
                     : HDRDecodeValues{5.0f * intensity, 1.0f, 0, 0};
  case 4: return {2.0f, 0.01f, -1.0f, 0.0f};
  default: return {1.0f, 0.01f, 0.0f, 0.0f};
  }
}
