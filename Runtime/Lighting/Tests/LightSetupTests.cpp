#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightSetup.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
class LightSetupTest : public LightSceneTest
{
protected:
    BuiltinVector Vector(const char* name, int offset = 0)
    {
        return device.GetBuiltinParamValues().Vector(BuiltinVectorIndexOf(name) + offset);
    }
    // An object set with `count` point lights of range 10 as per-vertex lights.
    const ObjectLightSet& VertexLights(int count, float lastPixelFade, float lastVertexFade)
    {
        buffer.resize_uninitialized(sizeof(ObjectLightSet) + count * sizeof(void*));
        auto* set = new (buffer.data()) ObjectLightSet;
        set->vertexLightCount = count;
        set->lastPixelLightFade = lastPixelFade;
        set->lastVertexLightFade = lastVertexFade;
        auto** references = reinterpret_cast<const CulledLight**>(set + 1);
        culled.reserve(8);
        for (int i = 0; i < count; ++i)
        {
            CulledLight record;
            record.light = &NewLight(kLightPoint, Vector3f(float(i), 0, 0));
            culled.push_back(record);
            references[i] = &culled.back();
        }
        return *set;
    }
    TestGfxDevice device;
    ShaderKeywordSet keywords;
    ObjectLightBuffer buffer;
    std::vector<CulledLight> culled;
};

TEST_F(LightSetupTest, ForwardBaseVertexLightsFillFourSlots)
{
    WriteForwardBaseLights(device, keywords, VertexLights(3, 0.25f, 0.5f));
    EXPECT_TRUE(keywords.IsEnabled(GetOrCreateShaderKeyword("VERTEXLIGHT_ON")));
    EXPECT_FLOAT_EQ(Vector("kyvex_LightColor0").x, 0.75f); // 1 - the last pixel light's fade
    EXPECT_FLOAT_EQ(Vector("kyvex_LightColor0", 1).x, 1.0f);
    EXPECT_FLOAT_EQ(Vector("kyvex_LightColor0", 2).x, 0.5f); // the last vertex light's fade
    EXPECT_FLOAT_EQ(Vector("kyvex_LightColor0", 3).x, 0.0f); // the empty slot: black, attenuation 1
    EXPECT_FLOAT_EQ(Vector("kyvex_4LightAtten0").x, 0.25f);
    EXPECT_FLOAT_EQ(Vector("kyvex_4LightAtten0").w, 1.0f);
    EXPECT_FLOAT_EQ(Vector("kyvex_4LightPosX0").z, 2.0f);
    EXPECT_FLOAT_EQ(Vector("_LightColor0").x, 0.0f); // no main light

    culled.clear();
    WriteForwardBaseLights(device, keywords, VertexLights(0, 1.0f, 1.0f));
    EXPECT_FALSE(keywords.IsEnabled(GetOrCreateShaderKeyword("VERTEXLIGHT_ON")));
}

TEST_F(LightSetupTest, AdditiveLightAndAttenuation)
{
    Light& spot = NewLight(kLightSpot, Vector3f(1, 2, 3));
    WriteForwardAddLight(device, keywords, spot, 0.5f);
    EXPECT_EQ(ShaderKeywordSetToString(keywords), "SPOT");
    EXPECT_FLOAT_EQ(Vector("_WorldSpaceLightPos0").y, 2.0f);
    EXPECT_FLOAT_EQ(Vector("_WorldSpaceLightPos0").w, 1.0f);
    EXPECT_FLOAT_EQ(Vector("_LightColor0").x, 0.5f);
    EXPECT_FLOAT_EQ(LightQuadAttenuation(10.0f), 0.25f);
    EXPECT_NEAR(LightAttenuationCurve(0.8f), 0.026455f, 1e-6f);
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    WriteForwardAddLight(device, keywords, sun, 1.0f);
    EXPECT_EQ(ShaderKeywordSetToString(keywords), "DIRECTIONAL");
    EXPECT_FLOAT_EQ(Vector("_WorldSpaceLightPos0").z, -1.0f); // towards the light: local -z
}
} // namespace

namespace
{
TEST_F(LightSetupTest, AtMostEightVertexLights)
{
    std::vector<const CulledLight*> references;
    culled.reserve(11);
    for (int i = 0; i < 11; ++i)
    {
        CulledLight record;
        record.light = &NewLight(i == 0 ? kLightSpot : kLightPoint, Vector3f(0, 0, float(i)));
        culled.push_back(record);
        references.push_back(&culled.back());
    }
    culled[0].light->SetSpotAngle(90.0f);
    WriteVertexLights(device, keywords, 11, references.data());
    const BuiltinVector params = Vector("kyvex_VertexLightParams");
    EXPECT_EQ(params.x, 8.0f);
    EXPECT_EQ(params.z, 1.0f);
    const BuiltinVector spot = Vector("kyvex_LightAtten0");
    EXPECT_NEAR(spot.x, 0.7071068f, 1e-6f);
    EXPECT_NEAR(spot.y, 4.6131f, 1e-3f);
    EXPECT_FLOAT_EQ(Vector("kyvex_LightAtten0", 1).x, -1.0f);
    EXPECT_EQ(ShaderKeywordSetToString(keywords), "SPOT");

    WriteVertexLights(device, keywords, 0, nullptr);
    EXPECT_EQ(Vector("kyvex_VertexLightParams").x, 0.0f);
    EXPECT_EQ(Vector("kyvex_LightPosition0").z, 1.0f); // unused slots point down +z with no colour
    EXPECT_EQ(Vector("kyvex_LightColor0").x, 0.0f);
}
} // namespace
