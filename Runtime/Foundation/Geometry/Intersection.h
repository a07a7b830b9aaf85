#pragma once
// The engine's small geometric predicates: rays against triangles, boxes and
// planes; segments against planes; boxes against boxes and spheres; the
// distance of a point from a segment. Each
// test's touching rule is part of its contract and noted beside it. Pure
// value code without allocation.

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Vector2.h"

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// From the point to the nearest point of the segment a-b; a zero-length
// segment measures to a.
float DistanceToSegment(const Vector2f& point, const Vector2f& a, const Vector2f& b);

// Two-sided; edges and vertices count as hits; t in units of the direction's length.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);

// Slab test; tNear is negative when the origin is inside the box. A ray
// lying in a face plane and parallel to it counts as touching.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear, float& tFar);

// False for a ray parallel within 1e-6 (t untouched); t is stored otherwise,
// and the result is t > 0 (a hit at the origin is not a hit).
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// Both ends included.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);

// Strict: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Touching boxes intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Touching boxes intersect.
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// The overlap box when IntersectMinMaxAABB holds; `out` untouched otherwise.
bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);

// Strict: a sphere touching the box does not intersect.
bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);

// Transform kinds of a placing matrix: 0 no scale; without kNonUniformScaleBit
// uniform scale; with it non-uniform or mirroring scale.
constexpr int kNonUniformScaleBit = 0x2;
// `box` in m's source space placed by m, against a sphere in m's target space.
bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& m, int transformKind, const Sphere& sphere);
