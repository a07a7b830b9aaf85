/*
 * Checks colour packing and parsing, half-float conversion, the choice of the active colour space
 * and the conversion of float colours to bytes, mostly with tables of inputs and expected results.
 * The colour-space tests install hooks that answer from globals in this file, so a case sets the
 * globals before it queries. At their end they put back default hooks, and the logging test also
 * removes its log handler.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Color/ColorString.h"
#include "Runtime/Foundation/Color/Half.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"

TEST(ColorRGBA32, PackedFormHasRedInTheLowestByte)
{
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255).GetPacked(), 0xff0000ffu);
    // The lowest byte 0x44 is red, then come green 0x33, blue 0x22 and alpha 0x11.
    EXPECT_EQ(ColorRGBA32::FromPacked(0x11223344u), ColorRGBA32(0x44, 0x33, 0x22, 0x11));
}

TEST(ColorString, Cases)
{
    struct Case { std::string text; bool ok; uint32_t rgba; }; // rgba as written: 0xRRGGBBAA
    // Short forms double their digits: "#f80" reads as ff, 88, 00 with alpha ff. Names match in
    // any letter case, and a refused text gives opaque white.
    const Case cases[] = {
        {"#f80", true, 0xff8800ff},
        {"#F808", true, 0xff880088},
        {"#12345", false, 0xffffffff},
        {"#0123456789", false, 0xffffffff},
        {"#GG0000", false, 0xffffffff},
        {"#", false, 0xffffffff},
        {"#a1b2c3", true, 0xa1b2c3ff},
        {"#a1b2c3d4", true, 0xa1b2c3d4},
        {"Magenta", true, 0xff00ffff},
        {"MAGENTA", true, 0xff00ffff},
        {"gray", false, 0xffffffff},
        {"grey", true, 0x808080ff},
        {"lightblue", true, 0xadd8e6ff},
        {"darkBlue", true, 0x0000a0ff},
        {"brown", true, 0xa52a2aff},
        {"", false, 0xffffffff},
        {"redx", false, 0xffffffff},
    };
    for (const Case& c : cases)
    {
        // The start value differs from every expected colour, so a parse that leaves the output
        // untouched fails the comparison, even where the text is refused.
        ColorRGBA32 color(1, 2, 3, 4);
        EXPECT_EQ(ParseColorString(c.text.c_str(), color), c.ok) << c.text;
        // The table writes red in the top byte, the reverse of the packed form, so the bytes are
        // taken out by shifts and not with FromPacked.
        ColorRGBA32 expected(uint8_t(c.rgba >> 24), uint8_t(c.rgba >> 16), uint8_t(c.rgba >> 8), uint8_t(c.rgba));
        EXPECT_EQ(color, expected) << c.text;
    }
}

TEST(Half, ToFloat)
{
    struct Case { uint16_t half; float value; };
    // 0x3555 has exponent bits 13 and mantissa 341, so its value is (1 + 341/1024) / 4 =
    // 0.333251953125.
    const Case cases[] = {
        {0x3c00, 1.0f},
        {0xc000, -2.0f},
        {0x7bff, 65504.0f},
        {0x0001, std::ldexp(1.0f, -24)}, // smallest subnormal
        {0x03ff, std::ldexp(1023.0f, -24)}, // largest subnormal
        {0x0400, std::ldexp(1.0f, -14)},
        {0x7c00, INFINITY},
        {0xfc00, -INFINITY},
        {0x3555, 0.333251953125f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HalfToFloat(c.half), c.value) << std::hex << c.half;
    // Negative zero compares equal to zero, so its sign bit needs a check of its own.
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)) && HalfToFloat(0x8000) == 0.0f);
    // NaN is unequal even to itself and cannot stand in the table above.
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7e00)));
    // Every finite half survives the round trip through float.
    FloatToHalfTables tables{};
    // The counter is wider than a half: a uint16_t would wrap to 0 after 0xffff and the loop would
    // never end.
    for (uint32_t h = 0; h < 0x10000; ++h)
        if ((h & 0x7c00) != 0x7c00)
        {
            EXPECT_EQ(FloatToHalf(tables, HalfToFloat(uint16_t(h))), h);
        }
}

TEST(Half, Cases)
{
    struct Case { float value; uint16_t half; };
    // 65520 lies midway between 65504, the largest finite half, and 65536, so rounding to nearest
    // would give infinity. 1e-8 is below the smallest subnormal, 2^-24 or about 6e-8, and becomes
    // 0.
    const Case cases[] = {
        {1.0f, 0x3c00},
        {-2.0f, 0xc000},
        {65520.0f, 0x7bff}, // truncated, not rounded
        {1e-8f, 0x0000},
        {1e9f, 0x7c00},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {0.5f, 0x3800},
        {std::ldexp(1.0f, -24), 0x0001}, // smallest half denormal
        {std::ldexp(1.0f, -15), 0x0200},
        {INFINITY, 0x7c00},
        {-INFINITY, 0xfc00},
    };
    FloatToHalfTables tables{};
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(tables, c.value), c.half) << c.value;
    EXPECT_EQ(tables.built, 1);
    EXPECT_NE(FloatToHalf(GetFloatToHalfTables(), NAN) & 0x3ff, 0); // NaN keeps mantissa bits
    // NaNs whose payload lies only in the low mantissa bits stay NaNs (exponent all ones, mantissa not 0).
    for (uint32_t bits : {0x7F800001u, 0xFF800001u, 0x7F801FFFu})
    {
        float nan;
        std::memcpy(&nan, &bits, sizeof nan);
        uint16_t half = FloatToHalf(GetFloatToHalfTables(), nan);
        EXPECT_EQ(half & 0x7c00, 0x7c00) << std::hex << bits;
        EXPECT_NE(half & 0x3ff, 0) << std::hex << bits;
        // The sign moves from bit 31 of the float to bit 15 of the half.
        EXPECT_EQ(half & 0x8000, (bits >> 16) & 0x8000) << std::hex << bits;
    }
    EXPECT_EQ(FloatToHalf(GetFloatToHalfTables(), INFINITY), 0x7c00);

    const float in[3] = {1.0f, -2.0f, 0.5f};
    uint16_t out[3];
    FloatToHalfArray(GetFloatToHalfTables(), in, out, 3);
    EXPECT_EQ(out[0], 0x3c00);
    EXPECT_EQ(out[1], 0xc000);
    EXPECT_EQ(out[2], 0x3800);
}

namespace
{
// The hook functions have no context parameter, so the tests pass their answers through these
// globals.
bool g_HasSettings;
int g_SettingsColorSpace;
bool g_SupportsSRGB;
bool GetSettingsColorSpace(int& colorSpace)
{
    // The value is written even when the answer is false; the case without settings thus shows
    // that the answer counts, not the value.
    colorSpace = g_SettingsColorSpace;
    return g_HasSettings;
}
bool SupportsSRGB() { return g_SupportsSRGB; }
}

TEST(ColorSpace, ActiveColorSpace)
{
    SetActiveColorSpaceHooks(ActiveColorSpaceHooks());
    EXPECT_EQ(GetActiveColorSpace(), kUninitializedColorSpace);

    ActiveColorSpaceHooks hooks;
    hooks.getPlayerSettingsColorSpace = GetSettingsColorSpace;
    hooks.deviceSupportsSRGB = SupportsSRGB;
    SetActiveColorSpaceHooks(hooks);
    struct Case { bool hasSettings; int settings; bool srgb; ColorSpace expected; };
    // Setting 1 asks for linear and holds only with sRGB support; without it the result falls back
    // to gamma. Setting 0 is gamma even on a device with sRGB.
    const Case cases[] = {
        {false, 1, true, kUninitializedColorSpace},
        {true, 1, false, kGammaColorSpace},
        {true, 1, true, kLinearColorSpace},
        {true, 0, true, kGammaColorSpace},
    };
    for (const Case& c : cases)
    {
        g_HasSettings = c.hasSettings;
        g_SettingsColorSpace = c.settings;
        g_SupportsSRGB = c.srgb;
        EXPECT_EQ(GetActiveColorSpace(), c.expected);
    }
    SetActiveColorSpaceHooks(ActiveColorSpaceHooks());
}

TEST(ColorSpace, LinearSettingsOnADeviceWithoutSRGBAreLoggedOnce)
{
    ConsoleCapture quiet;
    // Static storage lets the handler below reach the list without a capture.
    static std::vector<std::string> warnings;
    SetLogEntryHandler([](const char* message, const char*, LogType type) {
        if (type == kLogTypeWarning)
            warnings.push_back(message);
    }, true);
    ActiveColorSpaceHooks hooks;
    hooks.getPlayerSettingsColorSpace = GetSettingsColorSpace;
    hooks.deviceSupportsSRGB = SupportsSRGB;
    g_HasSettings = true;
    struct Case { int settings; bool srgb; size_t warnings; };
    const Case cases[] = {{1, false, 1}, {0, false, 0}, {1, true, 0}};
    for (const Case& c : cases)
    {
        SetActiveColorSpaceHooks(hooks);
        warnings.clear();
        g_SettingsColorSpace = c.settings;
        g_SupportsSRGB = c.srgb;
        // Three queries tell one warning per setup from one warning per query, which would give 3.
        for (int query = 0; query < 3; ++query)
            GetActiveColorSpace();
        // ASSERT leaves the test on a wrong count, since warnings[0] is read next and must exist.
        ASSERT_EQ(warnings.size(), c.warnings) << "settings " << c.settings << ", sRGB " << c.srgb;
        if (c.warnings != 0)
        {
            EXPECT_NE(warnings[0].find("rendering in gamma space"), std::string::npos) << warnings[0];
        }
    }
    SetLogEntryHandler(nullptr);
    SetActiveColorSpaceHooks(ActiveColorSpaceHooks());
}

TEST(ColorRGBAfToColorRGBA32, ClampsRoundsAndMapsNaNToZero)
{
    struct Case { ColorRGBAf in; ColorRGBA32 out; };
    // Scaling by 255 rounds to nearest: 0.5 gives 127.5 and becomes 128, 0.998 gives 254.49 and
    // becomes 254, 0.999 gives 254.745 and becomes 255. Infinities clamp to the end of their sign.
    const Case cases[] = {
        {ColorRGBAf(-0.5f, 0.5f, 1.5f, 1.0f), ColorRGBA32(0, 128, 255, 255)},
        {ColorRGBAf(NAN, -NAN, INFINITY, -INFINITY), ColorRGBA32(0, 0, 255, 0)},
        {ColorRGBAf(1.0f / 255.0f, 0.998f, 0.0f, 0.999f), ColorRGBA32(1, 254, 0, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in.ToColorRGBA32().GetPacked(), c.out.GetPacked()) << c.in.r << " " << c.in.g;
}
