/*
 * Bounds a batch of segments and filters single segments against candidate boxes, with comparisons
 * arranged so that NaN fails them.
 */
#include "Runtime/Foundation/Geometry/SegmentBatch.h"

#include <cmath>

#include "Runtime/Foundation/Geometry/Intersection.h"

float SafeReciprocal(float x)
{
    const float kSmallest = 0.00001f;
    // NaN fails the comparison and so takes the fallback of 1.
    return x > kSmallest ? 1.0f / x : 1.0f;
}

namespace
{
// Written as two comparisons (not min/max) so that NaN changes nothing.
void GrowToInclude(MinMaxAABB& bounds, const Vector3f& point)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (point[axis] < bounds.m_Min[axis])
            bounds.m_Min[axis] = point[axis];
        if (point[axis] > bounds.m_Max[axis])
            bounds.m_Max[axis] = point[axis];
    }
}
}

MinMaxAABB ComputeSegmentBounds(const dynamic_array<RaySegment>& segments)
{
    MinMaxAABB bounds;
    for (const RaySegment& segment : segments)
    {
        GrowToInclude(bounds, segment.from);
        GrowToInclude(bounds, segment.to);
    }
    return bounds;
}

bool SegmentOverlapsAnyBox(const RaySegment& segment, const AABB* boxes, unsigned int count)
{
    // The half vector may be negative, but an extent may not, hence the fabs below. From (0,0,0)
    // to (4,-2,0), half is (2,-1,0), the centre (2,-1,0) and the extent (2,1,0).
    const Vector3f half = (segment.to - segment.from) * 0.5f;
    const AABB segmentBox(segment.from + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
    for (unsigned int i = 0; i < count; ++i)
        if (IntersectAABBAABBInclusive(segmentBox, boxes[i]))
            return true;
    return false;
}
