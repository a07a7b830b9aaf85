#pragma once
// Small direction functions: orthonormal frames, interpolation of direction
// vectors and a normalisation that neither underflows nor overflows. Pure.

#include "Runtime/Foundation/Math/Vector3.h"

// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVectorFast(const Vector3f& n);
// Normalises `normal` (a near-zero normal becomes (1, 0, 0)) and makes
// `tangent` a unit vector perpendicular to it.
void OrthoNormalize(Vector3f& normal, Vector3f& tangent);
// Rotates a towards b by t of the angle between them while the length goes
// linearly from |a| to |b|; near-parallel or tiny vectors interpolate linearly.
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);
// Unit vector of v, dividing by the largest component first; writes 1 / |v|
// to `reciprocalLength`. A vector of components all within 0.00001 of zero
// gives (0, 1, 0) and 0.
Vector3f NormalizeRobust(const Vector3f& v, float& reciprocalLength);
