/*
 * Checks Light itself: how settings are clamped, which values are derived from them, how lights
 * join the manager, and how the main light is chosen. Lights come from the LightSceneTest fixture,
 * which builds each on a game object and destroys it after the test. LightEffectsTest replaces the
 * global halo and flare hooks with ones that record into an Effects object, so a test can see what
 * a light registers, updates and removes. Tests that need render or quality settings put their own
 * into the manager slot and restore the previous one before deleting theirs.
 */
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
    // Types clamp to 0..3 and angles to 1..179. Lightmapping 3 and 8 both become 4, while 2 is
    // kept. The last row is valid and must come through unchanged.
    const Case cases[] = {
        {7, 3, 200.0f, 3, 4, 179.0f},
        {-1, 8, 0.5f, 0, 4, 1.0f},
        {1, 2, 45.0f, 1, 2, 45.0f},
    };
    // One light serves all rows, so each row sets every value it checks again, including the
    // shadow biases that the previous check clamped.
    Light& light = NewLight(kLightPoint, Vector3f(0, 0, 0));
    for (const Case& c : cases)
    {
        ShadowSettings shadows;
        shadows.bias = 12.0f;
        shadows.normalBias = -1.0f;
        light.SetShadows(shadows);
        // The setters take out-of-range values as they are; CheckConsistency brings them into
        // range.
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
    // A new light has a spot angle of 30, so the half angle is 15 degrees: cot 15 = 3.732 and 1 /
    // cos 15 = 1.0353.
    EXPECT_NEAR(light.GetCotanHalfSpotAngle(), 3.7320508f, 1e-5f);
    EXPECT_NEAR(light.GetInvCosHalfSpotAngle(), 1.0352762f, 1e-6f);
    EXPECT_EQ(light.GetLightKind(), kLightKindSpot);
    light.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 0.5f));
    light.SetIntensity(2.0f);
    // Colour times intensity: 0.5 x 2 = 1. Alpha is scaled in the same way, 0.5 x 2 = 1.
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
    // Disabling takes the light out of the manager and enabling adds it at the end, so a now comes
    // after b.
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
    // A light marked not important is no candidate for main light, although its score of 1.6 is
    // still the higher one.
    shadowed.SetRenderMode(kLightRenderNotImportant);
    EXPECT_EQ(FindMainLightIndex(lights, 2), 0);
    // The same light twice gives equal scores, and on a tie the first index wins.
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
    // No update is called on the light after the move: its position and direction must follow the
    // transform by themselves.
    transform->SetPosition(Vector3f(4, 5, 6));
    transform->SetRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f)); // +z turns to +x
    EXPECT_FLOAT_EQ(light.GetWorldPosition().x, 4.0f);
    EXPECT_NEAR(light.GetWorldForward().x, 1.0f, 1e-6f);
    EXPECT_NEAR(light.GetWorldForward().z, 0.0f, 1e-6f);
}
} // namespace

#include <map>

#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Lighting/LightEffects.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Halo and flare managers that only keep what lights last told them.
struct Effects
{
    struct Halo
    {
        Vector3f position;
        ColorRGBA32 color;
        float size = 0.0f;
        uint32_t layerMask = 0;
    };
    struct Flare
    {
        int flare = 0;
        Vector3f position;
        bool infinite = false;
        ColorRGBAf color;
        uint32_t layerMask = 0, ignoreLayers = 0;
        float brightness = 0.0f, fadeSpeed = 0.0f;
    };
    // Keyed by the handle given out; an entry exists from the first update until the remove hook
    // is called.
    std::map<int, Halo> halos;
    std::map<int, Flare> flares;
    // Halo handles start at 1 because 0 means no halo. Flare handles may be 0, since there -1
    // means none.
    int nextHalo = 1, nextFlare = 0;
    // When set, adding a halo returns 0, as a manager without room does.
    bool haloFull = false;
    int flareAsset = 4242; // the one instance ID that names a flare
};
// The hook lambdas capture nothing and reach the current test's record through this pointer, so it
// must be set while the hooks are installed.
Effects* g_Effects = nullptr;

class LightEffectsTest : public LightSceneTest
{
protected:
    void SetUp() override
    {
        g_Effects = &effects;
        LightEffectsHooks& hooks = GetLightEffectsHooks();
        // Saved before any hook is replaced, so that TearDown can put the whole set back.
        saved = hooks;
        hooks.addHalo = [] { return g_Effects->haloFull ? 0 : g_Effects->nextHalo++; };
        hooks.updateHalo = [](int handle, const Vector3f& p, ColorRGBA32 c, float size, uint32_t mask) {
            g_Effects->halos[handle] = {p, c, size, mask};
        };
        hooks.removeHalo = [](int handle) { g_Effects->halos.erase(handle); };
        hooks.isFlare = [](int id) { return id == g_Effects->flareAsset; };
        hooks.addFlare = [] { return g_Effects->nextFlare++; };
        hooks.updateFlare = [](int handle, int flare, const Vector3f& p, bool infinite, const ColorRGBAf& color,
                               uint32_t mask, uint32_t ignore, float brightness, float fade) {
            g_Effects->flares[handle] = {flare, p, infinite, color, mask, ignore, brightness, fade};
        };
        hooks.removeFlare = [](int handle) { g_Effects->flares.erase(handle); };
    }
    void TearDown() override
    {
        // The lights are destroyed first, while the recording hooks and g_Effects are still in
        // place, because a light going away may still call the remove hooks.
        LightSceneTest::TearDown();
        GetLightEffectsHooks() = saved;
        g_Effects = nullptr;
    }
    // The setters act at once on an active light, so it comes back with its halo and flare already
    // registered.
    Light& HaloAndFlareLight(int type)
    {
        Light& light = NewLight(type, Vector3f(1, 2, 3));
        light.SetDrawHalo(true);
        light.SetFlare(effects.flareAsset);
        return light;
    }
    Effects effects;
    LightEffectsHooks saved;
};

TEST_F(LightEffectsTest, HalosAndFlaresExistWhileTheLightIsEnabledOnAnActiveObject)
{
    Light& light = HaloAndFlareLight(kLightPoint);
    EXPECT_EQ(effects.halos.size(), 1u);
    EXPECT_EQ(effects.flares.size(), 1u);
    EXPECT_NE(light.GetHaloHandle(), 0);
    EXPECT_NE(light.GetFlareHandle(), -1);

    light.SetEnabled(false);
    EXPECT_TRUE(effects.halos.empty());
    EXPECT_TRUE(effects.flares.empty());
    EXPECT_EQ(light.GetHaloHandle(), 0);
    EXPECT_EQ(light.GetFlareHandle(), -1);
    // An update registers missing effects, so it must also look at whether the light is enabled.
    light.UpdateDerivedValues(); // still disabled: nothing comes back
    EXPECT_TRUE(effects.halos.empty());
    light.SetEnabled(true);
    EXPECT_EQ(effects.halos.size(), 1u);
    EXPECT_EQ(effects.flares.size(), 1u);

    // Deactivating the object has the same effect as disabling the light, though the light's own
    // enabled setting is not touched.
    light.GetGameObject()->SetActive(false);
    EXPECT_TRUE(effects.halos.empty());
    EXPECT_TRUE(effects.flares.empty());
    light.UpdateDerivedValues(); // inactive: nothing either
    EXPECT_TRUE(effects.halos.empty());
    EXPECT_TRUE(effects.flares.empty());
    light.GetGameObject()->SetActive(true);
    EXPECT_EQ(effects.halos.size(), 1u);

    // Dropping the halo or the flare reference removes just that one.
    light.SetDrawHalo(false);
    EXPECT_TRUE(effects.halos.empty());
    light.SetFlare(0);
    EXPECT_TRUE(effects.flares.empty());
}

TEST_F(LightEffectsTest, WhatTheHaloAndFlareAreTold)
{
    Light& point = HaloAndFlareLight(kLightPoint);
    point.SetColor(ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    point.SetIntensity(0.5f);
    point.SetRange(4.0f);
    // References to map elements stay valid when other entries are added, so these can be held
    // while the sun registers its flare below.
    const Effects::Halo& halo = effects.halos.at(point.GetHaloHandle());
    // Halo strength 0.5 times the intensity of 0.5 taken to gamma; each colour channel is then
    // multiplied by this.
    const float scale = 0.5f * LinearToGamma(0.5f); // no render settings: halo strength 0.5
    EXPECT_EQ(halo.color.r, ColorRGBAf(0.5f * scale, 0, 0, 0).ToColorRGBA32().r);
    EXPECT_EQ(halo.color.b, ColorRGBAf(0, 0, scale, 0).ToColorRGBA32().b);
    // Range 4 x halo strength 0.5 = 2.
    EXPECT_FLOAT_EQ(halo.size, 2.0f);
    EXPECT_EQ(halo.position, Vector3f(1, 2, 3));
    EXPECT_EQ(halo.layerMask, 1u);
    const Effects::Flare& flare = effects.flares.at(point.GetFlareHandle());
    EXPECT_FALSE(flare.infinite);
    EXPECT_EQ(flare.position, Vector3f(1, 2, 3));
    // 0.5 x 0.5 = 0.25, without the gamma step that the halo's intensity goes through.
    EXPECT_FLOAT_EQ(flare.color.r, 0.25f); // colour x intensity, unconverted
    EXPECT_EQ(flare.ignoreLayers, 6u);
    EXPECT_EQ(flare.flare, effects.flareAsset);

    Light& sun = HaloAndFlareLight(kLightDirectional);
    const Effects::Flare& far = effects.flares.at(sun.GetFlareHandle());
    EXPECT_TRUE(far.infinite);
    // A directional light has no place to show a flare at, so the position argument carries its
    // direction instead.
    EXPECT_EQ(far.position, sun.GetWorldForward());

    // A reference that names no flare registers none.
    Light& other = NewLight(kLightPoint, Vector3f(0, 0, 0));
    // The isFlare hook accepts only 4242, so no flare is added and the handle stays -1.
    other.SetFlare(77);
    EXPECT_EQ(other.GetFlareHandle(), -1);
}

TEST_F(LightEffectsTest, AFullHaloManagerIsAskedAgainLater)
{
    effects.haloFull = true;
    Light& light = HaloAndFlareLight(kLightPoint);
    // The failed attempt leaves the handle at 0, which is what lets a later update try again.
    EXPECT_EQ(light.GetHaloHandle(), 0);
    effects.haloFull = false;
    light.UpdateDerivedValues();
    EXPECT_NE(light.GetHaloHandle(), 0);
    EXPECT_EQ(effects.halos.size(), 1u);
}

TEST_F(LightEffectsTest, TheDefaultSpotCookieComesWithTheNextUpdateWhileActive)
{
    auto* settings = static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::kClassID, 0, kMemDefault));
    settings->ResetToDefaults();
    Object* previous = GetManagerContext().GetManager(kRenderSettingsSlot);
    GetManagerContext().SetManager(kRenderSettingsSlot, settings);
    auto* cookie = static_cast<Texture2D*>(Object::CreateByClassID(Texture2D::kClassID, 0, kMemDefault));
    ASSERT_NE(cookie, nullptr);
    settings->SetSpotCookie(cookie);

    Light& spot = NewLight(kLightSpot, Vector3f(0, 0, 0));
    spot.GetGameObject()->SetActive(false);
    // The cookie lookup is part of this update, so it has to run again after the object was
    // switched off.
    spot.UpdateDerivedValues();
    EXPECT_EQ(spot.GetLightTextureInstanceID(), 0); // inactive: no default cookie
    spot.GetGameObject()->SetActive(true);          // activation wakes the light: it updates
    EXPECT_EQ(spot.GetLightTextureInstanceID(), cookie->GetInstanceID());
    spot.SetEnabled(false);
    spot.UpdateDerivedValues();
    EXPECT_EQ(spot.GetLightTextureInstanceID(), 0); // disabled: none either
    spot.SetEnabled(true);
    EXPECT_EQ(spot.GetLightTextureInstanceID(), 0); // entering the manager alone does not pick it
    spot.UpdateDerivedValues();
    EXPECT_EQ(spot.GetLightTextureInstanceID(), cookie->GetInstanceID());

    // A render-settings change reaches every light.
    spot.SetDrawHalo(true);
    const int handle = spot.GetHaloHandle();
    settings->SetHaloStrength(1.0f);
    // Range 10 x strength 1 = 10. Nothing was called on the light itself, so the new size must
    // come from the settings change.
    EXPECT_FLOAT_EQ(effects.halos.at(handle).size, 10.0f);

    // Destroys the light while the cookie and settings it uses still exist. SetUp then installs
    // the hooks again, to pair with the TearDown that the test framework runs after the test.
    TearDown();
    SetUp();
    GetManagerContext().SetManager(kRenderSettingsSlot, previous);
    DeleteSingleObject(cookie);
    DeleteSingleObject(settings);
}
} // namespace

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Shaders/Textures/Cubemap.h"

namespace
{
// A texture of the class and size given, destroyed with the holder.
struct CookieTexture
{
    // A cubemap is made through the same Texture2D interface but with six images instead of one.
    CookieTexture(int classID, int width, int height)
    {
        texture = static_cast<Texture2D*>(Object::CreateByClassID(classID, 0, kMemDefault));
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, classID == Cubemap::kClassID ? 6 : 1);
    }
    // The holder owns the texture, so it must not be copied: both copies would delete it.
    ~CookieTexture() { DeleteSingleObject(texture); }
    Texture2D* texture = nullptr;
};

TEST_F(LightTest, ConsistencyDropsCookiesOfTheWrongKindAndNonSquareSpotCookies)
{
    struct Case
    {
        int type, cookieClass, width, height;
        bool kept, logged;
    };
    // Point lights take cubemaps, spot and directional lights take 2D textures. A cookie of the
    // wrong class is dropped silently; a 2D spot cookie that is not square is dropped with a
    // message. A directional light may keep a 128 x 64 cookie.
    const Case cases[] = {
        {kLightPoint, Texture2D::kClassID, 64, 64, false, false},
        {kLightPoint, Cubemap::kClassID, 64, 64, true, false},
        {kLightSpot, Cubemap::kClassID, 64, 64, false, false},
        {kLightSpot, Texture2D::kClassID, 128, 64, false, true},
        {kLightSpot, Texture2D::kClassID, 64, 64, true, false},
        {kLightDirectional, Texture2D::kClassID, 128, 64, true, false},
        {kLightDirectional, Cubemap::kClassID, 64, 64, false, false},
    };
    for (const Case& c : cases)
    {
        Light& light = NewLight(c.type, Vector3f(0, 0, 0));
        CookieTexture cookie(c.cookieClass, c.width, c.height);
        light.SetCookie(cookie.texture);
        ConsoleCapture console;
        light.CheckConsistency();
        EXPECT_EQ(light.GetCookie() != nullptr, c.kept) << c.type << " " << c.cookieClass << " " << c.width;
        EXPECT_EQ(console.Text().find("Spotlight cookies must be square (width and height must be equal)") !=
                      std::string::npos,
                  c.logged)
            << console.Text();
        // The texture dies at the end of this pass but the light lives until TearDown, so the
        // light must let go of it first.
        light.SetCookie(nullptr);
    }
}

TEST_F(LightTest, InLinearSpaceTheFinalColourIsLinearisedAndItsFourthValueIsNot)
{
    // Set before the light exists, so its derived colour is computed in linear space from the
    // start.
    ScopedColorSpace linear(kLinearColorSpace);
    Light& light = NewLight(kLightPoint, Vector3f(0, 0, 0));
    light.SetColor(ColorRGBAf(0.5f, 0.5f, 0.25f, 1.0f));
    light.SetIntensity(2.0f);
    // The product is taken before the conversion: 0.5 x 2 = 1, which stays 1. Converting first
    // would give about 0.43.
    EXPECT_FLOAT_EQ(light.GetFinalColor().r, 1.0f);
    EXPECT_FLOAT_EQ(light.GetFinalColor().b, GammaToLinear(0.5f));
    // 1 x 2 = 2, neither converted nor clamped.
    EXPECT_FLOAT_EQ(light.GetFinalColor().a, 2.0f);
}

TEST_F(LightTest, ShadowResolutionFollowsTheQualityLevelOnlyWhenUnset)
{
    auto* quality = static_cast<QualitySettings*>(Object::CreateByClassID(QualitySettings::kClassID, 0, kMemDefault));
    ASSERT_NE(quality, nullptr);
    quality->ResetToDefaults();
    std::vector<QualitySetting> levels = quality->GetLevels();
    ASSERT_FALSE(levels.empty());
    // Differs from the explicit resolutions 0 and 3 used below, so the source of each result is
    // clear.
    levels[0].shadowResolution = 2;
    quality->SetLevels(levels, 0);
    Object* previous = GetManagerContext().GetManager(kQualitySettingsSlot);
    GetManagerContext().SetManager(kQualitySettingsSlot, quality);

    Light& light = NewLight(kLightSpot, Vector3f(0, 0, 0));
    EXPECT_EQ(light.ResolveShadowResolution(), 2);
    ShadowSettings shadows;
    // 0 is a real choice and not the unset value, so it must win over the quality level's 2.
    shadows.resolution = 0;
    light.SetShadows(shadows);
    EXPECT_EQ(light.ResolveShadowResolution(), 0);
    shadows.resolution = 3;
    light.SetShadows(shadows);
    EXPECT_EQ(light.ResolveShadowResolution(), 3);

    GetManagerContext().SetManager(kQualitySettingsSlot, previous);
    DeleteSingleObject(quality);
}
} // namespace
