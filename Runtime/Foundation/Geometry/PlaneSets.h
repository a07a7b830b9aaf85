#pragma once
// Culling tests of boxes and spheres against sets of planes (frustums,
// shadow casters), plain and packed four planes at a time. A box is outside a
// plane when even its most positive corner is behind it; touching from
// behind counts as inside. Pure value code without allocation.

#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Geometry/Plane.h"

// Four planes as lanes: [n.x of planes 0-3][n.y][n.z][d]. 64 bytes.
struct alignas(16) PackedPlanes4
{
    float x[4];
    float y[4];
    float z[4];
    float d[4];
};

// True for count <= 0.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
// The six planes of a frustum.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes);
// Tests plane k exactly when bit k of the mask is set (planes 0-30); mask 0 is true.
bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask);

// Packs `count` planes into ceil(count / 4) blocks (a lane beyond the last
// plane repeats plane count - 1); returns count rounded up to 4 (0 for 0).
int TransposePlanes(const Plane* planes, int count, PackedPlanes4* out);
// True for count <= 0.
bool IntersectAABBPackedPlanes(const AABB& box, const PackedPlanes4* blocks, int count);
// False when the sphere lies wholly behind some plane; true for count <= 0.
bool IntersectSpherePackedPlanes(const Sphere& sphere, const PackedPlanes4* blocks, int count);

// How far the point lies behind the plane it is least behind (a positive
// depth); 0 when it is on or in front of every plane, or for count <= 0.
float PointBehindPlanesDepth(const Vector3f& point, const Plane* planes, int count);
