// Realtime GI's scene inputs: the environment and light change hashes, light
// collection and conversion, material hashes and the no-load lookups.
#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Lighting/GI/GIInputs.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The zero hash, which the hash functions return when there is no light or no material.
const Hash128 kNone;

// Adds render settings and materials to the light scene. The fixture owns both and deletes them in
// TearDown, so the tests may hand out plain references.
class GIInputsTest : public LightSceneTest
{
protected:
  void SetUp() override
  {
    settings = static_cast<RenderSettings*>(Object::CreateByClassID(RenderSettings::kClassID, 0, kMemDefault));
    settings->ResetToDefaults();
    GetManagerContext().SetManager(kRenderSettingsSlot, settings);
  }
  void TearDown() override
  {
    GetManagerContext().SetManager(kRenderSettingsSlot, nullptr);
    // The settings go before the materials, since they may still refer to one of them as the
    // skybox.
    DeleteSingleObject(settings);
    for (Kyvex::Material* material : materials)
      DeleteSingleObject(material);
    LightSceneTest::TearDown();
  }
  Kyvex::Material& NewMaterial()
  {
    auto* material = static_cast<Kyvex::Material*>(Object::CreateByClassID(Kyvex::Material::kClassID, 0, kMemDefault));
    materials.push_back(material);
    return *material;
  }
  static void Move(Light& light, const Vector3f& position, const Quaternionf& rotation)
  {
    auto* transform = static_cast<Transform*>(light.GetGameObject()->QueryTransform());
    transform->SetPosition(position);
    transform->SetRotation(rotation);
    // The light keeps a cache of its transform, refreshed here after both changes so that a hash
    // taken next reflects the new placement.
    light.UpdateTransformCache();
  }

  RenderSettings* settings = nullptr;
  std::vector<Kyvex::Material*> materials;
};

TEST_F(GIInputsTest, EnvironmentWithoutLightHashesToZero)
{
  settings->SetAmbientMode(kAmbientFlat);
  settings->SetAmbientColors(ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(), ColorRGBAf());
  const Hash128 grey = ComputeEnvironmentInputHash();
  EXPECT_NE(grey, kNone);
  // The colours stay grey. An intensity of 0 is enough to give the zero hash.
  settings->SetAmbientIntensity(0);
  EXPECT_EQ(ComputeEnvironmentInputHash(), kNone); // whatever the colours

  settings->SetAmbientIntensity(1);
  settings->SetAmbientColors(ColorRGBAf(0, 0, 0, 1), ColorRGBAf(), ColorRGBAf());
  EXPECT_EQ(ComputeEnvironmentInputHash(), kNone);
  settings->SetAmbientColors(ColorRGBAf(0, 0, 0, 0.25f), ColorRGBAf(), ColorRGBAf());
  EXPECT_EQ(ComputeEnvironmentInputHash(), kNone); // alpha alone adds no light
}

TEST_F(GIInputsTest, EnvironmentHashFollowsTheModeAndColours)
{
  settings->SetAmbientMode(kAmbientTrilight);
  settings->SetAmbientColors(ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(0.25f, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
  const Hash128 trilight = ComputeEnvironmentInputHash();
  // Only the ground's green changes, from 0 to 0.1, so the ground colour must be part of the
  // trilight hash.
  settings->SetAmbientColors(ColorRGBAf(0.5f, 0.5f, 0.5f, 1), ColorRGBAf(0.25f, 0, 0, 1), ColorRGBAf(0, 0.1f, 0, 1));
  const Hash128 otherGround = ComputeEnvironmentInputHash();
  settings->SetAmbientMode(kAmbientFlat);
  // The colours are the same as for otherGround; only the mode differs.
  const Hash128 flat = ComputeEnvironmentInputHash();
  EXPECT_NE(trilight, otherGround);
  EXPECT_NE(otherGround, flat);
  EXPECT_EQ(ComputeEnvironmentInputHash(), flat); // stable while nothing changes

  // A skybox material's hash follows the material's values.
  Kyvex::Material& sky = NewMaterial();
  settings->SetAmbientMode(kAmbientSkybox);
  settings->SetSkyboxMaterial(&sky);
  const Hash128 skybox = ComputeEnvironmentInputHash();
  EXPECT_NE(skybox, flat);
  // The settings still point at the same material, so the hash must come from the material's
  // content and not from its identity.
  sky.GetSavedProperties().m_Floats[FastPropertyName::GetOrCreateIndex("_Exposure")] = 2;
  EXPECT_NE(ComputeEnvironmentInputHash(), skybox);
}

TEST_F(GIInputsTest, DirectionalLightHashIgnoresPositionButNotRotation)
{
  Light& light = NewLight(kLightDirectional, Vector3f(0, 0, 0));
  const Hash128 start = ComputeLightInputHash(light);
  // The rotation stays the identity, so only the position changes; the next move keeps this
  // position and changes only the rotation.
  Move(light, Vector3f(5, -3, 12), Quaternionf::identity());
  EXPECT_EQ(ComputeLightInputHash(light), start);
  Move(light, Vector3f(5, -3, 12), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
  EXPECT_NE(ComputeLightInputHash(light), start);

  Light& point = NewLight(kLightPoint, Vector3f(0, 0, 0));
  const Hash128 pointStart = ComputeLightInputHash(point);
  Move(point, Vector3f(1, 0, 0), Quaternionf::identity());
  EXPECT_NE(ComputeLightInputHash(point), pointStart); // a point light's place matters
  point.SetBounceIntensity(0);
  EXPECT_NE(ComputeLightInputHash(point), pointStart);
}

TEST_F(GIInputsTest, CollectionByModeMask)
{
  Light& realtime = NewLight(kLightPoint, Vector3f(0, 0, 0));
  Light& baked = NewLight(kLightSpot, Vector3f(0, 0, 0));
  baked.SetLightmappingForTests(2);
  Light& area = NewLight(kLightArea, Vector3f(0, 0, 0)); // counts as baked (2) whatever its mode
  Light& disabled = NewLight(kLightPoint, Vector3f(0, 0, 0));
  // A disabled light is expected under none of the masks below.
  disabled.SetEnabled(false);
  Light& silent = NewLight(kLightPoint, Vector3f(0, 0, 0));
  silent.SetBounceIntensity(0); // collected, but not sent

  struct Case
  {
    int mask;
    // Compared as a sequence, so the lights must come in the order in which they were created.
    std::vector<Light*> expected;
  };
  const Case cases[] = {
      {kGILightModeAll, {&realtime, &baked, &area, &silent}},
      {kGILightModeRealtime, {&realtime, &silent}},
      {kGILightModeBaked, {&baked, &area}},
      {0, {}},
  };
  for (const Case& c : cases)
  {
    std::vector<Light*> lights;
    EXPECT_EQ(CollectGILights(lights, c.mask), int(c.expected.size())) << c.mask;
    EXPECT_EQ(lights, c.expected) << c.mask;
  }
  kgi::InputLight record;
  // Without bounce there is nothing to send, yet the record's type is already filled in. A caller
  // must go by the return value, not by the type.
  EXPECT_FALSE(ConvertLightToGIInput(silent, record, nullptr));
  EXPECT_EQ(record.type, kgi::kLightTypePoint);
}

TEST_F(GIInputsTest, ConvertedLightRecord)
{
  kgi::LightFalloffTable falloff;
  // A quarter turn about Y, in radians.
  Light& spot = NewLight(kLightSpot, Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
  spot.SetSpotAngle(90);
  spot.SetRange(7);
  // Each channel is multiplied by the intensity of 2 before it is linearised: 1, 0.5 and 0.02
  // become 2, 1 and 0.04, one for each range of the conversion. The alpha becomes 0.5 * 2 = 1 and
  // is not linearised.
  spot.SetColor(ColorRGBAf(1, 0.5f, 0.02f, 0.5f));
  spot.SetIntensity(2);
  kgi::InputLight record;
  ASSERT_TRUE(ConvertLightToGIInput(spot, record, &falloff));
  EXPECT_EQ(record.type, kgi::kLightTypeSpot);
  EXPECT_FLOAT_EQ(record.spotAngle, 1.5707964f);
  // The tangent of the half angle is scaled, not the angle. Half of 90 degrees has tangent 1,
  // times 0.71875, which gives an inner cone of about 71.4 degrees.
  EXPECT_FLOAT_EQ(record.spotInnerAngle, 2.0f * std::atan(0.71875f));
  EXPECT_FLOAT_EQ(record.position[0], 1);
  EXPECT_FLOAT_EQ(record.position[2], 3);
  // The fourth component is 1 for a position and 0 for a direction, as in homogeneous coordinates.
  EXPECT_FLOAT_EQ(record.position[3], 1);
  EXPECT_NEAR(record.direction[0], 1, 1e-5f); // +Z turned a quarter about Y
  EXPECT_NEAR(record.direction[2], 0, 1e-5f);
  EXPECT_EQ(record.direction[3], 0);
  EXPECT_NEAR(record.colour[0], 4.5947933f, 1e-5f); // 2.0^2.2, not the sRGB curve
  EXPECT_FLOAT_EQ(record.colour[1], 1.0f);          // 1.0^2.2
  EXPECT_FLOAT_EQ(record.colour[2], 0.04f / 12.92f);     // the linear toe
  EXPECT_FLOAT_EQ(record.colour[3], 1.0f); // alpha unconverted
  EXPECT_EQ(record.range, 7);
  // The record holds a pointer to the caller's table, which must therefore outlive the record.
  EXPECT_EQ(record.falloff, &falloff);

  Light& point = NewLight(kLightPoint, Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0f));
  kgi::InputLight pointRecord;
  ASSERT_TRUE(ConvertLightToGIInput(point, pointRecord, &falloff));
  // The light was given a rotation, but a point light has no direction and the record's stays
  // zero.
  EXPECT_EQ(pointRecord.direction[0], 0);
  EXPECT_EQ(pointRecord.direction[2], 0);
  EXPECT_EQ(pointRecord.spotAngle, 0);

  Light& area = NewLight(kLightArea, Vector3f(0, 0, 0));
  kgi::InputLight areaRecord;
  EXPECT_FALSE(ConvertLightToGIInput(area, areaRecord, &falloff));
  // An area light is refused with type none, unlike the light without bounce, which is refused
  // with its own type.
  EXPECT_EQ(areaRecord.type, kgi::kLightTypeNone);
}

TEST(GIGammaToLinear, ThreeRanges)
{
  // Below the sRGB toe's limit the value is divided by 12.92, up to 1 the sRGB curve applies, and
  // above 1 it is the power 2.2. The exact sRGB curve would give about 4.95 for 2.0.
  EXPECT_FLOAT_EQ(GIGammaToLinear(0.04f), 0.04f / 12.92f);
  EXPECT_FLOAT_EQ(GIGammaToLinear(0.5f), 0.21404114f);
  EXPECT_FLOAT_EQ(GIGammaToLinear(2.0f), 4.5947933f);
}

TEST_F(GIInputsTest, MaterialHashIgnoresTheOrderPropertiesCameIn)
{
  const int32_t colour = FastPropertyName::GetOrCreateIndex("_GIColor");
  const int32_t glossiness = FastPropertyName::GetOrCreateIndex("_GIGlossiness");
  const int32_t texture = FastPropertyName::GetOrCreateIndex("_GIMainTex");
  Kyvex::Material& first = NewMaterial();
  first.GetSavedProperties().m_Floats[glossiness] = 0.5f;
  first.GetSavedProperties().m_Colors[colour] = ColorRGBAf(1, 0, 0, 1);
  first.GetSavedProperties().m_TexEnvs[texture] = KyvexTexEnv{};
  Kyvex::Material& second = NewMaterial();
  // Filled in the reverse order of the first material, with the same values.
  second.GetSavedProperties().m_TexEnvs[texture] = KyvexTexEnv{};
  second.GetSavedProperties().m_Colors[colour] = ColorRGBAf(1, 0, 0, 1);
  second.GetSavedProperties().m_Floats[glossiness] = 0.5f;
  EXPECT_EQ(ComputeMaterialHash(&first), ComputeMaterialHash(&second));
  EXPECT_EQ(ComputeMaterialHash(nullptr), kNone);

  // The texture itself does not count, its placement does.
  second.GetSavedProperties().m_TexEnvs[texture].texture = 1234;
  EXPECT_EQ(ComputeMaterialHash(&first), ComputeMaterialHash(&second));
  // Moves the texture's placement only. The offset is put back afterwards, so that the next
  // difference can come from the flags alone.
  second.GetSavedProperties().m_TexEnvs[texture].offset[1] = 0.5f;
  EXPECT_NE(ComputeMaterialHash(&first), ComputeMaterialHash(&second));
  second.GetSavedProperties().m_TexEnvs[texture].offset[1] = 0;
  second.SetLightmapFlags(2);
  EXPECT_NE(ComputeMaterialHash(&first), ComputeMaterialHash(&second));
  // Flags are made equal again, which leaves the shader keyword as the only difference that
  // counts.
  second.SetLightmapFlags(first.GetLightmapFlags());
  second.SetStoredShaderKeywords("_EMISSION");
  EXPECT_NE(ComputeMaterialHash(&first), ComputeMaterialHash(&second));
}

TEST_F(GIInputsTest, LookupsAnswerOnlyTheirOwnClass)
{
  Light& light = NewLight(kLightPoint, Vector3f(0, 0, 0));
  const int id = light.GetInstanceID();
  EXPECT_EQ(FindLight(id), &light);
  // The general lookup accepts an object of any class, while the typed ones return null for an id
  // that belongs to another class.
  EXPECT_EQ(FindObjectByInstanceID(id), &light);
  EXPECT_EQ(FindTerrain(id), nullptr);
  EXPECT_EQ(FindMeshRenderer(id), nullptr);
  // This id belongs to a live object, the light's game object, and is still refused because it is
  // not a light.
  EXPECT_EQ(FindLight(light.GetGameObject()->GetInstanceID()), nullptr);
  EXPECT_EQ(FindLight(123456789), nullptr); // never loads
}
} // namespace
