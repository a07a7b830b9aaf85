/*
 * Cuts polygons edge by edge against a plane and bounds what remains after projection.
 * ClipPolygonByPlane leaves the crossing arithmetic to IntersectSegmentPlane; the bounds function
 * gathers the clipped vertices of many polygons in one stack array before projecting them, so a
 * full array ends the gathering.
 */
#include "Runtime/Foundation/Geometry/PolygonClipping.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Geometry/Intersection.h"

bool ClipPolygonByPlane(uint8_t count, const Vector3f* in, const Plane& plane, uint8_t& outCount, Vector3f* out,
                        uint8_t& capCount, Vector3f* cap)
{
    outCount = 0;
    if (count < 3)
        return false;
    auto outside = [&plane](const Vector3f& p) { return plane.GetDistanceToPoint(p) < 0.0f; };
    auto emitCut = [&](const Vector3f& start, const Vector3f& end) {
        Vector3f point;
        // The divisor in that call is the difference of the ends' signed distances, so an edge
        // crossing by 1e-6 or less adds no point.
        if (!IntersectSegmentPlane(start, end, plane, point))
            return;
        out[outCount++] = point;
        cap[capCount++] = point;
    };
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& start = in[k];
        const Vector3f& end = in[(k + 1) % count];
        const bool startOutside = outside(start);
        const bool endOutside = outside(end);
        // The cut goes out before the end vertex to keep the winding order. If only B of triangle
        // ABC is outside, the output is cut AB, cut BC, C, A.
        if (startOutside != endOutside)
            emitCut(start, end);
        if (!endOutside)
            out[outCount++] = end;
    }
    return outCount > 0;
}

Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector3f transformed = m.MultiplyPoint3(p);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return transformed * (1.0f / w);
}

void CalculateClippedPolygonsProjectedBounds(const Vector3f* vertices, const uint8_t* counts, unsigned polygonCount,
                                             const Plane& plane, const Matrix4x4f& m, MinMaxAABB& bounds)
{
    Vector3f clipped[kMaxProjectedClippedVertices];
    Vector3f cutPoints[kMaxProjectedClippedVertices];
    int used = 0;
    const unsigned polygons = std::min<unsigned>(polygonCount, kMaxProjectedPolygons);
    for (unsigned i = 0; i < polygons; ++i)
    {
        // The break below also drops all later polygons, even smaller ones. With 100 vertices
        // used, a count of 14 still fits (128) and 15 does not.
        const uint8_t count = counts[i];
        // Each edge emits at most two vertices (one more than the polygon's
        // count for a convex polygon); its cut points are at most one per edge.
        if (used + 2 * count > kMaxProjectedClippedVertices)
            break;
        uint8_t outCount = 0;
        uint8_t cutCount = 0;
        ClipPolygonByPlane(count, vertices, plane, outCount, clipped + used, cutCount, cutPoints);
        // Storage advances by what was emitted but the input by the full count, so a polygon
        // clipped away entirely still leaves `vertices` at the next one.
        used += outCount;
        vertices += count;
    }
    for (int i = 0; i < used; ++i)
        bounds.Encapsulate(ProjectPoint(m, clipped[i]));
    // Each side is limited in one direction only, so empty bounds stay inverted, and x from 1.5 to
    // 2 becomes min 1.5, max 1.
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}
