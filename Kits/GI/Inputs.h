#pragma once
// What a host hands the solver besides the precomputed records: lights, the
// ambient environment, a system's albedo and emission texels, and the
// worker properties.
#include <cstdint>

#include "Kits/GI/Types.h"

namespace kgi
{
enum LightType : int32_t
{
  kLightTypeNone = -1,
  kLightTypeSpot = 0,
  kLightTypePoint = 1,
  kLightTypeDirectional = 2,
};

// Attenuation over distance, sampled at 14 points; hosts may overwrite the
// first 13 values.
struct LightFalloffTable
{
  uint32_t version = 1;
  uint32_t count = 14;
  float values[14] = {};
};
static_assert(sizeof(LightFalloffTable) == 64);
// Fills the table with the kit's own curve: 1 / (1 + 25 d^2) for d = i / 13,
// the last value 0.
void InitialiseLightFalloffTable(LightFalloffTable& table);

struct InputLight
{
  int32_t type = kLightTypeNone; // LightType
  uint8_t enabled = 1;
  uint8_t padding[11] = {};
  float position[4] = {};   // world, w = 1
  float direction[4] = {};  // world, w = 0; zero for point lights
  float colour[4] = {};     // linear
  float reserved = 0;
  float range = 0;           // world units
  float spotAngle = 0;       // full cone, radians
  float spotInnerAngle = 0;  // radians
  const LightFalloffTable* falloff = nullptr; // not owned; must outlive the light's use
};

// What a light update asks of the solver.
struct LightOptions
{
  bool affectsSystems = true;
  bool castsShadows = false;
  bool isStatic = false;
  bool affectsProbes = true;
};

// An environment: resolution r and 6 x r x r texels of four floats (linear
// red, green, blue, alpha), faces +X, -X, +Y, -Y, +Z, -Z, rows of r texels.
// The kit copies the values when it takes the update.
struct EnvironmentInfo
{
  Guid guid;
  int32_t resolution = 0;
  const float* values = nullptr;
};

// A system's surface texels at its albedo size (RGBA, 8 bits a channel):
// albedo as linear reflectance, emission as RGBM with emissionRange as the
// multiplier's range. The texels are the host's and must stay valid while
// the system may solve.
struct SystemAlbedoData
{
  uint64_t reserved = 0;
  const uint8_t* albedo = nullptr;
  const uint8_t* emission = nullptr;
  float emissionRange = 0;
};

// Solver tuning as the host sends it; the kit keeps the values for its
// solver steps (the ambient solver of this kit reads none of them).
struct WorkerProperties
{
  int32_t updateMode = 1;
  float indirectOutputScale = 1.0f;
  float bounceScale = 0.9f;
  float probeBounceScale = 0.75f;
  float temporalCoherenceThreshold = 1.0f;
  float convergenceThreshold = 0.0625f;
  float environmentScale = 1.0f;
  uint8_t options[5] = {0, 0, 1, 1, 1};
};
} // namespace kgi
