/*
 * Checks the per-object lighting values that reach the device before a draw: light probe
 * coefficients, lightmap textures with their keywords, and reflection probe boxes, blend and
 * cubemaps. Each test calls a set-up function and then reads the device's builtin parameters back
 * by name. Probe values go through a batch renderer, and lightmaps go straight to the device and a
 * keyword set.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/ObjectLightingConstants.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/Textures/Texture.h"

namespace
{
// Looks the vector up by its shader name, so the tests do not depend on index numbers.
BuiltinVector VectorNamed(TestGfxDevice& device, const char* name)
{
    return device.GetBuiltinParamValues().Vector(BuiltinVectorIndexOf(name));
}

void ExpectVector(const BuiltinVector& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

TEST(ObjectLightingConstants, LightProbeCoefficientsGoToTheSevenVectors)
{
    TestGfxDevice device;
    BatchRenderer batches(device);
    // There are nine coefficients for each of the three colour channels: red first, then green,
    // then blue.
    const float zero[27] = {};
    SetupObjectLightProbes(batches, zero);
    ExpectVector(VectorNamed(device, "kyvex_SHC"), 0, 0, 0, 1);
    for (const char* name : {"kyvex_SHAr", "kyvex_SHAg", "kyvex_SHAb", "kyvex_SHBr", "kyvex_SHBg", "kyvex_SHBb"})
        ExpectVector(VectorNamed(device, name), 0, 0, 0, 0);
    EXPECT_EQ(batches.GetPropertyBlock().GetEntryCount(), 7u);

    float c[27];
    // Each coefficient is its index plus one, so an expected number names its source: red holds 1
    // to 9, green 10 to 18 and blue 19 to 27.
    for (int i = 0; i < 27; ++i)
        c[i] = static_cast<float>(i + 1);
    SetupObjectLightProbes(batches, c);
    // The first vector takes coefficients 4, 2 and 3 of its channel, and its w is the first minus
    // the seventh: 1 - 7 = -6.
    ExpectVector(VectorNamed(device, "kyvex_SHAr"), 4, 2, 3, 1 - 7);
    // The second vector takes the fifth to eighth coefficients of green, with the seventh
    // multiplied by 3.
    ExpectVector(VectorNamed(device, "kyvex_SHBg"), 14, 15, 3 * 16, 17);
    // The ninth coefficient of each channel shares this last vector, and w is fixed at 1.
    ExpectVector(VectorNamed(device, "kyvex_SHC"), 9, 18, 27, 1);
}

TEST(ObjectLightingConstants, LightmapKeywordsAndTextures)
{
    LightmapSettings settings;
    // The list has a single entry, so index 0 is valid and index 5 lies past its end. The first
    // texture of a pair is the one bound as kyvex_Lightmap.
    settings.lightmaps = {{11, 12}};
    settings.fallback = {21, 22};
    struct Case
    {
        int mode;
        uint16_t staticIndex, dynamicIndex;
        const char* keywords;
        TextureID boundLightmap;
    };
    // Static indices 0xFFFE and 0xFFFF both mean no static lightmap. The directional keyword
    // follows the mode (0 off, 1 combined, 2 separate) when the object has a static or a dynamic
    // lightmap. Without either it is off, even in mode 1, as the first two rows show.
    const Case cases[] = {
        {1, 0xFFFE, 0xFFFF, "DIRLIGHTMAP_OFF DYNAMICLIGHTMAP_OFF LIGHTMAP_OFF", 0},
        {1, 0xFFFF, 0xFFFF, "DIRLIGHTMAP_OFF DYNAMICLIGHTMAP_OFF LIGHTMAP_OFF", 0},
        {0, 0, 0xFFFF, "DIRLIGHTMAP_OFF DYNAMICLIGHTMAP_OFF LIGHTMAP_ON", 11},
        {2, 5, 0xFFFF, "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_OFF LIGHTMAP_ON", 21}, // past the list: the fallback
        {1, 0xFFFE, 3, "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON LIGHTMAP_OFF", 0},
    };
    const int lightmap = BuiltinTexEnvIndexOf("kyvex_Lightmap");
    for (const Case& c : cases)
    {
        // The device and the keyword set are new for each case, so nothing bound by one row can
        // satisfy the next.
        TestGfxDevice device;
        ShaderKeywordSet keywords;
        settings.lightmapsMode = c.mode;
        SetupObjectLightmaps(device, keywords, settings, c.staticIndex, c.dynamicIndex);
        EXPECT_EQ(ShaderKeywordSetToString(keywords), c.keywords) << c.staticIndex;
        EXPECT_EQ(device.GetBuiltinParamValues().TexEnv(lightmap).textureID, c.boundLightmap) << c.staticIndex;
    }
}

TEST(ObjectLightingConstants, ReflectionProbesCarryBoxesAndBlend)
{
    TestGfxDevice device;
    BatchRenderer batches(device);
    ObjectProbeSetup setup;
    // The box corners are centre plus and minus extents: (1, 2, 3) with extents 1 gives a maximum
    // of (2, 3, 4) and a minimum of (0, 1, 2).
    setup.probes[0].boxCenter = Vector3f(1, 2, 3);
    setup.probes[0].boxExtents = Vector3f(1, 1, 1);
    setup.probes[0].cubemap = 7;
    setup.probes[1].boxExtents = Vector3f(2, 2, 2);
    setup.blend = 0.25f;
    SetupObjectReflectionProbes(batches, setup);
    ExpectVector(VectorNamed(device, "kyvex_SpecCube0_BoxMax"), 2, 3, 4, 1);
    // The blend factor travels in the w of the first probe's minimum, while the second probe's w
    // stays 1.
    ExpectVector(VectorNamed(device, "kyvex_SpecCube0_BoxMin"), 0, 1, 2, 0.25f);
    ExpectVector(VectorNamed(device, "kyvex_SpecCube1_BoxMin"), -2, -2, -2, 1);
    EXPECT_EQ(device.GetBuiltinParamValues().TexEnv(BuiltinTexEnvIndexOf("kyvex_SpecCube0")).textureID, 7u);
}
// A renderer's probe choice: the box-projection flag rides in the
// position's w, and an unchanged record is not written again.
TEST(ObjectLightingConstants, AProbeRecordIsWrittenOnlyWhenItChanges)
{
    TestGfxDevice device;
    BatchRenderer batches(device);
    // The update compares the record with previous and brings previous up to date when it writes.
    // The caller must pass the same previous each time for unchanged records to be skipped.
    ReflectionProbeBlendRecord record, previous;
    record.slots[0].boxCenter = Vector3f(1, 0, 0);
    record.slots[0].boxExtents = Vector3f(1, 1, 1);
    record.slots[0].texture = 9;
    record.slots[0].decode = {2, 1, 0, 0};
    record.slots[0].position = Vector3f(4, 5, 6);
    record.slots[0].boxProjection = 1.0f;
    record.blendFactor = 0.75f;
    UpdateObjectReflectionProbes(batches, record, previous);
    ExpectVector(VectorNamed(device, "kyvex_SpecCube0_ProbePosition"), 4, 5, 6, 1);
    ExpectVector(VectorNamed(device, "kyvex_SpecCube0_HDR"), 2, 1, 0, 0);
    ExpectVector(VectorNamed(device, "kyvex_SpecCube0_BoxMin"), 0, -1, -1, 0.75f);
    EXPECT_EQ(device.GetBuiltinParamValues().TexEnv(BuiltinTexEnvIndexOf("kyvex_SpecCube0")).textureID, 9u);

    // The device's value changed behind the loop's back stays: the record did not.
    BindBuiltinTexture(device, BuiltinTexEnvIndexOf("kyvex_SpecCube0"), 3, kTexDimCube);
    UpdateObjectReflectionProbes(batches, record, previous);
    EXPECT_EQ(device.GetBuiltinParamValues().TexEnv(BuiltinTexEnvIndexOf("kyvex_SpecCube0")).textureID, 3u);
    // The blend factor alone changes, yet the whole record is written again, so the texture
    // returns to 9.
    record.blendFactor = 0.5f;
    UpdateObjectReflectionProbes(batches, record, previous);
    EXPECT_EQ(device.GetBuiltinParamValues().TexEnv(BuiltinTexEnvIndexOf("kyvex_SpecCube0")).textureID, 9u);
}
} // namespace
