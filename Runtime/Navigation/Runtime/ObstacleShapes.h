#pragma once
// The geometry of the two obstacle shapes, box and capsule: world extents
// (for carve bounds and the crowd's obstacle records), the convex carve hull
// a shape cuts out of a tile, and horizontal slices of a shape at an agent's
// height range with a circle's overlap of them (local avoidance).
//
// Free functions on plain values, no state, no allocation: callers give the
// output buffers (capacities beside each function). 2D work is in the x-z
// plane; turn(a, b, c) = (b.z - a.z)(c.x - a.x) - (b.x - a.x)(c.z - a.z) and
// the convex polygons made here have turn > 0 at every corner, the winding
// of the navigation mesh's polygons.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Navigation/Runtime/NavMeshCarveShape.h"

struct NavPoint2
{
    float x = 0.0f;
    float z = 0.0f;
};

struct NavSegment2
{
    NavPoint2 a;
    NavPoint2 b;
};

// A plane n.p + d; p is inside the hull when n.p + d <= 0 for every plane.
struct NavCarvePlane
{
    Vector3f normal;
    float distance = 0.0f;
};

enum
{
    kNavCapsuleHullPointCount = 34,
    // Hull of at most 34 points, bevelled corners doubling it, plus the up
    // and down planes and the two horizontal bounds.
    kNavCarveHullMaxPlanes = 2 * kNavCapsuleHullPointCount + 4,
    // 8 corners and 2 crossings on each of 12 edges.
    kNavBoxSliceMaxPoints = 8 + 24,
};

struct NavCarveHull
{
    NavCarvePlane planes[kNavCarveHullMaxPlanes];
    int planeCount = 0;
};

float NavTurn2D(const NavPoint2& a, const NavPoint2& b, const NavPoint2& c);

// World half sizes of a capsule (radius r, cylinder half length s along
// axis) and of a box.
Vector3f CalcCapsuleWorldExtents(const Vector3f& extents, const Vector3f& axis);
Vector3f CalcBoxWorldExtents(const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                             const Vector3f& zAxis);
// r = max(extents.x, extents.z), s = max(extents.y - r, 0).
void CapsuleRadiusAndHalfLength(const Vector3f& extents, float& outRadius, float& outHalfLength);

// Monotone-chain hull of `points` (sorted in place by x, then z). outHull
// holds count + 1 points; returns the hull's point count. Collinear points
// are dropped.
int ConvexHull2D(NavPoint2* points, int count, NavPoint2* outHull);
// Removes, in place, vertices closer than tolerance to the segment joining
// their neighbours; returns the new count (never below 2 by removal).
int SimplifyPolygon2D(NavPoint2* polygon, int count, float tolerance);
// Grows a convex polygon outward by distance: mitred corners give one
// point, corners sharper than about 90 degrees two. out holds 2 * count
// points; returns the number written.
int OffsetPolygon2D(const NavPoint2* polygon, int count, float distance, NavPoint2* out);

// The vertical plane through the edge from a to b of a polygon in the
// winding above, facing out (inside: n.p + d <= 0); the zero plane for an
// edge shorter than 1e-5.
NavCarvePlane VerticalEdgePlane(const NavPoint2& a, const NavPoint2& b);

// The carve hull of a shape in coordinates relative to tileCenter: vertical
// side planes of the shape's outline grown by walkableRadius, the planes
// across the shape's up direction (reaching walkableHeight below it) and,
// for a shape tilted by more than about 10 degrees, its world bounds'
// bottom and top. False when the outline has fewer than 3 points.
bool BuildCarveHull(const NavMeshCarveShape& shape, const Vector3f& tileCenter, float walkableHeight,
                    float walkableRadius, NavCarveHull& outHull);

// The box's points between heights lo and hi: corners strictly inside the
// range, then the crossings of the 12 edges with hi and lo. Only for exactly
// 8 corners (0 points otherwise). out holds kNavBoxSliceMaxPoints.
int SliceBoxCorners(const Vector3f* corners, int cornerCount, float lo, float hi, NavPoint2* out);
// The slice's hull edges pushed outward by radius (outSegments[i] starts at
// outPoints[i]); returns the hull point count, 0 for 2 or fewer. Both
// outputs hold kNavBoxSliceMaxPoints.
int BoxSliceSegments(const Vector3f* corners, int cornerCount, float lo, float hi, float radius,
                     NavSegment2* outSegments, NavPoint2* outPoints);
// Whether a circle of radius at point (x, z) overlaps the slice, and by how
// deep (distance to the hull edge plus radius when inside).
bool BoxSlicePenetration(const Vector3f* corners, int cornerCount, const Vector3f& point, float radius, float lo,
                         float hi, float& outDepth);

// The capsule's slice between heights lo and hi: 0, 1 or 2 centres (x, z)
// and one radius; two centres describe a stadium between them.
int SliceCapsule(const Vector3f& center, const Vector3f& extents, const Vector3f& axis, float lo, float hi,
                 NavPoint2 outCentres[2], float& outRadius);
bool CapsuleSlicePenetration(const Vector3f& center, const Vector3f& extents, const Vector3f& axis,
                             const Vector3f& point, float radius, float lo, float hi, float& outDepth);
