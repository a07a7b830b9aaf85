/*
 * Checks the shader values and keywords that lights leave on the device, for forward base,
 * additive, per-vertex and skybox lighting. The fixture builds culled lights, passes them to a
 * Write function and reads the result back from the test device's builtin vectors by name. Device
 * and keyword set live for a whole test, so a second write in the same test also shows which
 * earlier values are replaced and which stay. Further tests follow the vertex-light cache inside
 * Light, which a move of the transform makes dirty and the next write rebuilds.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightSetup.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxDrawing.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
class LightSetupTest : public LightSceneTest
{
protected:
    // The offset steps through consecutive vectors from the named one, so ("kyvex_LightColor0", 2)
    // reads the third light's colour.
    BuiltinVector Vector(const char* name, int offset = 0)
    {
        return device.GetBuiltinParamValues().Vector(BuiltinVectorIndexOf(name) + offset);
    }
    // An object set with `count` point lights of range 10 as per-vertex lights.
    const ObjectLightSet& VertexLights(int count, float lastPixelFade, float lastVertexFade)
    {
        // One block holds the set and, directly behind it, the light pointers that set + 1
        // reaches. The returned reference points into this buffer, so the next call replaces it.
        buffer.resize_uninitialized(sizeof(ObjectLightSet) + count * sizeof(void*));
        auto* set = new (buffer.data()) ObjectLightSet;
        set->vertexLightCount = count;
        set->lastPixelLightFade = lastPixelFade;
        set->lastVertexLightFade = lastVertexFade;
        auto** references = reinterpret_cast<const CulledLight**>(set + 1);
        // The pointers lead into this vector, so it must not reallocate while they are in use.
        // Calls append to it, and the reserve covers eight records in total unless the test clears
        // it.
        culled.reserve(8);
        for (int i = 0; i < count; ++i)
        {
            CulledLight record;
            // Light i stands at x = i, which lets a test tell the slots apart by position.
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
    // Pixel fade 0.25 and vertex fade 0.5 over three lights: the first gets 1 - 0.25 = 0.75, the
    // middle one stays at 1 and the last gets 0.5.
    WriteForwardBaseLights(device, keywords, VertexLights(3, 0.25f, 0.5f));
    EXPECT_TRUE(keywords.IsEnabled(GetOrCreateShaderKeyword("VERTEXLIGHT_ON")));
    EXPECT_FLOAT_EQ(Vector("kyvex_LightColor0").x, 0.75f); // 1 - the last pixel light's fade
    EXPECT_FLOAT_EQ(Vector("kyvex_LightColor0", 1).x, 1.0f);
    EXPECT_FLOAT_EQ(Vector("kyvex_LightColor0", 2).x, 0.5f); // the last vertex light's fade
    EXPECT_FLOAT_EQ(Vector("kyvex_LightColor0", 3).x, 0.0f); // the empty slot: black, attenuation 1
    // 25 / range squared: 25 / 10^2 = 0.25.
    EXPECT_FLOAT_EQ(Vector("kyvex_4LightAtten0").x, 0.25f);
    EXPECT_FLOAT_EQ(Vector("kyvex_4LightAtten0").w, 1.0f);
    // One vector carries the x coordinates of four lights, so its z is the third light's x, which
    // is 2.
    EXPECT_FLOAT_EQ(Vector("kyvex_4LightPosX0").z, 2.0f);
    EXPECT_FLOAT_EQ(Vector("_LightColor0").x, 0.0f); // no main light

    culled.clear();
    // A previous additive point light leaves its position; with no main light
    // the base pass gets a unit direction instead (w = 0), never a zero vector.
    WriteForwardAddLight(device, keywords, NewLight(kLightPoint, Vector3f(1, 2, 3)), 1.0f);
    WriteForwardBaseLights(device, keywords, VertexLights(0, 1.0f, 1.0f));
    EXPECT_FALSE(keywords.IsEnabled(GetOrCreateShaderKeyword("VERTEXLIGHT_ON")));
    const BuiltinVector direction = Vector("_WorldSpaceLightPos0");
    // The squared length must be 1, whichever direction is chosen.
    EXPECT_FLOAT_EQ(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z, 1.0f);
    EXPECT_FLOAT_EQ(direction.w, 0.0f);
    EXPECT_FLOAT_EQ(Vector("_LightColor0").x, 0.0f);
}

TEST_F(LightSetupTest, AdditiveLightAndAttenuation)
{
    Light& spot = NewLight(kLightSpot, Vector3f(1, 2, 3));
    WriteForwardAddLight(device, keywords, spot, 0.5f);
    // The whole set is compared, so a keyword left over from another light type would fail here.
    EXPECT_EQ(ShaderKeywordSetToString(keywords), "SPOT");
    EXPECT_FLOAT_EQ(Vector("_WorldSpaceLightPos0").y, 2.0f);
    EXPECT_FLOAT_EQ(Vector("_WorldSpaceLightPos0").w, 1.0f);
    // A white light of intensity 1 times the fade of 0.5.
    EXPECT_FLOAT_EQ(Vector("_LightColor0").x, 0.5f);
    EXPECT_FLOAT_EQ(LightQuadAttenuation(10.0f), 0.25f);
    // The expected number equals 1 / (1 + 25 x 0.8) = 1/21, times (1 - 0.8) / (1 - 0.64) = 5/9.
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
    // Reserved for all eleven records up front, because references keeps pointers to the elements.
    culled.reserve(11);
    for (int i = 0; i < 11; ++i)
    {
        CulledLight record;
        record.light = &NewLight(i == 0 ? kLightSpot : kLightPoint, Vector3f(0, 0, float(i)));
        culled.push_back(record);
        references.push_back(&culled.back());
    }
    // Slot 0 is the one spot light. Half of 90 degrees is 45, whose cosine 0.7071 is expected in
    // x; y is 1 / (cos 22.5 - cos 45) = 1 / 0.21677 = 4.6131.
    culled[0].light->SetSpotAngle(90.0f);
    WriteVertexLights(device, keywords, 11, references.data());
    const BuiltinVector params = Vector("kyvex_VertexLightParams");
    // Eleven lights go in and the count is cut to eight.
    EXPECT_EQ(params.x, 8.0f);
    EXPECT_EQ(params.z, 1.0f);
    const BuiltinVector spot = Vector("kyvex_LightAtten0");
    EXPECT_NEAR(spot.x, 0.7071068f, 1e-6f);
    EXPECT_NEAR(spot.y, 4.6131f, 1e-3f);
    // A point light has no cone and carries -1 in place of the cosine.
    EXPECT_FLOAT_EQ(Vector("kyvex_LightAtten0", 1).x, -1.0f);
    // One spot light among the point lights is enough to select SPOT.
    EXPECT_EQ(ShaderKeywordSetToString(keywords), "SPOT");

    // With a count of zero the null list is accepted, and the slots filled by the call above must
    // be reset.
    WriteVertexLights(device, keywords, 0, nullptr);
    EXPECT_EQ(Vector("kyvex_VertexLightParams").x, 0.0f);
    EXPECT_EQ(Vector("kyvex_LightPosition0").z, 1.0f); // unused slots point down +z with no colour
    EXPECT_EQ(Vector("kyvex_LightColor0").x, 0.0f);
}
} // namespace

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
// The vertex-light values come from the light's cache, rebuilt after a change.
TEST_F(LightSetupTest, VertexLightsFollowTheLightThroughTheirCache)
{
    CulledLight record;
    record.light = &NewLight(kLightPoint, Vector3f(0, 0, 2));
    const CulledLight* references[] = {&record};
    WriteVertexLights(device, keywords, 1, references);
    // Writing the lights refreshed the cache and cleared its dirty mark.
    EXPECT_FALSE(record.light->IsVertexLightCacheDirty());
    EXPECT_FLOAT_EQ(Vector("kyvex_LightPosition0").z, 2.0f);

    auto* transform = static_cast<Transform*>(record.light->GetGameObject()->QueryTransform());
    transform->SetPosition(Vector3f(0, 0, 5));
    // Checked before SetRange, so the mark can come only from the move.
    EXPECT_TRUE(record.light->IsVertexLightCacheDirty());
    record.light->SetRange(5.0f);
    WriteVertexLights(device, keywords, 1, references);
    EXPECT_FLOAT_EQ(Vector("kyvex_LightPosition0").z, 5.0f);
    EXPECT_FLOAT_EQ(Vector("kyvex_LightAtten0").z, 1.0f); // 25 / 5^2
    EXPECT_FLOAT_EQ(Vector("kyvex_LightAtten0").w, 25.0f);
    EXPECT_EQ(ShaderKeywordSetToString(keywords), "POINT");
}

TEST_F(LightSetupTest, AnUnsupportedTypeKeepsTheCachedShape)
{
    Light& light = NewLight(kLightSpot, Vector3f(1, 2, 3));
    light.RefreshVertexLightCache();
    // A copy, not a reference: the refresh below changes the light's own cache in place.
    const VertexLightCache before = light.GetVertexLightCache();
    auto* transform = static_cast<Transform*>(light.GetGameObject()->QueryTransform());
    transform->SetPosition(Vector3f(7, 7, 7));
    light.SetType(9); // as stored, before any consistency check
    light.SetRange(4.0f);
    ConsoleCapture console;
    light.RefreshVertexLightCache();
    EXPECT_NE(console.Text().find("Unsupported light type"), std::string::npos);
    const VertexLightCache& after = light.GetVertexLightCache();
    EXPECT_EQ(after.position.x, before.position.x);
    EXPECT_EQ(after.spotDirection.z, before.spotDirection.z);
    // The attenuation stays with the old shape: range 4 would give 25 / 16, but the 0.25 of range
    // 10 is kept.
    EXPECT_EQ(after.quadAttenuation, before.quadAttenuation);
    EXPECT_EQ(after.spotAngle, before.spotAngle);
    EXPECT_EQ(after.range, 4.0f); // colour, range and type always follow
    EXPECT_EQ(after.type, 9);
}

TEST_F(LightSetupTest, VertexLightCacheByType)
{
    struct Case
    {
        int type;
        float w, spotAngle, quad;
        Vector3f spotDirection;
    };
    // Range 10 gives 25 / 100 = 0.25, while a directional light does not fall off and has 0.
    // Lights without a cone carry a spot angle of -1 and the fixed direction (1, 0, 0).
    const Case cases[] = {
        {kLightSpot, 1.0f, 30.0f, 0.25f, Vector3f(0, 0, 1)},
        {kLightDirectional, 0.0f, -1.0f, 0.0f, Vector3f(1, 0, 0)},
        {kLightPoint, 1.0f, -1.0f, 0.25f, Vector3f(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Light& light = NewLight(c.type, Vector3f(1, 2, 3));
        light.RefreshVertexLightCache();
        const VertexLightCache& cache = light.GetVertexLightCache();
        EXPECT_EQ(cache.position.w, c.w) << c.type;
        // For a directional light the vector holds a direction, so the x = 1 of its transform must
        // not show up.
        EXPECT_EQ(cache.position.x, c.type == kLightDirectional ? 0.0f : 1.0f) << c.type;
        EXPECT_EQ(cache.spotAngle, c.spotAngle) << c.type;
        EXPECT_FLOAT_EQ(cache.quadAttenuation, c.quad) << c.type;
        EXPECT_EQ(cache.spotDirection.x, c.spotDirection.x) << c.type;
        EXPECT_EQ(cache.spotDirection.z, c.spotDirection.z) << c.type;
        EXPECT_EQ(cache.spotDirection.w, c.type == kLightSpot ? 0.0f : 0.0f);
    }
}
} // namespace

namespace
{
// One vertex light behind an unfaded pixel light is the last vertex light: it takes that fade.
TEST_F(LightSetupTest, ASingleVertexLightTakesTheLastVertexFade)
{
    // As the first light it would get 1 - 1.0 = 0 from the pixel fade; 0.4 shows that the rule for
    // the last light wins.
    WriteForwardBaseLights(device, keywords, VertexLights(1, 1.0f, 0.4f));
    EXPECT_FLOAT_EQ(Vector("kyvex_LightColor0").x, 0.4f);
    EXPECT_FLOAT_EQ(Vector("kyvex_LightColor0", 1).x, 0.0f);
}

// A directional light without cookie has no light matrix: the previous one stays.
TEST_F(LightSetupTest, ASunWithoutCookieLeavesTheLightMatrixAndSetsOnlyDirectional)
{
    // A reference into the device's live values, so it shows later writes; pointMatrix below is a
    // copy to compare with.
    Matrix4x4f& lightMatrix = device.GetBuiltinParamValues().Matrix(BuiltinMatrixIndexOf("_LightMatrix0"));
    WriteForwardAddLight(device, keywords, NewLight(kLightPoint, Vector3f(1, 2, 3)), 1.0f);
    const Matrix4x4f pointMatrix = lightMatrix;
    EXPECT_FLOAT_EQ(pointMatrix.Get(0, 0), 0.1f); // 1 / range 10
    WriteForwardAddLight(device, keywords, NewLight(kLightDirectional, Vector3f(0, 0, 0)), 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(lightMatrix.m_Data[i], pointMatrix.m_Data[i]) << i;
    EXPECT_EQ(ShaderKeywordSetToString(keywords), "DIRECTIONAL");
}
} // namespace

namespace
{
// The sky sees the scene's sun: its direction always, its light only
// outside a reflection probe's capture.
TEST_F(LightSetupTest, TheSkySeesTheSunsLightExceptInAReflectionProbe)
{
    auto* settings = static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::kClassID, 0, kMemDefault));
    settings->ResetToDefaults();
    Object* previous = GetManagerContext().GetManager(kRenderSettingsSlot);
    GetManagerContext().SetManager(kRenderSettingsSlot, settings);
    // Turned half a turn about y: it shines along -z, so the sun lies at +z.
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0), Quaternionf(0, 1, 0, 0));
    sun.SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    sun.SetIntensity(1.0f);

    // The normal case runs first and leaves a colour behind, so the probe case passes only if
    // black is really written.
    for (int probeRendering : {0, 1})
    {
        SCOPED_TRACE(probeRendering);
        gReflectionProbeRendering = probeRendering;
        SetupSkyboxLighting(device);
        // The flag is global and is put back at once, so that later code does not run as a probe
        // capture.
        gReflectionProbeRendering = 0;
        EXPECT_NEAR(Vector("_WorldSpaceLightPos0").z, 1.0f, 1e-6f);
        EXPECT_EQ(Vector("_WorldSpaceLightPos0").w, 0.0f);
        const float red = Vector("_LightColor0").x;
        if (probeRendering == 0)
            EXPECT_FLOAT_EQ(red, sun.GetFinalColor().r);
        else
            EXPECT_EQ(red, 0.0f);
        EXPECT_EQ(Vector("_LightColor0").y, probeRendering == 0 ? sun.GetFinalColor().g : 0.0f);
    }
    // Without this, a black sun would satisfy both cases above and prove nothing.
    EXPECT_GT(sun.GetFinalColor().r, 0.0f);

    // The slot gets its previous manager back before the settings are destroyed, so it does not
    // keep a dangling pointer.
    GetManagerContext().SetManager(kRenderSettingsSlot, previous);
    DeleteSingleObject(settings);
}
} // namespace
