/*
 * Rejects a box or sphere as soon as it lies wholly behind one plane of a set. The plain tests
 * walk the planes one at a time; the packed ones need TransposePlanes to have laid them out in
 * blocks of four lanes, and then evaluate a block per step. Passing means only that no single
 * plane excludes the shape, so a large box near a corner of the volume can pass while outside it.
 */
#include "Runtime/Foundation/Geometry/PlaneSets.h"

#include <cmath>
#include <xmmintrin.h>

namespace
{
// Signed distance of the box's most positive corner along the plane normal.
inline float MostPositiveCornerDistance(const AABB& box, const Plane& plane)
{
    // Taking |n| per axis selects the corner furthest along the normal without branching. For n =
    // (0,-1,0), distance 2, centre y 3 and extent 1 the result is -3 + 2 + 1 = 0, which still
    // counts as inside.
    const Vector3f& n = plane.normal;
    return Dot(n, box.m_Center) + plane.distance + std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
           std::fabs(n.z) * box.m_Extent.z;
}

inline __m128 AbsPS(__m128 v)
{
    // -0.0f has only the sign bit set, so the and-not clears the sign of each lane.
    return _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
}

// Lanes of n . p + d for the four planes of a block.
inline __m128 PlaneDistances(const PackedPlanes4& block, const Vector3f& p)
{
    // _mm_load_ps needs 16-byte alignment, which the alignas on PackedPlanes4 and its 16-byte rows
    // provide.
    __m128 result = _mm_mul_ps(_mm_load_ps(block.x), _mm_set1_ps(p.x));
    result = _mm_add_ps(result, _mm_mul_ps(_mm_load_ps(block.y), _mm_set1_ps(p.y)));
    result = _mm_add_ps(result, _mm_mul_ps(_mm_load_ps(block.z), _mm_set1_ps(p.z)));
    return _mm_add_ps(result, _mm_load_ps(block.d));
}

inline int BlockCount(int count)
{
    return (count + 3) / 4;
}
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (MostPositiveCornerDistance(box, planes[i]) < 0.0f)
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane* planes)
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

bool IntersectAABBPlaneMask(const AABB& box, const Plane* planes, uint32_t mask)
{
    // Stops once the bit exceeds the mask, so planes above the highest set bit are not read. Mask
    // 5 visits k = 0 to 2 and tests planes 0 and 2.
    for (int k = 0; k < 31 && (1u << k) <= mask; ++k)
        if ((mask & (1u << k)) && MostPositiveCornerDistance(box, planes[k]) < 0.0f)
            return false;
    return true;
}

int TransposePlanes(const Plane* planes, int count, PackedPlanes4* out)
{
    if (count <= 0)
        return 0;
    for (int block = 0; block < BlockCount(count); ++block)
        for (int lane = 0; lane < 4; ++lane)
        {
            int index = block * 4 + lane;
            // Repeating the last plane fills the spare lanes without changing any answer, so the
            // packed tests need no tail handling. Six planes give two blocks, with lanes 6 and 7
            // holding plane 5.
            const Plane& p = planes[index < count ? index : count - 1];
            out[block].x[lane] = p.normal.x;
            out[block].y[lane] = p.normal.y;
            out[block].z[lane] = p.normal.z;
            out[block].d[lane] = p.distance;
        }
    return BlockCount(count) * 4;
}

bool IntersectAABBPackedPlanes(const AABB& box, const PackedPlanes4* blocks, int count)
{
    const __m128 zero = _mm_setzero_ps();
    for (int block = 0; block < BlockCount(count); ++block)
    {
        const PackedPlanes4& b = blocks[block];
        __m128 reach = _mm_mul_ps(AbsPS(_mm_load_ps(b.x)), _mm_set1_ps(box.m_Extent.x));
        reach = _mm_add_ps(reach, _mm_mul_ps(AbsPS(_mm_load_ps(b.y)), _mm_set1_ps(box.m_Extent.y)));
        reach = _mm_add_ps(reach, _mm_mul_ps(AbsPS(_mm_load_ps(b.z)), _mm_set1_ps(box.m_Extent.z)));
        __m128 distances = _mm_add_ps(PlaneDistances(b, box.m_Center), reach);
        // One set bit means some plane has the whole box behind it. Spare lanes are compared too,
        // so they must hold valid planes.
        if (_mm_movemask_ps(_mm_cmplt_ps(distances, zero)) != 0)
            return false;
    }
    return true;
}

bool IntersectSpherePackedPlanes(const Sphere& sphere, const PackedPlanes4* blocks, int count)
{
    // The centre must be more than a radius behind the plane, which assumes unit-length normals.
    const __m128 negativeRadius = _mm_set1_ps(-sphere.radius);
    for (int block = 0; block < BlockCount(count); ++block)
        if (_mm_movemask_ps(_mm_cmplt_ps(PlaneDistances(blocks[block], sphere.center), negativeRadius)) != 0)
            return false;
    return true;
}

float PointBehindPlanesDepth(const Vector3f& point, const Plane* planes, int count)
{
    bool behindAny = false;
    float closest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float distance = planes[i].GetDistanceToPoint(point);
        // behindAny is needed because closest starts at 0, which no negative distance exceeds.
        // Distances -3, -1 and 2 move closest to -3, then -1, and the result is 1.
        if (distance < 0.0f && (!behindAny || distance > closest))
        {
            closest = distance;
            behindAny = true;
        }
    }
    return behindAny ? -closest : 0.0f;
}
