/*
 * Compares the decode values exactly against a table of modes and colour-space flags, then checks
 * that an intensity scales the multiplier, going through the sRGB-to-linear curve first when the
 * flag is 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Shaders/Textures/HDRDecodeValues.h"

namespace
{
TEST(HDRDecodeValues, ByUsageModeAndColorSpace)
{
  struct Case
  {
    int mode, srgb;
    HDRDecodeValues expected;
  };
  const Case cases[] = {
      {1, 0, {2, 0.01f, 0, 0}},        {7, 1, {2, 0.01f, 0, 0}},      {2, 0, {5, 1, 0, 0}},
      {5, 1, {34.493244f, 2.2f, 0, 0}}, {4, 0, {2, 0.01f, -1, 0}},     {6, 0, {1, 0.01f, 0, 0}},
      {0, 1, {1, 0.01f, 0, 0}},         {99, 0, {1, 0.01f, 0, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetHDRDecodeValues(c.mode, c.srgb), c.expected) << c.mode << " " << c.srgb;
}

TEST(HDRDecodeValues, WithIntensityLinearisesInLinearSpace)
{
  EXPECT_EQ(GetHDRDecodeValuesWithIntensity(2, 1, 1.0f), (HDRDecodeValues{34.493244f, 2.2f, 0, 0}));
  const HDRDecodeValues half = GetHDRDecodeValuesWithIntensity(0, 1, 0.5f);
  EXPECT_NEAR(half[0], std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1e-6f);
  EXPECT_NEAR(half[0], 0.2140f, 1e-4f);
  EXPECT_EQ(GetHDRDecodeValuesWithIntensity(0, 0, 0.5f)[0], 0.5f);
  // Mode 1 has a multiplier of 2, so an unconverted intensity of 0.5 gives 1.
  EXPECT_EQ(GetHDRDecodeValuesWithIntensity(1, 0, 0.5f)[0], 1.0f);
  // 0.02 lies below the curve's 0.04045 threshold, so the straight segment divides it by 12.92.
  EXPECT_NEAR(GetHDRDecodeValuesWithIntensity(0, 1, 0.02f)[0], 0.02f / 12.92f, 1e-9f);
}
} // namespace
