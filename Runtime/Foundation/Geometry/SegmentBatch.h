#pragma once
// Small stateless helpers for batch segment casts and per-frame rates: the
// physics batch cast bounds all its segments, gathers candidate boxes inside
// those bounds, and casts only the segments whose own box overlaps one of
// them; the legacy particle emitter turns the frame's delta time into an
// inverse delta time. Any thread may call them; none allocates.

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"

// One segment of a batch cast.
struct RaySegment
{
    unsigned int index; // the caller's own number for the segment; not read here
    Vector3f from;
    Vector3f to;
};

// Where a segment of a batch cast hit: the segment's index in the batch,
// the point and normal (world), the hit collider's instance ID, and the
// instance ID of the body that collider belongs to (the collider's own
// without one).
struct RaySegmentHit
{
    int index;
    Vector3f point;
    Vector3f normal;
    int colliderInstanceID;
    int rigidbodyOrColliderInstanceID;
};

// 1 / x when x > 0.00001 (strict, single precision); 1 for anything else,
// zero, negatives and NaN included.
float SafeReciprocal(float x);

// The box of every segment's two ends; a NaN coordinate is left out (the
// other coordinates still count). An empty array gives the empty box
// (min +inf, max -inf).
MinMaxAABB ComputeSegmentBounds(const dynamic_array<RaySegment>& segments);

// True when the smallest box holding the segment intersects one of the n
// boxes; touching counts. A segment with a NaN coordinate overlaps nothing.
bool SegmentOverlapsAnyBox(const RaySegment& segment, const AABB* boxes, unsigned int count);
