#include "Runtime/Graphics/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
// Twice the signed area of (p, a, b) in the plane of axes (i, j).
float Area2D(const Vector3f& p, const Vector3f& a, const Vector3f& b, int i, int j)
{
  return (a[i] - p[i]) * (b[j] - p[j]) - (a[j] - p[j]) * (b[i] - p[i]);
}
} // namespace

Vector4f ComputeBarycentric(const Vector3f triangle[3], const Vector3f& point)
{
  const Vector3f& a = triangle[0];
  const Vector3f& b = triangle[1];
  const Vector3f& c = triangle[2];
  const Vector3f n = Cross(b - a, c - a);
  const float nx = std::fabs(n.x), ny = std::fabs(n.y), nz = std::fabs(n.z);
  // In the (i, j) plane the triangle's doubled signed area is the denominator.
  int i, j;
  float denominator;
  if (nx >= ny && nx >= nz)
    i = 1, j = 2, denominator = n.x;
  else if (ny >= nz)
    i = 0, j = 2, denominator = -n.y;
  else
    i = 0, j = 1, denominator = n.z;
  const float inverse = 1.0f / denominator;
  const float u = Area2D(point, b, c, i, j) * inverse;
  const float v = Area2D(point, c, a, i, j) * inverse;
  return Vector4f(u, v, 1.0f - u - v, inverse);
}

Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& start, const Vector2f& end)
{
  Vector2f d = end - start;
  const float length = Magnitude(d);
  if (length > 1e-5f)
    d = d * (1.0f / length);
  const float t = std::clamp(Dot(p - start, d), 0.0f, length);
  return start + d * t;
}
