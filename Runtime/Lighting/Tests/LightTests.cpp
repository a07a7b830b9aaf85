#include <gtest/gtest.h>

#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
using LightTest = LightSceneTest;

TEST_F(LightTest, ConsistencyClampsOutOfRangeSettings)
{
    struct Case
    {
        int type, lightmapping;
        float spotAngle;
        int expectedType, expectedLightmapping;
        float expectedAngle;
    };
    const Case cases[] = {
        {7, 3, 200.0f, 3, 4, 179.0f},
        {-1, 8, 0.5f, 0, 4, 1.0f},
        {1, 2, 45.0f, 1, 2, 45.0f},
    };
    Light& light = NewLight(kLightPoint, Vector3f(0, 0, 0));
    for (const Case& c : cases)
    {
        ShadowSettings shadows;
        shadows.bias = 12.0f;
        shadows.normalBias = -1.0f;
        light.SetShadows(shadows);
        light.SetType(c.type);
        light.SetSpotAngle(c.spotAngle);
        light.SetLightmappingForTests(c.lightmapping);
        light.CheckConsistency();
        EXPECT_EQ(light.GetType(), c.expectedType);
        EXPECT_EQ(light.GetLightmapping(), c.expectedLightmapping);
        EXPECT_FLOAT_EQ(light.GetSpotAngle(), c.expectedAngle);
        EXPECT_FLOAT_EQ(light.GetShadows().bias, 10.0f);
        EXPECT_FLOAT_EQ(light.GetShadows().normalBias, 0.0f);
    }
}

TEST_F(LightTest, DerivedValuesFollowTheSettings)
{
    Light& light = NewLight(kLightSpot, Vector3f(0, 0, 0));
    EXPECT_NEAR(light.GetCotanHalfSpotAngle(), 3.7320508f, 1e-5f);
    EXPECT_NEAR(light.GetInvCosHalfSpotAngle(), 1.0352762f, 1e-6f);
    EXPECT_EQ(light.GetLightKind(), kLightKindSpot);
    light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    light.SetIntensity(2.0f);
    EXPECT_FLOAT_EQ(light.GetFinalColor().r, 1.0f);
    EXPECT_FLOAT_EQ(light.GetFinalColor().g, 0.5f);
    EXPECT_FLOAT_EQ(light.GetFinalColor().a, 1.0f);
    light.SetType(kLightDirectional);
    EXPECT_EQ(light.GetLightKind(), kLightKindDirectional);
    EXPECT_EQ(light.GetLightMatrixMode(), 3);
}

TEST_F(LightTest, EnabledLightsJoinTheManagerInOrder)
{
    Light& a = NewLight(kLightPoint, Vector3f(0, 0, 0));
    Light& b = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    std::vector<Light*> order;
    GetLightManager().ForEach([&](Light& light) { order.push_back(&light); });
    EXPECT_EQ(order, (std::vector<Light*>{&a, &b}));
    a.SetEnabled(false);
    a.SetEnabled(true);
    order.clear();
    GetLightManager().ForEach([&](Light& light) { order.push_back(&light); });
    EXPECT_EQ(order, (std::vector<Light*>{&b, &a}));
    EXPECT_EQ(GetLightManager().CollectLights(kLightDirectional, 37), std::vector<Light*>{&b});
}

TEST_F(LightTest, MainLightIsTheMostImportantEligibleOne)
{
    Light& bright = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    bright.SetIntensity(1.5f);
    Light& shadowed = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    shadowed.SetIntensity(0.1f);
    ShadowSettings shadows;
    shadows.type = 1;
    shadowed.SetShadows(shadows);
    const Light* lights[] = {&bright, &shadowed};
    EXPECT_EQ(FindMainLightIndex(lights, 2), 1); // 0.1 x 16 beats 1.5
    shadowed.SetRenderMode(kLightRenderNotImportant);
    EXPECT_EQ(FindMainLightIndex(lights, 2), 0);
    const Light* equal[] = {&bright, &bright};
    EXPECT_EQ(FindMainLightIndex(equal, 2), 0);
    EXPECT_EQ(GetLightManager().FindBrightestDirectional(false), &bright);
}
} // namespace


namespace
{
TEST_F(LightTest, MovingTheTransformMovesTheLight)
{
    Light& light = NewLight(kLightSpot, Vector3f(1, 2, 3));
    auto* transform = static_cast<Transform*>(light.GetGameObject()->QueryTransform());
    transform->SetPosition(Vector3f(4, 5, 6));
    transform->SetRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f)); // +z turns to +x
    EXPECT_FLOAT_EQ(light.GetWorldPosition().x, 4.0f);
    EXPECT_NEAR(light.GetWorldForward().x, 1.0f, 1e-6f);
    EXPECT_NEAR(light.GetWorldForward().z, 0.0f, 1e-6f);
}
} // namespace
