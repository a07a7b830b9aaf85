// The built-in time and colour-space vectors: the delta clamps, time zero,
// the two colour-space tables (the unset colour space takes gamma but for
// the linear light correction), and the values landing on the device under
// their names.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Graphics/BuiltinTimeAndColorValues.h"

namespace
{
// Turns a vector into a container that gtest can compare and print.
std::vector<float> Floats(const BuiltinVector& v)
{
    return {v.x, v.y, v.z, v.w};
}

// The order here must match the rows of kGamma and kLinear, because the tests compare whole tables
// and replace row 3 by index.
std::vector<std::vector<float>> ColorVectors(const BuiltinTimeAndColorVectors& v)
{
    return {Floats(v.colorSpaceGrey), Floats(v.colorSpaceDouble), Floats(v.colorSpaceLuminance),
            Floats(v.lightGammaCorrectionConsts), Floats(v.colorSpaceDielectricSpec)};
}

// Rows: grey, double, luminance, light correction, dielectric. The last w is written as the same
// subtraction the code performs, so exact float comparison holds.
const std::vector<std::vector<float>> kGamma = {
    {0.5f, 0.5f, 0.5f, 0.5f},
    {2.0f, 2.0f, 2.0f, 2.0f},
    {0.22f, 0.707f, 0.071f, 0.0f},
    {0.5793732f, 0.021774162f, 97.005867f, 0.6002479f},
    {0.22092226f, 0.22092226f, 0.22092226f, 1.0f - 0.22092226f},
};
const std::vector<std::vector<float>> kLinear = {
    {0.21404114f, 0.21404114f, 0.21404114f, 0.5f},
    {4.594794f, 4.594794f, 4.594794f, 2.0f},
    {0.039681915f, 0.45802179f, 0.0060965396f, 1.0f},
    {0.7853982f, 0.15915494f, 8.0f, 0.7978845f},
    {0.04000205f, 0.04000205f, 0.04000205f, 1.0f - 0.04000205f},
};
}

// Covers a delta below the range, one above it and one inside that must pass unchanged. The same
// value serves as plain and smoothed delta, so both halves of the vector are expected to be equal.
TEST(BuiltinTimeAndColorValues, FrameDeltasAreClamped)
{
    struct Case { float delta; std::vector<float> expected; };
    const Case cases[] = {
        {0.0f, {0.005f, 200.0f, 0.005f, 200.0f}},
        {1.0f, {0.2f, 5.0f, 0.2f, 5.0f}},
        {0.05f, {0.05f, 20.0f, 0.05f, 20.0f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Floats(ComputeBuiltinTimeAndColorVectors(0, c.delta, c.delta, kGammaColorSpace).deltaTime),
                  c.expected) << c.delta;
}

TEST(BuiltinTimeAndColorValues, TimeZeroGivesZeroSinesAndUnitCosines)
{
    const BuiltinTimeAndColorVectors v = ComputeBuiltinTimeAndColorVectors(0, 0.1f, 0.1f, kLinearColorSpace);
    EXPECT_EQ(Floats(v.time), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(Floats(v.sinTime), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(Floats(v.cosTime), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(Floats(v.piTime), (std::vector<float>{0, 0, 0, 0}));
    // A second, non-zero time shows the scale of each component: 2 / 20 = 0.1, then 2, 4 and 6.
    const BuiltinTimeAndColorVectors at2 = ComputeBuiltinTimeAndColorVectors(2, 0.1f, 0.1f, kLinearColorSpace);
    EXPECT_EQ(Floats(at2.time), (std::vector<float>{0.1f, 2, 4, 6}));
    // Twice the time is 4, which passes kPi once, so the remainder is 4 - kPi.
    EXPECT_FLOAT_EQ(at2.piTime.y, 4.0f - 3.1415927f);
}

TEST(BuiltinTimeAndColorValues, ColorSpaceTablesAndTheUnsetSpaceTakesGammaButForTheLightCorrection)
{
    EXPECT_EQ(ColorVectors(ComputeBuiltinTimeAndColorVectors(0, 0, 0, kLinearColorSpace)), kLinear);
    EXPECT_EQ(ColorVectors(ComputeBuiltinTimeAndColorVectors(0, 0, 0, kGammaColorSpace)), kGamma);
    std::vector<std::vector<float>> unset = kGamma;
    // Row 3 is the light correction, the one vector for which the unset space follows the linear
    // table.
    unset[3] = kLinear[3];
    EXPECT_EQ(ColorVectors(ComputeBuiltinTimeAndColorVectors(0, 0, 0, kUninitializedColorSpace)), unset);
}

TEST(BuiltinTimeAndColorValues, TheDeviceGetsTheVectorsUnderTheirNames)
{
    TestGfxDevice device;
    // The setter does nothing without a current device, so this must come before the call.
    SetGfxDevice(&device);
    SetBuiltinTimeAndColorValues(0.0f);
    // Clears the global pointer before the local device goes out of scope; the checks below read
    // the device object directly.
    SetGfxDevice(nullptr);
    auto vectorNamed = [&](const char* name) {
        for (int i = 0; i < kBuiltinVectorCount; ++i)
            if (std::string(GetBuiltinVectorName(i)) == name)
                return Floats(device.GetBuiltinParamValues().Vector(i));
        // An unknown name yields an empty vector, which differs from any four-float expectation
        // and so fails the check.
        return std::vector<float>();
    };
    EXPECT_EQ(vectorNamed("_CosTime"), (std::vector<float>{1, 1, 1, 1}));
    // These are the values of a raw delta of 0 after clamping: 0.005 and its reciprocal 200, for
    // both the plain and the smoothed delta.
    EXPECT_EQ(vectorNamed("kyvex_DeltaTime"), (std::vector<float>{0.005f, 200.0f, 0.005f, 200.0f}));
    // No player settings in this process: the gamma set, but the linear
    // light correction.
    EXPECT_EQ(vectorNamed("kyvex_LightGammaCorrectionConsts"), kLinear[3]);
    EXPECT_EQ(vectorNamed("kyvex_ColorSpaceDielectricSpec"), kGamma[4]);
}
