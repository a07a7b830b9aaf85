#pragma once
// Clipping of convex polygons by a plane, keeping the positive side (the
// side the normal faces; a vertex on the plane is inside), and the screen
// rectangle of polygons clipped by a plane and projected. Polygons are a
// vertex array with one 8-bit vertex count per polygon; a polygon's vertices
// are consecutive and polygons follow one another. Pure value code: fixed
// working storage on the stack, no allocation.

#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"

// Limits of CalculateClippedPolygonsProjectedBounds' working storage: polygons
// beyond the first 64, and polygons whose clipped vertices no longer fit,
// are left out.
constexpr int kMaxProjectedPolygons = 64;
constexpr int kMaxProjectedClippedVertices = 128;

// Sutherland-Hodgman clip of one polygon of `count` vertices. `out` receives
// at most count + 1 vertices for a convex polygon, 2 x count for any (the
// first emitted is the end of the first kept edge, so an unclipped polygon
// starts at its second vertex). Every point where an edge crosses the plane
// is also appended to `cap` at capCount, which counts up from its value on
// entry so that one cap list can collect the cut points of several polygons
// (two per convex polygon, at most one per edge).
// False, with outCount 0, when nothing is left or count < 3.
bool ClipPolygonByPlane(uint8_t count, const Vector3f* in, const Plane& plane, uint8_t& outCount, Vector3f* out,
                        uint8_t& capCount, Vector3f* cap);

// The point transformed by m and divided by w; (0, 0, 0) when |w| <= 1e-7.
Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p);

// Clips each polygon by the plane, projects every clipped vertex by m and
// grows `bounds` (initialised by the caller, normally empty) by it; then
// limits x and y of the result to [-1, 1] (z is not limited). With a
// projection matrix the result is a rectangle in normalised device
// coordinates: the screen area of a light's pyramid or box.
void CalculateClippedPolygonsProjectedBounds(const Vector3f* vertices, const uint8_t* counts, unsigned polygonCount,
                                             const Plane& plane, const Matrix4x4f& m, MinMaxAABB& bounds);
