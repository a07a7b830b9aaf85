#pragma once
// The solver's view of an environment: the copied cube of linear radiance
// and what the solve steps read from it, computed once when the environment
// is taken in. Texel weights are the exact solid angles of the cube texels
// (they add up to 4 pi), directions those of the texel centres.
#include <cstdint>
#include <vector>

#include "Kits/GI/Inputs.h"

namespace kgi
{
// Per colour channel (red, green, blue) four floats: the constant term,
// then the x, y and z linear terms, of the real spherical harmonics
// (constant basis 0.282095, linear basis 0.488603 times the direction's
// component) projected from the environment's radiance.
constexpr int kProbeCoefficients = 4;
constexpr int kProbeFloats = 3 * kProbeCoefficients; // 48 bytes a probe

struct Environment
{
  int32_t resolution = 0;
  std::vector<float> values;      // 6 x r x r x 4
  float meanRadiance[3] = {};     // solid-angle weighted mean over the sphere
  float harmonics[kProbeFloats] = {};
};

// False when the resolution is below 1 or the values are missing.
bool MakeEnvironment(const EnvironmentInfo& info, Environment& out);
// The unit direction through the centre of texel (x, y) of face `face` and
// the solid angle the texel covers.
void CubeTexelDirection(int face, int x, int y, int resolution, float direction[3]);
float CubeTexelSolidAngle(int x, int y, int resolution);
} // namespace kgi
