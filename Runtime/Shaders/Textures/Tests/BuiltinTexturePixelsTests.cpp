// The built-in textures' pixel generators at chosen pixels, against the
// formulas written out here.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Shaders/Textures/BuiltinTextures.h"

using namespace BuiltinTexturePixels;

TEST(BuiltinTexturePixels, TheFirstRandomStepAfterTheSeed)
{
    // With x = 0 the term x ^ (x << 11) of an xorshift128 step is 0, which leaves w ^ (w >> 19).
    // The other words move down one place, so x takes the old 1 and z the old w.
    RandomState state = {0, 1, 0x6C078966u, 0x714ACB3Fu};
    const uint32_t w = 0x714ACB3Fu;
    EXPECT_EQ(NextRandom(state), w ^ (w >> 19));
    EXPECT_EQ(state.x, 1u);
    EXPECT_EQ(state.z, 0x714ACB3Fu);
    uint8_t rgba[4];
    RandomRotationPixel(0, rgba); // angle 0: (1, 0.5, 0.5)
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 128);
    EXPECT_EQ(rgba[2], 128);
    EXPECT_EQ(rgba[3], 255);
}

TEST(BuiltinTexturePixels, HaloCentreRimAndCorner)
{
    // Pixel centres lie half a pixel in, so even this one is 0.5 / 32 off centre on both axes; the
    // loss is about 0.12 of 255 and rounds away.
    EXPECT_EQ(HaloAlpha(32, 32, 64, 64), 255);
    // u = -31.5 / 32, v = 0.5 / 32: (1 - r^2) x 255 + 0.5 truncated.
    const float u = -31.5f / 32, v = 0.5f / 32;
    // r^2 is about 0.969, which leaves 7.84 and rounds to 8. In the corner below r^2 is about
    // 1.94, so the alpha is clamped to 0.
    EXPECT_EQ(HaloAlpha(0, 32, 64, 64), static_cast<uint8_t>((1 - (u * u + v * v)) * 255 + 0.5f));
    EXPECT_EQ(HaloAlpha(0, 0, 64, 64), 0);
}

TEST(BuiltinTexturePixels, AttenuationEitherSideOfTheFadeStart)
{
    // These are about 0.6396 and 0.6406, the neighbouring steps of 1/1024 around the fade start at
    // 0.64. The fade factor falls from 1 there to 0 at distance 1.
    const float before = 655.0f / 1024, after = 656.0f / 1024;
    EXPECT_FLOAT_EQ(Attenuation(before), 1 / (1 + 25 * before));
    EXPECT_FLOAT_EQ(Attenuation(after), 1 / (1 + 25 * after) * ((after - 0.64000005f) / -0.35999995f + 1));
    EXPECT_FLOAT_EQ(Attenuation(0), 1);
    EXPECT_EQ(Attenuation(1.5f), 0);
    EXPECT_EQ(ToShort(Attenuation(0)), 65535);
    EXPECT_EQ(ToByte(0.5f), 128);
}

TEST(BuiltinTexturePixels, NHxRoughnessAtChosenPixels)
{
    // x = 255, y = 0: r = 0, so the last column fades to 0.
    EXPECT_EQ(NHxRoughness(255, 0, 256, 64), 0);
    EXPECT_EQ(NHxRoughness(0, 10, 256, 64), 0); // n = 0
    const float n = std::pow(250.0f / 255, 0.25f), r = 10 / 63.5f;
    const float t = std::log2((1 - r) * 0.968f + 0.03f), p = 0.25f * (10 / t) * (10 / t);
    const float v = (p + 2) / 6.2831855f * std::pow(n, p) / 445.72195f;
    // Here v is about 0.0185. The two bounds keep the expectation on the power part of the sRGB
    // curve, away from its linear start and the upper clamp.
    ASSERT_GT(v, 0.0031308f);
    ASSERT_LT(v, 1.0f);
    EXPECT_NEAR(NHxRoughness(250, 10, 256, 64), 1.055f * std::pow(v, 0.41666f) - 0.055f, 1e-6f);
}

TEST(BuiltinTexturePixels, DitherLayerLCoversLPixelsThenLPlusOne)
{
    uint8_t layers[256];
    DitherMaskLayers(layers);
    for (int layer = 0; layer < 16; ++layer)
    {
        int covered = 0;
        for (int j = 0; j < 16; ++j)
            covered += layers[16 * layer + j] == 255 ? 1 : 0;
        // Coverage steps from 7 pixels in layer 7 to 9 in layer 8, leaving out 8, so that layer 15
        // covers all 16.
        EXPECT_EQ(covered, layer <= 7 ? layer : layer + 1) << "layer " << layer;
    }
}
