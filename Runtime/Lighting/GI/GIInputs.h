#pragma once
// What realtime GI takes from the scene, and the change hashes that tell the
// GI manager when to send it again: the lights that take part in realtime GI
// and their conversion to the kit's input light, the ambient colours of the
// render settings, the 128-bit hashes of a light, of the ambient environment
// and of a material, and instance-ID lookups that never load an object.
//
// Hashes are SpookyHash V2 128-bit values chained piece by piece: each piece
// is hashed with the two halves of the running hash as seeds. Matrices and
// directions are quantised first (v x 1000 + 0.5, truncated to an integer)
// and hashed on their own from zero seeds; that 16-byte hash enters the
// chain. Stateless: every call reads the current scene objects.
// Threading: main thread only.
#include <cstdint>
#include <vector>

#include "Kits/GI/Inputs.h"
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Hash/Hash128.h"

class Light;
class Object;
namespace Kyvex
{
class Material;
}

// The lightmap mode bits a light collection accepts.
enum GILightModeMask
{
  kGILightModeMixed = 1,
  kGILightModeBaked = 2,
  kGILightModeRealtime = 4,
  kGILightModeAll = 7,
};

// The render settings' ambient colours, each component times the ambient
// intensity; black without render settings.
ColorRGBAf GetAmbientSkyColor();
ColorRGBAf GetAmbientEquatorColor();
ColorRGBAf GetAmbientGroundColor();

// Gamma to linear, the engine's one conversion (GammaToLinear): v <= 0.04045
// gives v / 12.92, v < 1 the sRGB curve, and v >= 1 gives v^2.2 (bright
// values keep growing instead of clamping).
float GIGammaToLinear(float value);

// The ambient environment's hash; (0, 0) when it adds no light.
Hash128 ComputeEnvironmentInputHash();
// The material's hash over its saved properties (in any order), its
// lightmap flags and its keywords; (0, 0) for null.
Hash128 ComputeMaterialHash(const Kyvex::Material* material);
// The skybox material's hash seeded with the quantised sun direction.
Hash128 ComputeSkyboxMaterialHash(const Kyvex::Material* material);
Hash128 ComputeLightInputHash(const Light& light);

// Appends the enabled scene lights on active game objects whose GI lightmap
// mode m has m & modeMask == m, in the light manager's order; returns the
// number appended.
int CollectGILights(std::vector<Light*>& lights, int modeMask);

// Fills `record` (initialised by the caller) from the light; false when the
// light is not to be sent: an unsupported type (type -1) or a bounce
// intensity of 0.
bool ConvertLightToGIInput(const Light& light, kgi::InputLight& record, const kgi::LightFalloffTable* falloff);

// Objects already loaded under `instanceID`; never loads. The typed forms
// answer null unless the class ID is exactly 23 (mesh renderer), 218
// (terrain) or 108 (light).
Object* FindObjectByInstanceID(int instanceID);
Object* FindMeshRenderer(int instanceID);
Object* FindTerrain(int instanceID);
Light* FindLight(int instanceID);
