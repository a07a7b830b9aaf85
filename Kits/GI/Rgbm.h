#pragma once
// 8-bit RGBM: colour = rgb / 255 x (a / 255) x range. The kit writes its
// irradiance and cube-map outputs with kOutputRgbmRange and reads emission
// texels with the range the host gives. Pure.
#include <cstdint>

namespace kgi
{
constexpr float kOutputRgbmRange = 5.0f;

// Byte orders of written texels.
enum ByteOrder : int32_t
{
  kByteOrderBGRA = 0,
  kByteOrderRGBA = 1,
};

// Linear colour to RGBM bytes in RGBA order. Black is (0, 0, 0, 0); colours
// past the range are clamped to it; the multiplier is rounded up so that no
// channel needs more than 255.
void EncodeRgbm(const float colour[3], float range, uint8_t out[4]);
void DecodeRgbm(const uint8_t texel[4], float range, float colour[3]);
} // namespace kgi
