/*
 * Reads lights, ambient settings and materials and turns them into what GI needs: input hashes
 * that reveal changes, and light records for the kit. Hashes are built by chaining, each step
 * seeding the next, so the order and byte size of every step are part of the result. An all-zero
 * environment hash means there is no environment to send. The lookups at the end turn instance IDs
 * back into objects and check their class first.
 */
#include "Runtime/Lighting/GI/GIInputs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Color/GammaConversion.h"
#include "Runtime/Foundation/Hash/SpookyHash.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr int kMeshRendererClassID = 23;
constexpr int kTerrainClassID = 218;
constexpr float kTwoPi = 6.28318530717958647692f;

// Hashes `length` bytes into the running hash (its halves are the seeds).
void Chain(Hash128& hash, const void* bytes, size_t length)
{
  SpookyHash::Hash128(bytes, length, &hash.u64[0], &hash.u64[1]);
}

// Hashes the raw bytes of T, so T must have no padding and no pointers, or equal values could hash
// differently.
template<class T> void ChainValue(Hash128& hash, const T& value) { Chain(hash, &value, sizeof(value)); }

int32_t Quantise(float value) { return static_cast<int32_t>(value * 1000.0f + 0.5f); }

// The quantised floats hashed on their own, from zero seeds.
Hash128 QuantisedHash(const float* values, int count)
{
  // `count` may be at most 16, which the full 4 x 4 matrix of a light uses up.
  int32_t quantised[16];
  for (int i = 0; i < count; ++i)
    quantised[i] = Quantise(values[i]);
  Hash128 hash;
  Chain(hash, quantised, sizeof(int32_t) * count);
  return hash;
}

// Alpha is scaled along with the colour, and without render settings the result is all zero.
ColorRGBAf Scaled(const ColorRGBAf& color)
{
  const RenderSettings* settings = GetRenderSettings();
  if (settings == nullptr)
    return ColorRGBAf(0, 0, 0, 0);
  const float k = settings->GetAmbientIntensity();
  return ColorRGBAf(color.r * k, color.g * k, color.b * k, color.a * k);
}

int32_t LinearSpaceFlag() { return GetActiveColorSpace() == kLinearColorSpace ? 1 : 0; }

// The sun's shining direction: its transform applied to -Z, or -Z without a sun.
Vector3f SunDirection()
{
  const Vector3f down(0, 0, -1);
  const RenderSettings* settings = GetRenderSettings();
  const Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
  Kyvex::GameObject* gameObject = sun != nullptr ? sun->GetGameObject() : nullptr;
  auto* transform = gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryTransform()) : nullptr;
  return transform != nullptr ? transform->TransformDirection(down) : down;
}

// Hashes the property's text and not its numeric ID, so the result does not depend on how IDs were
// assigned. An ID without a name hashes zero bytes.
Hash128 PropertyHash(int32_t name)
{
  Hash128 hash;
  const char* text = FastPropertyName::GetName(name);
  Chain(hash, text, text != nullptr ? std::strlen(text) : 0);
  return hash;
}

bool HashLess(const Hash128& a, const Hash128& b)
{
  return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
}
} // namespace

float GIGammaToLinear(float value) { return GammaToLinear(value); }

ColorRGBAf GetAmbientSkyColor()
{
  const RenderSettings* settings = GetRenderSettings();
  return settings != nullptr ? Scaled(settings->GetAmbientSkyColor()) : ColorRGBAf(0, 0, 0, 0);
}

ColorRGBAf GetAmbientEquatorColor()
{
  const RenderSettings* settings = GetRenderSettings();
  return settings != nullptr ? Scaled(settings->GetAmbientEquatorColor()) : ColorRGBAf(0, 0, 0, 0);
}

ColorRGBAf GetAmbientGroundColor()
{
  const RenderSettings* settings = GetRenderSettings();
  return settings != nullptr ? Scaled(settings->GetAmbientGroundColor()) : ColorRGBAf(0, 0, 0, 0);
}

// Each property becomes a hash of its own, and these are sorted before being chained, so the
// iteration order of the property maps has no effect. Lightmap flags and shader keywords follow. A
// null material gives the zero hash.
Hash128 ComputeMaterialHash(const Kyvex::Material* material)
{
  Hash128 hash;
  if (material == nullptr)
    return hash;
  const KyvexPropertySheet& saved = material->GetSavedProperties();
  std::vector<Hash128> properties;
  properties.reserve(saved.m_TexEnvs.size() + saved.m_Floats.size() + saved.m_Colors.size());
  for (const auto& [name, env] : saved.m_TexEnvs)
  {
    // Only the name, scale and offset of a texture slot enter the hash; the texture bound to it
    // does not.
    Hash128 property = PropertyHash(name);
    ChainValue(property, env.scale);
    ChainValue(property, env.offset);
    properties.push_back(property);
  }
  for (const auto& [name, value] : saved.m_Floats)
  {
    Hash128 property = PropertyHash(name);
    ChainValue(property, value);
    properties.push_back(property);
  }
  for (const auto& [name, colour] : saved.m_Colors)
  {
    Hash128 property = PropertyHash(name);
    ChainValue(property, colour);
    properties.push_back(property);
  }
  std::sort(properties.begin(), properties.end(), HashLess);
  Chain(hash, properties.data(), properties.size() * sizeof(Hash128));
  ChainValue(hash, material->GetLightmapFlags());
  const std::string& keywords = material->GetShaderKeywords();
  Chain(hash, keywords.data(), keywords.size());
  return hash;
}

Hash128 ComputeSkyboxMaterialHash(const Kyvex::Material* material)
{
  const Vector3f sun = SunDirection();
  const float direction[3] = {sun.x, sun.y, sun.z};
  Hash128 hash = ComputeMaterialHash(material);
  // The sun counts because a sky may draw it. Its direction is quantised to thousandths, so
  // smaller changes need not alter the key.
  ChainValue(hash, QuantisedHash(direction, 3));
  return hash;
}

Hash128 ComputeEnvironmentInputHash()
{
  Hash128 hash;
  const RenderSettings* settings = GetRenderSettings();
  // Zero or negative intensity returns the zero hash, which the environment updater treats as
  // nothing to send.
  if (settings == nullptr || settings->GetAmbientIntensity() <= 0.0f)
    return hash;
  const int mode = settings->GetAmbientMode();
  const Kyvex::Material* skybox = mode == kAmbientSkybox ? settings->GetSkyboxMaterial() : nullptr;
  if (skybox != nullptr)
  {
    hash = ComputeSkyboxMaterialHash(skybox);
    ChainValue(hash, LinearSpaceFlag());
    // The material hash knows nothing of the ambient intensity, so it is chained here. The colour
    // modes below need no such step, because their getters return colours already multiplied by
    // it.
    ChainValue(hash, settings->GetAmbientIntensity());
    return hash;
  }
  if (mode == kAmbientTrilight)
  {
    ChainValue(hash, GetAmbientSkyColor());
    ChainValue(hash, GetAmbientEquatorColor());
    ChainValue(hash, GetAmbientGroundColor());
    ChainValue(hash, LinearSpaceFlag());
    return hash;
  }
  const ColorRGBAf sky = GetAmbientSkyColor();
  // A black sky is equivalent to no environment, so the hash stays zero. Alpha is not looked at.
  if (sky.r == 0.0f && sky.g == 0.0f && sky.b == 0.0f)
    return hash;
  ChainValue(hash, sky);
  return hash;
}

Hash128 ComputeLightInputHash(const Light& light)
{
  Hash128 hash;
  ChainValue(hash, static_cast<int32_t>(light.GetType()));
  Matrix4x4f worldToLocal = light.GetWorldToLocalMatrix();
  // Position does not matter for a directional light, so its translation is cleared: moving it
  // without turning it keeps the hash and sends nothing.
  if (light.GetType() == kLightDirectional)
  {
    worldToLocal.Get(0, 3) = 0;
    worldToLocal.Get(1, 3) = 0;
    worldToLocal.Get(2, 3) = 0;
    worldToLocal.Get(3, 3) = 1;
  }
  ChainValue(hash, QuantisedHash(worldToLocal.m_Data, 16));
  ChainValue(hash, light.GetRange());
  ChainValue(hash, light.GetSpotAngle());
  ChainValue(hash, light.GetColor());
  ChainValue(hash, light.GetIntensity());
  ChainValue(hash, light.GetBounceIntensity());
  ChainValue(hash, static_cast<int32_t>(light.GetShadowType()));
  const uint8_t zeros[8] = {};
  // Chaining zeros still changes the running hash, so removing or merging these three steps would
  // change the hash of every light.
  Chain(hash, zeros, 4);
  Chain(hash, zeros, 4);
  Chain(hash, zeros, 8);
  return hash;
}

// Appends to `lights` without clearing it and returns how many were added.
int CollectGILights(std::vector<Light*>& lights, int modeMask)
{
  const LightManager* manager = GetLightManagerPtr();
  if (manager == nullptr)
    return 0;
  const size_t before = lights.size();
  manager->ForEach([&](Light& light) {
    if (light.IsPersistent() || !light.GetEnabled())
      return;
    const Kyvex::GameObject* gameObject = light.GetGameObject();
    if (gameObject == nullptr || !gameObject->IsActive())
      return;
    const int mode = light.LightmapModeForGI();
    // All mode bits of the light must be inside the mask. With mask 4, mode 4 passes and mode 2
    // fails, as 2 & 4 = 0; with mask 0 only mode 0 passes.
    if ((mode & modeMask) == mode)
      lights.push_back(&light);
  });
  return static_cast<int>(lights.size() - before);
}

// On false the record is only partly filled: the type is set but the remaining fields are as the
// caller left them, so it must not be sent.
bool ConvertLightToGIInput(const Light& light, kgi::InputLight& record, const kgi::LightFalloffTable* falloff)
{
  switch (light.GetType())
  {
  case kLightSpot: record.type = kgi::kLightTypeSpot; break;
  case kLightDirectional: record.type = kgi::kLightTypeDirectional; break;
  case kLightPoint: record.type = kgi::kLightTypePoint; break;
  default: record.type = kgi::kLightTypeNone; return false;
  }
  const float bounce = light.GetBounceIntensity();
  if (bounce == 0.0f)
    return false;
  const Vector3f& position = light.GetWorldPosition();
  record.position[0] = position.x;
  record.position[1] = position.y;
  record.position[2] = position.z;
  record.position[3] = 1;
  // A point light has no direction, so zeros are written in place of its transform's forward axis.
  const Vector3f forward = light.GetType() == kLightPoint ? Vector3f(0, 0, 0) : light.GetWorldForward();
  record.direction[0] = forward.x;
  record.direction[1] = forward.y;
  record.direction[2] = forward.z;
  record.direction[3] = 0;
  const ColorRGBAf& colour = light.GetColor();
  // Intensity and bounce multiply the colour before linearisation: 0.5 with intensity 2 and bounce
  // 1 linearises 1.0, which is not the same as doubling the linearised 0.5. Alpha is scaled but
  // stays unconverted.
  const float scale = light.GetIntensity() * bounce;
  record.colour[0] = GIGammaToLinear(colour.r * scale);
  record.colour[1] = GIGammaToLinear(colour.g * scale);
  record.colour[2] = GIGammaToLinear(colour.b * scale);
  record.colour[3] = colour.a * scale;
  record.reserved = 0;
  record.range = light.GetRange();
  record.spotAngle = 0;
  record.spotInnerAngle = 0;
  if (light.GetType() == kLightSpot)
  {
    const float cone = light.GetSpotAngle() / 360.0f * kTwoPi;
    record.spotAngle = cone;
    // Narrows the tangent of the half angle and not the angle itself: a 90-degree cone has tangent
    // 1, and 2 * atan(0.71875) is about 1.25 radians, or 71 degrees.
    record.spotInnerAngle = 2.0f * std::atan(std::tan(cone * 0.5f) * 0.71875f);
  }
  // Only the pointer is stored, so the table must outlive every use of the record.
  record.falloff = falloff;
  return true;
}

Object* FindObjectByInstanceID(int instanceID) { return FindLoadedObject(instanceID); }

namespace
{
// Compares the class ID exactly, so an object of a derived class with its own ID gives null, just
// like an unknown ID.
Object* FindOfClass(int instanceID, int classID)
{
  Object* object = FindObjectByInstanceID(instanceID);
  return object != nullptr && object->GetClassID() == classID ? object : nullptr;
}
} // namespace

Object* FindMeshRenderer(int instanceID) { return FindOfClass(instanceID, kMeshRendererClassID); }
Object* FindTerrain(int instanceID) { return FindOfClass(instanceID, kTerrainClassID); }
// The static_cast is valid because FindOfClass lets through only null or an object with the Light
// class ID.
Light* FindLight(int instanceID) { return static_cast<Light*>(FindOfClass(instanceID, Light::kClassID)); }
