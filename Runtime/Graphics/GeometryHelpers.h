#pragma once
// Small geometry helpers: barycentric weights of a point in a 3D triangle
// and the closest point of a 2D segment. Pure functions.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

// (u, v, w, 1 / denominator): the weights of triangle[0], [1] and [2]
// (u + v + w = 1), solved in the plane of the two axes where the triangle's
// normal is smallest. A degenerate triangle gives infinite or NaN weights.
Vector4f ComputeBarycentric(const Vector3f triangle[3], const Vector3f& point);

// The point of start -> end closest to p; the start for a zero-length segment.
Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& start, const Vector2f& end);
