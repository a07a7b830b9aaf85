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
