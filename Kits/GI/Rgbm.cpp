#include "Kits/GI/Rgbm.h"

#include <algorithm>
#include <cmath>

namespace kgi
{
void EncodeRgbm(const float colour[3], float range, uint8_t out[4])
{
  const float largest = std::max({colour[0], colour[1], colour[2], 0.0f});
  if (largest <= 0.0f || range <= 0.0f)
  {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  const float multiplier = std::min(largest / range, 1.0f);
  // The tolerance keeps a multiplier that is exactly n / 255 (within float
  // error) at n rather than n + 1.
  const int alpha = std::clamp(int(std::ceil(multiplier * 255.0f - 1e-3f)), 1, 255);
  const float scale = float(alpha) / 255.0f * range;
  for (int i = 0; i < 3; ++i)
  {
    const float value = std::clamp(colour[i] / scale, 0.0f, 1.0f);
    out[i] = uint8_t(value * 255.0f + 0.5f);
  }
  out[3] = uint8_t(alpha);
}

void DecodeRgbm(const uint8_t texel[4], float range, float colour[3])
{
  const float scale = float(texel[3]) / 255.0f * range / 255.0f;
  for (int i = 0; i < 3; ++i)
    colour[i] = float(texel[i]) * scale;
}
} // namespace kgi
