/*
 * Checks that a light's stored record survives writing and reading, and that version-2 records are
 * upgraded as they load. Describe turns a light into text, and the round-trip test compares that
 * text after a native, a byte-swapped and a type-tree-guided read. OldLightRecord writes the older
 * layout under the same type name, and SafeReadStored loads it into a real Light, in the default
 * colour space and in linear space.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"

namespace
{
// Puts the settings in one string, so a single comparison covers them and a failure prints both
// sides. Floats print with six significant digits, and a setting left out here is not compared by
// the round trip.
std::string Describe(const Light& light)
{
    std::ostringstream text;
    const ColorRGBAf& c = light.GetColor();
    const ShadowSettings& s = light.GetShadows();
    text << light.GetType() << " " << c.r << "," << c.g << "," << c.b << "," << c.a << " " << light.GetIntensity()
         << " " << light.GetRange() << " " << light.GetSpotAngle() << " " << light.GetCookieSize() << " " << s.type
         << "," << s.resolution << "," << s.strength << "," << s.bias << "," << s.normalBias << " "
         << light.GetRenderMode() << " " << std::hex << light.GetCullingMask() << std::dec << " "
         << light.GetLightmapping() << " " << light.GetBounceIntensity() << " " << light.IsActuallyLightmapped();
    return text.str();
}

// A version-2 record: no cookie size yet, intensities half as bright.
struct OldLightRecord
{
    int type = kLightSpot;
    float intensity = 0.5f, spotAngle = 45.0f;
    static const char* GetTypeString() { return "Light"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(intensity, "m_Intensity");
        transfer.Transfer(spotAngle, "m_SpotAngle");
        // The same value goes out a second time under the old name, so the test can see that one
        // copy is doubled on loading and the other is not.
        transfer.Transfer(intensity, "m_IndirectIntensity");
    }
};

TEST(LightRecord, RoundTripsInEveryTransferKind)
{
    Light stored(kMemBaseObject, 0);
    stored.SetType(kLightSpot);
    stored.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    stored.SetIntensity(3.0f);
    stored.SetRange(12.0f);
    stored.SetSpotAngle(50.0f);
    ShadowSettings shadows;
    shadows.type = 2;
    shadows.resolution = 3;
    shadows.strength = 0.5f;
    stored.SetShadows(shadows);
    stored.SetRenderMode(kLightRenderImportant);
    stored.SetCullingMask(0xF0u);
    stored.SetActuallyLightmapped(true);
    const std::string expected = Describe(stored);

    Light native(kMemBaseObject, 0), swapped(kMemBaseObject, 0), safe(kMemBaseObject, 0);
    ReadStream(WriteStream(stored), native);
    EXPECT_EQ(Describe(native), expected);
    // Writer and reader both name the swap flag: a swapped stream needs a swapping reader.
    ReadStream<true>(WriteStream<Light, true>(stored), swapped);
    EXPECT_EQ(Describe(swapped), expected);
    TypeTree tree;
    // The tree describes the layout that was written, and the safe read finds its fields through
    // it.
    stored.BuildTypeTree(tree, 0);
    SafeReadObject(tree, WriteStream(stored), safe);
    EXPECT_EQ(Describe(safe), expected);

    EXPECT_EQ(FindRunningField(stored, "m_Type").metaFlags, 0x800u);
    EXPECT_EQ(FindRunningField(stored, "m_Shadows.m_Type").metaFlags, 0x800u);
    EXPECT_EQ(FindRunningField(stored, "m_Shadows").metaFlags, 0u);
    // (0x4000 marks the alignment after the field in the tree.)
    EXPECT_EQ(FindRunningField(stored, "m_ActuallyLightmapped").metaFlags & ~0x4000u, 0x800001u);
    EXPECT_EQ(FindRunningField(stored, "m_CullingMask.m_Bits").metaFlags, 0x400001u);
    EXPECT_EQ(FindRunningField(stored, "m_Flare").type, "PPtr<Flare>");
}

TEST(LightRecord, OldRecordsGainTheCookieSizeAndDoubleTheIntensity)
{
    OldLightRecord old;
    Light light(kMemBaseObject, 0);
    SafeReadStored(old, light);
    // The record holds no cookie size; with its spot angle of 45 the loaded light gets 90.
    EXPECT_FLOAT_EQ(light.GetCookieSize(), 90.0f);
    EXPECT_FLOAT_EQ(light.GetIntensity(), 1.0f); // gamma space: doubled only
    EXPECT_FLOAT_EQ(light.GetBounceIntensity(), 0.5f); // read under its old name
}

// In a linear project the doubled intensity of an old record is taken to gamma space.
TEST(LightRecord, OldIntensitiesInALinearProjectAreDoubledThenTakenToGamma)
{
    ScopedColorSpace linear(kLinearColorSpace);
    // 0.5 doubles to 1.0, which the gamma curve leaves at 1.0; 0.25 doubles to 0.5, which becomes
    // 0.7354.
    for (const auto& [stored, expected] : {std::pair{0.5f, 1.0f}, std::pair{0.25f, 0.7354f}})
    {
        OldLightRecord old;
        old.intensity = stored;
        Light light(kMemBaseObject, 0);
        SafeReadStored(old, light);
        EXPECT_NEAR(light.GetIntensity(), expected, 1e-4f) << stored;
    }
}
} // namespace
