/*
 * Checks how scene-wide lighting settings become shader inputs. Fog and ambient values are set on
 * a RenderSettings object, pushed out by ApplyFog, UpdateAmbientProbe or SetupAmbient, and read
 * back from the test device's builtin vectors, the keyword set or the ambient probe, so the order
 * is set, apply, read. The fog factor is asked of the settings directly. Further tests pass the
 * settings through serialisation, with an older record among the inputs, and check the range of
 * the bounce count. The shadow and gamma tests call free functions and need no fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Foundation/Color/StoredColor.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/ShadowMaps.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The fixture owns the object it gets from CreateByClassID and has to delete it. Members are
// constructed before the constructor's body and destroyed after the destructor's body, so the
// device and keywords exist for as long as the settings do.
struct RenderSettingsTest : ::testing::Test
{
    RenderSettingsTest()
    {
        settings = static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::kClassID, 0, kMemDefault));
        settings->ResetToDefaults();
    }
    ~RenderSettingsTest() override { DeleteSingleObject(settings); }

    // Returns the vector by value as it stands now, so it has to be fetched again after each
    // apply.
    BuiltinVector Vector(const char* name) { return device.GetBuiltinParamValues().Vector(BuiltinVectorIndexOf(name)); }

    RenderSettings* settings = nullptr;
    TestGfxDevice device;
    ShaderKeywordSet keywords;
};

TEST_F(RenderSettingsTest, FogValuesAndKeywordsPerMode)
{
    struct Case
    {
        int mode;
        float start, end;
        const char* keyword;
        float expectedStart, z, w;
    };
    // For linear fog z is -1 / (end - start) and w is end / (end - start): 10 to 30 gives -1 / 20
    // = -0.05 and 30 / 20 = 1.5. Ends only 0.00005 apart would give a slope near -20000, and both
    // terms are 0 instead.
    const Case cases[] = {
        {0, 5, 50, "", 10000, 0, 0},               // off: far away, no keyword
        {1, 10, 30, "FOG_LINEAR", 10, -0.05f, 1.5f},
        {1, 10, 10.00005f, "FOG_LINEAR", 10, 0, 0}, // no infinite slope
        {3, 10, 30, "FOG_EXP2", 10, 0, 0},
    };
    for (const Case& c : cases)
    {
        // None of the cases uses this keyword, so the exact string match below also shows that
        // ApplyFog removes one left on by another mode.
        keywords.Enable(GetOrCreateShaderKeyword("FOG_EXP"));
        settings->SetFog(c.mode, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), 0.5f, c.start, c.end);
        settings->ApplyFog(device, keywords);
        EXPECT_EQ(ShaderKeywordSetToString(keywords), c.keyword) << c.mode;
        EXPECT_FLOAT_EQ(Vector("kyvex_FogStart").x, c.expectedStart);
        EXPECT_NEAR(Vector("kyvex_FogParams").z, c.z, 1e-6f);
        EXPECT_NEAR(Vector("kyvex_FogParams").w, c.w, 1e-6f);
        EXPECT_FLOAT_EQ(Vector("kyvex_FogColor").y, 0.25f); // in every mode
    }
    // Relies on the last case, which leaves mode 3 with density 0.5: at distance 2 the exponent is
    // (0.5 x 2) squared = 1. A case added at the end would change what is checked here.
    EXPECT_NEAR(settings->CalculateFogFactor(2.0f), 1.0f - std::exp(-1.0f), 1e-6f);
    settings->SetFog(0, ColorRGBAf(), 0.5f, 0, 1);
    EXPECT_EQ(settings->CalculateFogFactor(2.0f), 0.0f);
}

TEST_F(RenderSettingsTest, AmbientProbeAndBuiltins)
{
    settings->SetAmbientColors(ColorRGBAf(0.5f, 0.4f, 0.3f, 1.0f), ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f),
                               ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    settings->SetAmbientIntensity(2.0f);
    settings->SetAmbientMode(kAmbientSkybox); // no skybox material: the flat sky colour
    settings->UpdateAmbientProbe();
    const SphericalHarmonicsL2& probe = settings->GetAmbientProbe();
    EXPECT_NEAR(probe.Evaluate(0, Vector3f(0, 1, 0)), 1.0f, 1e-5f);
    EXPECT_NEAR(probe.Evaluate(2, Vector3f(1, 0, 0)), 0.6f, 1e-5f);
    settings->SetAmbientMode(kAmbientTrilight);
    settings->UpdateAmbientProbe();
    // Three colours: the sky above, the ground below, the equator in between.
    const SphericalHarmonicsL2& trilight = settings->GetAmbientProbe();
    EXPECT_GT(trilight.Evaluate(0, Vector3f(0, 1, 0)), trilight.Evaluate(0, Vector3f(1, 0, 0)));
    EXPECT_GT(trilight.Evaluate(0, Vector3f(1, 0, 0)), trilight.Evaluate(0, Vector3f(0, -1, 0)));

    // Sky and ground arrive scaled by the intensity, 0.5 as 1.0 and 0.1 as 0.2, and the sky's w
    // carries the intensity itself. The glstate vector keeps the unscaled 0.5.
    settings->SetupAmbient(device);
    const BuiltinVector sky = Vector("kyvex_AmbientSky");
    EXPECT_FLOAT_EQ(sky.x, 1.0f);
    EXPECT_FLOAT_EQ(sky.w, 2.0f);
    EXPECT_FLOAT_EQ(Vector("glstate_lightmodel_ambient").x, 0.5f);
    EXPECT_FLOAT_EQ(Vector("kyvex_AmbientGround").x, 0.2f);
}

} // namespace

namespace
{
// What counts is the box's nearest face along the view direction, and the limit itself is
// included. At 21.5 with a half size of 1 that face is at 20.5, beyond 20. There is no lower
// limit.
TEST(ShadowDistance, BoxesReachingIntoTheRangePass)
{
    const Vector3f eye(0, 0, 0), forward(0, 0, 1);
    struct Case
    {
        AABB box;
        bool expected;
    };
    const Case cases[] = {
        {AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)), true},
        {AABB(Vector3f(0, 0, 21), Vector3f(1, 1, 1)), true},  // its near face is at 20
        {AABB(Vector3f(0, 0, 21.5f), Vector3f(1, 1, 1)), false},
        {AABB(Vector3f(0, 0, -50), Vector3f(1, 1, 1)), true}, // behind the eye: within
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWithinShadowDistance(c.box, eye, forward, 20.0f), c.expected) << c.box.m_Center.z;
}

// The stable fit moves the centre forward by 0.2 x 50 = 10 and uses a radius of 40, so the sphere
// still ends 50 in front of the camera. The other fit stays at the camera with the full 50. The
// first call relies on stableFit being on by default.
TEST(ShadowFade, CentreAndTypeFollowTheFit)
{
    ShadowFadeInputs inputs;
    inputs.cameraPosition = Vector3f(1, 2, 3);
    inputs.viewDirection = Vector3f(0, 0, 1);
    inputs.fieldOfView = 90.0f;
    inputs.shadowDistance = 50.0f;
    float radius = 0.0f;
    const Vector4f stable = GetShadowFadeCenterAndType(inputs, radius);
    EXPECT_FLOAT_EQ(stable.z, 3.0f + 0.2f * 50.0f); // t = 0.4 x (1 - 90 / 180)
    EXPECT_FLOAT_EQ(stable.w, 1.0f);
    EXPECT_FLOAT_EQ(radius, 40.0f);
    inputs.stableFit = false;
    const Vector4f close = GetShadowFadeCenterAndType(inputs, radius);
    EXPECT_FLOAT_EQ(close.z, 3.0f);
    EXPECT_FLOAT_EQ(close.w, 0.0f);
    EXPECT_FLOAT_EQ(radius, 50.0f);
}
} // namespace


namespace
{
// A version-1 record: one ambient colour.
struct OldRenderSettingsRecord
{
    ColorRGBAf ambient{0.3f, 0.2f, 0.1f, 1.0f};
    // The same type name as the current class, so the reader takes this record for an older
    // RenderSettings.
    static const char* GetTypeString() { return "RenderSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        StoredColorRGBAf color{ambient, 0};
        transfer.Transfer(color, "m_AmbientLight");
    }
};

TEST_F(RenderSettingsTest, RecordRoundTripsAndOldAmbientBecomesFlat)
{
    settings->SetAmbientColors(ColorRGBAf(0.5f, 0.4f, 0.3f, 1.0f), ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f),
                               ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    settings->SetAmbientMode(kAmbientTrilight);
    settings->SetFog(2, ColorRGBAf(1, 0, 0, 1), 0.25f, 1, 2);
    SphericalHarmonicsL2 probe;
    // The last of 27 coefficients, nine for each of three colour channels, so finding it again
    // shows that the array was read to its end.
    probe.sh[26] = 7.0f;
    settings->SetStoredAmbientProbes(probe, probe);
    auto* read = static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::kClassID, 0, kMemDefault));
    TypeTree tree;
    settings->BuildTypeTree(tree, 0);
    SafeReadObject(tree, WriteStream(*settings), *read);
    EXPECT_EQ(read->GetAmbientMode(), kAmbientTrilight);
    EXPECT_TRUE(read->GetUseFog());
    // The stored probe is what custom mode lights with, so the mode has to change before the
    // update for the coefficient to show.
    read->SetAmbientMode(kAmbientCustom);
    read->UpdateAmbientProbe();
    EXPECT_FLOAT_EQ(read->GetAmbientProbe().sh[26], 7.0f);
    EXPECT_EQ(FindRunningField(*read, "m_AmbientProbe.sh[ 9]").type, "float");

    OldRenderSettingsRecord old;
    // The object is in custom mode by now, so the flat mode expected next has to come from reading
    // the old record. Its red of 0.3 must then arrive from below as well.
    SafeReadStored(old, *read);
    EXPECT_EQ(read->GetAmbientMode(), kAmbientFlat);
    read->UpdateAmbientProbe();
    EXPECT_NEAR(read->GetAmbientProbe().Evaluate(0, Vector3f(0, -1, 0)), 0.3f, 1e-5f);
    // The test created this second object itself; the fixture deletes only its own.
    DeleteSingleObject(read);
}
} // namespace

namespace
{
// Linear fog is applied first, so switching off has to undo a keyword and non-zero parameters that
// are really there.
TEST_F(RenderSettingsTest, FogOffIsFarAwayWithoutKeywordsAndKeepsItsColour)
{
    settings->SetFog(1, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), 0.5f, 10, 30);
    settings->ApplyFog(device, keywords);
    settings->SetFog(0, ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f), 0.5f, 10, 30);
    settings->ApplyFog(device, keywords);
    EXPECT_EQ(Vector("kyvex_FogStart").x, 10000.0f);
    EXPECT_EQ(Vector("kyvex_FogEnd").w, 20000.0f);
    EXPECT_EQ(Vector("kyvex_FogDensity").y, 0.0f);
    const BuiltinVector params = Vector("kyvex_FogParams");
    EXPECT_EQ(params.x + params.y + params.z + params.w, 0.0f);
    EXPECT_EQ(ShaderKeywordSetToString(keywords), "");
    EXPECT_FLOAT_EQ(Vector("kyvex_FogColor").x, 0.5f);
    // Linear fog starting where it ends has no slope at all.
    settings->SetFog(1, ColorRGBAf(), 0.5f, 15, 15);
    settings->ApplyFog(device, keywords);
    // With start and end both 15 the slope would be a division by zero; both terms come out as 0.
    EXPECT_EQ(Vector("kyvex_FogParams").z, 0.0f);
    EXPECT_EQ(Vector("kyvex_FogParams").w, 0.0f);
}

// Density 0.1 at distance 5 gives 0.5, squared 0.25, so the factor is about 0.221. Linear fog from
// 0 to 100 would give 0.05 there and plain exponential fog about 0.393, so the result tells the
// formulas apart.
TEST_F(RenderSettingsTest, FogFactorIsExponentialSquaredInEveryMode)
{
    for (int mode : {1, 2, 3})
    {
        settings->SetFog(mode, ColorRGBAf(), 0.1f, 0, 100);
        EXPECT_NEAR(settings->CalculateFogFactor(5.0f), 1.0f - std::exp(-0.25f), 1e-6f) << mode;
    }
}

TEST(GammaToLinear, TheBranchesMeetAtTheirEdges)
{
    // Covers three ranges: a straight line up to and including 0.04045, the 2.4 power curve up to
    // 1, and a plain 2.2 power above it. Input 2 gives about 4.59, where the middle curve would
    // give about 4.95.
    const struct
    {
        float gamma, linear;
    } cases[] = {
        {0.04045f, 0.04045f / 12.92f}, // the edge takes the straight branch
        {0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)},
        {1.0f, 1.0f},
        {2.0f, std::pow(2.0f, 2.2f)},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(GammaToLinear(c.gamma), c.linear) << c.gamma;
}

TEST_F(RenderSettingsTest, UnknownAmbientModesLightLikeThreeColours)
{
    settings->SetAmbientColors(ColorRGBAf(0.8f, 0.8f, 0.8f, 1.0f), ColorRGBAf(0.4f, 0.4f, 0.4f, 1.0f),
                               ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
    settings->SetAmbientMode(kAmbientTrilight);
    settings->UpdateAmbientProbe();
    // A copy, not a reference, because the loop updates the probe of the same settings object and
    // the expected values must stay put.
    const SphericalHarmonicsL2 trilight = settings->GetAmbientProbe();
    for (int mode : {2, 5, -1})
    {
        settings->SetAmbientMode(mode);
        settings->UpdateAmbientProbe();
        for (const Vector3f& direction : {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0)})
            EXPECT_FLOAT_EQ(settings->GetAmbientProbe().Evaluate(0, direction), trilight.Evaluate(0, direction))
                << mode;
    }
}

// The count is checked after CheckConsistency: 0 comes up to 1, 9 down to 5, and 3 is left alone.
TEST_F(RenderSettingsTest, ReflectionBouncesAreKeptInOneToFive)
{
    for (const auto& [stored, kept] : {std::pair{0, 1}, {9, 5}, {3, 3}})
    {
        settings->SetReflectionBounces(stored);
        settings->CheckConsistency();
        EXPECT_EQ(settings->GetReflectionBounces(), kept) << stored;
    }
}
} // namespace
