#pragma once
// The few points that stand for many on one face (kit internal). More
// points than a manifold holds, or than a user reading a collision needs,
// are cut to at most four that are the same from step to step while a
// body rests: the deepest (or, when they lie within a millimetre of each
// other's depth, the one farthest from their middle), the one farthest
// from it, and the two that span the most area on either side of the line
// through those.
#include "LinearMath/btScalar.h"
#include "LinearMath/btVector3.h"

namespace physics3d
{
constexpr int kMostSpanningPoints = 4;

// Writes to `chosen` the indices of at most four of the `count` points
// (world positions, with their depths in metres, negative inside) on a
// face of unit `normal`, in the order above; answers how many. With four
// points or fewer, all of them in their order.
int ChooseSpanningPoints(const btVector3* points, const btScalar* depths, int count, const btVector3& normal,
                         int chosen[kMostSpanningPoints]);
} // namespace physics3d
