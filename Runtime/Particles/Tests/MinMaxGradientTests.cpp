/*
 * Checks how a colour is picked from one or two colours or gradients, down to the exact byte. A
 * time is first turned into a 16-bit key by GradientKey, then EvaluateGradientKeys gives the
 * packed colour at that key, and LerpPackedColor blends two packed colours by a weight. Evaluate
 * joins these steps according to the state, with the random weight as its second argument.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Particles/MinMaxGradient.h"

namespace
{
constexpr ColorRGBA32 kRed{255, 0, 0, 255};
constexpr ColorRGBA32 kBlue{0, 0, 255, 255};

// Red at 0 fading to blue at 1, alpha 255 then 0 from 0.5 on.
GradientNEW RedToBlue()
{
    GradientNEW gradient;
    // Colour and alpha share the key entries but have separate times, so entry 1 is reached by
    // both at 65535 while alpha leaves entry 0 only at 32768.
    gradient.m_Keys[0] = ColorRGBA32(255, 0, 0, 255);
    gradient.m_Keys[1] = ColorRGBA32(0, 0, 255, 0);
    gradient.m_ColorTimes[0] = 0;
    gradient.m_ColorTimes[1] = 65535;
    gradient.m_AlphaTimes[0] = 32768;
    gradient.m_AlphaTimes[1] = 65535;
    return gradient;
}

TEST(MinMaxGradientTest, TimesBecomeSixteenBitKeys)
{
    struct Case
    {
        float t;
        uint32_t key;
    };
    // Times outside 0..1 are clamped and NaN becomes 0, so the key fits in 16 bits for any input.
    const Case cases[] = {{-1.0f, 0},      {0.0f, 0},          {0.5f, 32768}, {1.0f, 65535},
                          {1.2f, 65535},   {1e-6f, 0},         {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 65535}};
    for (const Case& c : cases)
        EXPECT_EQ(c.key, GradientKey(c.t)) << c.t;
}

TEST(MinMaxGradientTest, AGradientBeyondItsEndsHoldsItsEndColours)
{
    MinMaxGradient value;
    value.minMaxState = kGradientGradient;
    value.maxGradient = RedToBlue();
    const ColorRGBA32 early = value.Evaluate(-1.0f, 0);
    const ColorRGBA32 late = value.Evaluate(1.2f, 0);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), early);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 0), late);
    EXPECT_EQ(EvaluateGradientKeys(value.maxGradient, 0), early.GetPacked());
    EXPECT_EQ(EvaluateGradientKeys(value.maxGradient, 65535), late.GetPacked());
    // Half way: the colour keys interpolate by 128/256, alpha is still at its first key.
    const ColorRGBA32 middle = value.Evaluate(0.5f, 0);
    // 255 * 128 / 256 is 127.5, and both the falling red and the rising blue round down to 127.
    EXPECT_EQ(127, middle.r);
    EXPECT_EQ(127, middle.b);
    EXPECT_EQ(255, middle.a);
}

TEST(MinMaxGradientTest, FewerThanTwoColourKeysTintByAlphaOnly)
{
    GradientNEW gradient = RedToBlue();
    gradient.m_NumColorKeys = 1;
    // With a single colour key the colour part is white, and the alpha keys still give 0 at the
    // end.
    const ColorRGBA32 c = ColorRGBA32::FromPacked(EvaluateGradientKeys(gradient, 65535));
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 0), c);
    gradient.m_NumAlphaKeys = 0;
    EXPECT_EQ(0xFFFFFFFFu, EvaluateGradientKeys(gradient, 65535));
}

// Two lanes of one word: red with blue, green with alpha. A falling lower
// channel borrows from the one above, which the carry of the sum returns.
TEST(MinMaxGradientTest, PackedInterpolationTable)
{
    struct Case
    {
        // The weight f runs from 0 to 256, not 255, so that 256 reaches c1 exactly. In the last
        // case the red and blue lane differs by 0x00400000 - 0x00200010 = 0x001FFFF0; times 128
        // and shifted down by 8 that is 0x000FFFF8, and adding c0 gives 0x00300008.
        uint32_t c0, c1, f, expected;
    };
    const Case cases[] = {
        {0x00000000u, 0xFFFFFFFFu, 0, 0x00000000u},
        {0x00000000u, 0xFFFFFFFFu, 256, 0xFFFFFFFFu},
        {0x00000000u, 0xFFFFFFFFu, 128, 0x7F7F7F7Fu},
        {kRed.GetPacked(), kBlue.GetPacked(), 128, 0xFF7F007Fu},
        {0x000000FFu, 0x000000FFu, 77, 0x000000FFu},
        {0x00000010u, 0x00000000u, 16, 0x0000000Fu},
        {0x00200010u, 0x00400000u, 128, 0x00300008u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, LerpPackedColor(c.c0, c.c1, c.f)) << std::hex << c.c0 << " " << c.c1 << " " << c.f;
}

TEST(MinMaxGradientTest, ValuesByState)
{
    MinMaxGradient value;
    value.minColor = kRed;
    value.maxColor = kBlue;
    value.maxGradient = RedToBlue();
    EXPECT_EQ(kBlue, value.Evaluate(0.5f, 0));
    value.minMaxState = kGradientTwoColors;
    // The time plays no part between two colours: weight 0 gives minColor at 0.9 as well.
    EXPECT_EQ(kRed, value.Evaluate(0.9f, 0));
    EXPECT_EQ(ColorRGBA32::FromPacked(LerpPackedColor(kRed.GetPacked(), kBlue.GetPacked(), 200)),
              value.Evaluate(0.9f, 200));
    value.minMaxState = kGradientTwoGradients;
    value.minGradient = GradientNEW();  // white
    // Both gradients are sampled at the same key before the blend by 64 / 256.
    const uint32_t key = GradientKey(0.25f);
    EXPECT_EQ(LerpPackedColor(0xFFFFFFFFu, EvaluateGradientKeys(value.maxGradient, key), 64),
              value.Evaluate(0.25f, 64).GetPacked());
}
} // namespace
