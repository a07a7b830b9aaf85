/*
 * Moves colour channels between gamma and linear space with piecewise curves; the array versions
 * run the scalar functions over three floats in place.
 */
#include "Runtime/Foundation/Color/GammaConversion.h"

#include <cmath>

#include "Runtime/Foundation/Color/ColorSpace.h"

float GammaToLinear(float value)
{
  if (value <= 0.04045f)
    return value / 12.92f;
  if (value < 1.0f)
    return powf((value + 0.055f) / 1.055f, 2.4f);
  return powf(value, 2.2f);
}

float LinearToGamma(float value)
{
  if (value <= 0.0f)
    return 0.0f;
  if (value <= 0.0031308f)
    return value * 12.92f;
  // Linear 0.5 comes out near 0.735. This curve approaches 1 at 1, where the last branch takes
  // over.
  if (value < 1.0f)
    return 1.055f * powf(value, 0.41666f) - 0.055f;
  return powf(value, 0.45454547f);
}

bool IsLinearColorSpace() { return GetActiveColorSpace() == kLinearColorSpace; }

void GammaToLinearRGB(float color[4])
{
  for (int i = 0; i < 3; ++i)
    color[i] = GammaToLinear(color[i]);
}

void LinearToGammaRGB(float color[4])
{
  for (int i = 0; i < 3; ++i)
    color[i] = LinearToGamma(color[i]);
}
