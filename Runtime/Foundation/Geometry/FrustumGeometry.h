#pragma once
// Frustum geometry for the lighting, culling and shadow code: the corners of
// a view frustum, slices of it between two depth fractions, bounding spheres
// of slices, the sphere through four points, the corners of a light's
// pyramid, and the points of a view frustum clipped to a box and extruded
// along a direction. Pure value code; only ClipFrustumToBoxAndExtrude
// allocates (its output array).
//
// Frustum corners are eight points in this order of clip-space signs
// (x, y, z): 0 (-,-,-), 1 (+,-,-), 2 (+,+,-), 3 (-,+,-), 4 (-,-,+),
// 5 (+,-,+), 6 (+,+,+), 7 (-,+,+): corners 0-3 are the near face and 4-7 the
// far face, each in order around its face, corner i + 4 behind corner i (the
// order of MinMaxAABB::GetVertices). A pyramid is its apex followed by the
// four base corners in order around the base.

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"

// The corners of the frustum whose clip-to-world matrix (the inverse of the
// view-projection matrix) is given.
void CalculateFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f out[8]);

// The slice between two fractions of the depth: near corners at
// nearFraction, far corners at farFraction of the way from near to far.
void InterpolateFrustumCorners(const Vector3f in[8], Vector3f out[8], float nearFraction, float farFraction);

// A sphere holding a slice, from corners 0, 3, 5 and 7 only: around the far
// edge 5-7 when it holds 0 and 3, else around the near edge 0-3 when it
// holds 5 and 7, else the sphere through the four.
void CalculateBoundingSphereOfSlice(const Vector3f corners[8], Vector3f& centre, float& radius);

// The sphere through four points that do not lie in one plane.
void CalculateCircumsphere(const Vector3f points[4], Vector3f& centre, float& radius);

// The pyramid of depth `depth` along the frame's third column from the
// frame's position, its base half-width depth / divisor along the first two
// columns.
void CalculatePyramidCorners(const Matrix4x4f& frame, Vector3f out[5], float depth, float divisor);

// The corners of the part of the view frustum inside the box, each followed
// by the point where the line through it against `direction` leaves the box
// (no such point when the line misses the box). Empty when the frustum lies
// outside the box. Appends to `out`.
void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                dynamic_array<Vector3f>& out);
