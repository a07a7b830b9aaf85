/*
 * Copies a host's cube of radiance and integrates it over the sphere in one pass. MakeEnvironment
 * visits the texels in storage order, takes each one's weight from CubeTexelSolidAngle and its
 * direction from CubeTexelDirection, and sums the mean radiance and the harmonic projection
 * together. The sums run in double and are narrowed to float only at the end, so many small
 * weights lose little precision.
 */
#include "Kits/GI/Environment.h"

#include <cmath>

namespace kgi
{
namespace
{
constexpr float kConstantBasis = 0.282095f;
constexpr float kLinearBasis = 0.488603f;

// The solid angle of the cube-face rectangle from the face centre to (u, v)
// on a face at distance 1.
double CornerArea(double u, double v) { return std::atan2(u * v, std::sqrt(u * u + v * v + 1.0)); }

// Face coordinate of texel edge i in [-1, 1].
double Edge(int i, int resolution) { return 2.0 * double(i) / double(resolution) - 1.0; }
} // namespace

// Combines the signed areas of four rectangles that share the face centre as a corner. At
// resolution 1 the edges are -1 and 1, each of the four terms contributes pi / 6, and the face
// covers 2 pi / 3, a sixth of the sphere.
float CubeTexelSolidAngle(int x, int y, int resolution)
{
  const double u0 = Edge(x, resolution), u1 = Edge(x + 1, resolution);
  const double v0 = Edge(y, resolution), v1 = Edge(y + 1, resolution);
  return float(CornerArea(u0, v0) - CornerArea(u0, v1) - CornerArea(u1, v0) + CornerArea(u1, v1));
}

void CubeTexelDirection(int face, int x, int y, int resolution, float direction[3])
{
  // u to the right, v downwards on each face, as cube maps lay out rows.
  const float u = float(2.0 * (x + 0.5) / resolution - 1.0);
  const float v = float(2.0 * (y + 0.5) / resolution - 1.0);
  float d[3];
  switch (face)
  {
  case 0: d[0] = 1; d[1] = -v; d[2] = -u; break;  // +X
  case 1: d[0] = -1; d[1] = -v; d[2] = u; break;  // -X
  case 2: d[0] = u; d[1] = 1; d[2] = v; break;    // +Y
  case 3: d[0] = u; d[1] = -1; d[2] = -v; break;  // -Y
  case 4: d[0] = u; d[1] = -v; d[2] = 1; break;   // +Z
  default: d[0] = -u; d[1] = -v; d[2] = -1; break; // -Z
  }
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int i = 0; i < 3; ++i)
    direction[i] = d[i] / length;
}

bool MakeEnvironment(const EnvironmentInfo& info, Environment& out)
{
  // Checked before anything is written, so a rejected input leaves out as it was.
  if (info.resolution < 1 || info.values == nullptr)
    return false;
  const int r = info.resolution;
  out.resolution = r;
  out.values.assign(info.values, info.values + size_t(6) * r * r * 4);
  double mean[3] = {}, harmonics[kProbeFloats] = {}, total = 0;
  for (int face = 0; face < 6; ++face)
    for (int y = 0; y < r; ++y)
      for (int x = 0; x < r; ++x)
      {
        const float* texel = &out.values[((size_t(face) * r + y) * r + x) * 4];
        const double weight = CubeTexelSolidAngle(x, y, r);
        float direction[3];
        CubeTexelDirection(face, x, y, r, direction);
        const double basis[4] = {kConstantBasis, kLinearBasis * direction[0], kLinearBasis * direction[1],
                                 kLinearBasis * direction[2]};
        total += weight;
        for (int channel = 0; channel < 3; ++channel)
        {
          mean[channel] += texel[channel] * weight;
          for (int term = 0; term < kProbeCoefficients; ++term)
            harmonics[channel * kProbeCoefficients + term] += texel[channel] * weight * basis[term];
        }
      }
  // The mean is divided by the summed weights, while the harmonics stay plain integrals: a uniform
  // radiance of 1 gives a mean of 1 but a constant term of about 3.545.
  for (int channel = 0; channel < 3; ++channel)
    out.meanRadiance[channel] = float(mean[channel] / total);
  for (int i = 0; i < kProbeFloats; ++i)
    out.harmonics[i] = float(harmonics[i]);
  return true;
}
} // namespace kgi
