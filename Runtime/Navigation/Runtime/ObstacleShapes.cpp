/*
 * Turns boxes and capsules into two kinds of geometry. For carving, a shape's points are flattened
 * to x-z, wrapped in a hull, simplified, pushed outward and turned into planes, then closed above
 * and below. For avoidance, a shape is cut to a height range and a circle is tested against the
 * resulting polygon or stadium. Both rely on one winding, with the inside of an edge at a positive
 * turn; the opposite winding would push hulls inward and invert their planes.
 */
#include "Runtime/Navigation/Runtime/ObstacleShapes.h"

#include <algorithm>
#include <cmath>


// Twice the signed area of the triangle, positive when c lies on the inner side of edge a-b: a (0,
// 0), b (0, 1), c (1, 0) gives 1 * 1 - 0 * 0 = 1.
float NavTurn2D(const NavPoint2& a, const NavPoint2& b, const NavPoint2& c)
{
    return (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
}

namespace
{
NavPoint2 ToPoint2(const Vector3f& v) { return NavPoint2{v.x, v.z}; }

float Distance2D(const NavPoint2& a, const NavPoint2& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Distance from p to segment a-b, the parameter clamped to [0, 1]; a
// zero-length segment measures to a.
float DistanceToSegment2D(const NavPoint2& p, const NavPoint2& a, const NavPoint2& b, NavPoint2* outNearest = nullptr)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len = dx * dx + dz * dz;
    float t = len > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const NavPoint2 nearest{a.x + t * dx, a.z + t * dz};
    if (outNearest)
        *outNearest = nearest;
    return Distance2D(p, nearest);
}

// Unit direction, zero when shorter than 1e-5.
NavPoint2 UnitOrZero(float x, float z)
{
    const float len = std::hypot(x, z);
    return len < 1e-5f ? NavPoint2{} : NavPoint2{x / len, z / len};
}

// Appends the chain step of the monotone hull: drops the last point while
// it does not turn strictly toward `point`. The turn of three points is
// always evaluated in their sort order (reversed for the upper chain, so
// the sign flips), so rounding can never keep a nearly collinear point in
// both chains; and the hull never grows past `capacity`.
void PushHullPoint(NavPoint2* hull, int& count, int minCount, int capacity, bool upper, const NavPoint2& point)
{
    auto turnsAway = [&]() {
        const NavPoint2& a = hull[count - 2];
        const NavPoint2& b = hull[count - 1];
        return upper ? NavTurn2D(point, b, a) >= 0.0f : NavTurn2D(a, b, point) <= 0.0f;
    };
    // At least minCount + 1 points survive, which for the upper chain protects the last point of
    // the lower one.
    while (count >= minCount + 2 && turnsAway())
        --count;
    if (count == capacity)
        --count;
    hull[count++] = point;
}

// The 8 corners of a box shape, or the 34 points of a capsule's
// circumscribed octagonal prism with its caps; returns the count.
int ShapePoints(const NavMeshCarveShape& shape, Vector3f* out)
{
    if (shape.shape == kNavMeshCarveShapeBox)
    {
        // Bits 0, 1 and 2 of k choose the sign on the x, y and z axes, so k = 5 is +x, -y, +z. Two
        // corners share an edge when their indices differ in one bit.
        for (int k = 0; k < 8; ++k)
        {
            out[k] = shape.center + ((k & 1) ? 1.0f : -1.0f) * shape.extents.x * shape.xAxis +
                     ((k & 2) ? 1.0f : -1.0f) * shape.extents.y * shape.yAxis +
                     ((k & 4) ? 1.0f : -1.0f) * shape.extents.z * shape.zAxis;
        }
        return 8;
    }
    float r, s;
    CapsuleRadiusAndHalfLength(shape.extents, r, s);
    // 1.0823922 is 1 / cos(22.5 degrees), so an octagon with corners at R has sides that touch the
    // circle of radius r instead of cutting into it. Q is R times cos(45 degrees), for the ring
    // halfway up each cap.
    const float R = r * 1.0823922f;
    const float Q = r * 0.70710677f * 1.0823922f;
    int n = 0;
    for (int i = 0; i < 8; ++i)
    {
        const float angle = float(i) * 0.125f * 2.0f * 3.14159265358979f;
        const Vector3f u = std::cos(angle) * shape.xAxis + std::sin(angle) * shape.zAxis;
        out[n++] = shape.center + R * u - s * shape.yAxis;
        out[n++] = shape.center + R * u + s * shape.yAxis;
        out[n++] = shape.center + Q * u - (s + Q) * shape.yAxis;
        out[n++] = shape.center + Q * u + (s + Q) * shape.yAxis;
    }
    out[n++] = shape.center - (s + R) * shape.yAxis;
    out[n++] = shape.center + (s + R) * shape.yAxis;
    return n;
}

// The shape's up direction: its axes weighted by their upward part and by
// the larger extent across them.
Vector3f ShapeUpDirection(const NavMeshCarveShape& shape)
{
    const Vector3f& e = shape.extents;
    Vector3f up = shape.xAxis.y * std::max(e.y, e.z) * shape.xAxis + shape.yAxis.y * std::max(e.x, e.z) * shape.yAxis +
                  shape.zAxis.y * std::max(e.x, e.y) * shape.zAxis;
    const float len = Magnitude(up);
    up = len > 1e-5f ? up / len : Vector3f::zero;
    return SqrMagnitude(up) <= 1e-10f ? Vector3f::yAxis : up;
}

void AddPlane(NavCarveHull& hull, const Vector3f& normal, float distance)
{
    hull.planes[hull.planeCount++] = NavCarvePlane{normal, distance};
}

// The slice hull of a box between lo and hi; returns its point count.
int BoxSliceHull(const Vector3f* corners, int cornerCount, float lo, float hi, NavPoint2* outHull)
{
    NavPoint2 points[kNavBoxSliceMaxPoints];
    const int count = SliceBoxCorners(corners, cornerCount, lo, hi, points);
    return ConvexHull2D(points, count, outHull);
}
}  // namespace

Vector3f CalcCapsuleWorldExtents(const Vector3f& extents, const Vector3f& axis)
{
    float r, s;
    CapsuleRadiusAndHalfLength(extents, r, s);
    // The half length counts by the axis's share of each direction, the radius fully in all three:
    // r = 0.5, s = 1 and an upright axis give (0.5, 1.5, 0.5).
    return Vector3f(r + s * std::fabs(axis.x), r + s * std::fabs(axis.y), r + s * std::fabs(axis.z));
}

Vector3f CalcBoxWorldExtents(const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                             const Vector3f& zAxis)
{
    return Abs(xAxis) * extents.x + Abs(yAxis) * extents.y + Abs(zAxis) * extents.z;
}

void CapsuleRadiusAndHalfLength(const Vector3f& extents, float& outRadius, float& outHalfLength)
{
    outRadius = std::max(extents.x, extents.z);
    // extents.y includes the cap, so (0.5, 2, 0.5) gives r = 0.5 and s = 1.5; a capsule shorter
    // than its radius becomes a sphere with s = 0.
    outHalfLength = std::max(extents.y - outRadius, 0.0f);
}

int ConvexHull2D(NavPoint2* points, int count, NavPoint2* outHull)
{
    if (count <= 0)
        return 0;
    std::sort(points, points + count,
              [](const NavPoint2& a, const NavPoint2& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    int n = 0;
    for (int i = 0; i < count; ++i)
        PushHullPoint(outHull, n, 0, count + 1, false, points[i]);
    const int lowerCount = n;
    // Starts one before the last point, which already ends the lower chain. The corners of a unit
    // square give (0, 0), (0, 1), (1, 1), (1, 0), (0, 0), and the returned count is 4.
    for (int i = count - 2; i >= 0; --i)
        PushHullPoint(outHull, n, lowerCount - 1, count + 1, true, points[i]);
    // The upper chain ends on the first point again.
    return n > 1 ? n - 1 : n;
}

int SimplifyPolygon2D(NavPoint2* polygon, int count, float tolerance)
{
    int i = 0;
    while (count > 2 && i < count)
    {
        const NavPoint2& prev = polygon[(i + count - 1) % count];
        const NavPoint2& next = polygon[(i + 1) % count];
        if (DistanceToSegment2D(polygon[i], prev, next) < tolerance)
        {
            // i stays in place because the next vertex has slid into this slot.
            std::copy(polygon + i + 1, polygon + count, polygon + i);
            --count;
            continue;
        }
        ++i;
    }
    return count;
}

int OffsetPolygon2D(const NavPoint2* polygon, int count, float distance, NavPoint2* out)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        const NavPoint2& a = polygon[(i + count - 1) % count];
        const NavPoint2& b = polygon[i];
        const NavPoint2& c = polygon[(i + 1) % count];
        const NavPoint2 e = UnitOrZero(b.x - a.x, b.z - a.z);
        const NavPoint2 g = UnitOrZero(c.x - b.x, c.z - b.z);
        const float eg = e.x * g.x + e.z * g.z;
        if (eg >= -1e-4f)
        {
            // m is the mean of the two outward normals, and dividing by its squared length puts
            // the point at the full distance from both edges: for e (0, 1) and g (1, 0), m (-0.5,
            // 0.5) becomes (-1, 1). A single-point polygon has zero normals and its point stays
            // put.
            NavPoint2 m{(-e.z - g.z) * 0.5f, (e.x + g.x) * 0.5f};
            const float q = m.x * m.x + m.z * m.z;
            if (q > 0.0f)
                m = NavPoint2{m.x / q, m.z / q};
            out[n++] = NavPoint2{b.x + distance * m.x, b.z + distance * m.z};
        }
        else
        {
            // k runs from about 0.25 just past a right angle to 1 for a full reversal. Both ends
            // of a two-point hull are reversals, so (0, 0)-(1, 0) grown by 0.5 becomes the
            // rectangle from (-0.5, -0.5) to (1.5, 0.5).
            const float k = std::fabs(eg) * 0.75f + 0.25f;
            const NavPoint2 p{b.x + k * distance * e.x, b.z + k * distance * e.z};
            out[n++] = NavPoint2{p.x - distance * e.z, p.z + distance * e.x};
            out[n++] = NavPoint2{p.x - distance * g.z, p.z + distance * g.x};
        }
    }
    return n;
}

NavCarvePlane VerticalEdgePlane(const NavPoint2& a, const NavPoint2& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len = std::hypot(dx, dz);
    // The zero plane evaluates to 0 everywhere, so a degenerate edge excludes nothing from the
    // hull.
    if (len < 1e-5f)
        return NavCarvePlane{Vector3f::zero, 0.0f};
    const Vector3f normal(-dz / len, 0.0f, dx / len);
    return NavCarvePlane{normal, -(a.x * normal.x + a.z * normal.z)};
}

bool BuildCarveHull(const NavMeshCarveShape& shape, const Vector3f& tileCenter, float walkableHeight,
                    float walkableRadius, NavCarveHull& outHull)
{
    outHull.planeCount = 0;
    Vector3f points[kNavCapsuleHullPointCount];
    const int pointCount = ShapePoints(shape, points);
    NavPoint2 outline[kNavCapsuleHullPointCount];
    for (int i = 0; i < pointCount; ++i)
    {
        points[i] -= tileCenter;
        outline[i] = ToPoint2(points[i]);
    }
    NavPoint2 hull[kNavCapsuleHullPointCount + 1];
    int hullCount = ConvexHull2D(outline, pointCount, hull);
    // Simplifying before growing keeps tiny edges from becoming extra corners and planes; with a
    // zero radius the tolerance is 0 and nothing is removed.
    hullCount = SimplifyPolygon2D(hull, hullCount, 0.1f * walkableRadius);
    NavPoint2 grown[2 * kNavCapsuleHullPointCount];
    const int grownCount = OffsetPolygon2D(hull, hullCount, walkableRadius, grown);
    if (grownCount < 3)
        return false;

    for (int i = 0; i < grownCount; ++i)
        outHull.planes[outHull.planeCount++] = VerticalEdgePlane(grown[i], grown[(i + 1) % grownCount]);

    const Vector3f up = ShapeUpDirection(shape);
    float kmin = Dot(up, points[0]), kmax = kmin;
    for (int i = 1; i < pointCount; ++i)
    {
        kmin = std::min(kmin, Dot(up, points[i]));
        kmax = std::max(kmax, Dot(up, points[i]));
    }
    // The inside is kmin - walkableHeight <= up.p <= kmax. With kmin = 0 and walkableHeight = 2, a
    // point at -1 gives 1 - 2 = -1 and is inside, so ground with too little headroom under the
    // shape is cut as well.
    AddPlane(outHull, -up, kmin - walkableHeight);
    AddPlane(outHull, up, -kmax);
    // 0.9848077 is cos(10 degrees). Between vertical sides, slanted end planes reach above and
    // below the shape itself, so a tilted shape is also bounded by its world heights.
    if (std::fabs(up.y) <= 0.9848077f)
    {
        AddPlane(outHull, Vector3f(0.0f, -1.0f, 0.0f), shape.bounds.m_Min.y - tileCenter.y - walkableHeight);
        AddPlane(outHull, Vector3f(0.0f, 1.0f, 0.0f), -(shape.bounds.m_Max.y - tileCenter.y));
    }
    return true;
}

int SliceBoxCorners(const Vector3f* corners, int cornerCount, float lo, float hi, NavPoint2* out)
{
    if (cornerCount != 8)
        return 0;
    int n = 0;
    for (int k = 0; k < 8; ++k)
    {
        if (lo < corners[k].y && corners[k].y < hi)
            out[n++] = ToPoint2(corners[k]);
    }
    // Each pair differs in one index bit, matching the corner order that ShapePoints makes;
    // another order would cut diagonals instead of edges.
    static const int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                      {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : kEdges)
    {
        const Vector3f* p = &corners[edge[0]];
        const Vector3f* q = &corners[edge[1]];
        if (p->y > q->y)
            std::swap(p, q);
        for (float level : {hi, lo})
        {
            // The strict tests skip horizontal edges, so the divisor is never zero. An edge from y
            // = 0 to 4 with lo = 1 and hi = 3 is cut at 0.75 and 0.25.
            if (p->y < level && level < q->y)
                out[n++] = ToPoint2(Lerp(*p, *q, (level - p->y) / (q->y - p->y)));
        }
    }
    return n;
}

int BoxSliceSegments(const Vector3f* corners, int cornerCount, float lo, float hi, float radius,
                     NavSegment2* outSegments, NavPoint2* outPoints)
{
    NavPoint2 hull[kNavBoxSliceMaxPoints + 1];
    const int count = BoxSliceHull(corners, cornerCount, lo, hi, hull);
    if (count <= 2)
        return 0;
    for (int i = 0; i < count; ++i)
    {
        const NavPoint2& a = hull[i];
        const NavPoint2& b = hull[(i + 1) % count];
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len = std::hypot(dx, dz);
        const NavPoint2 offset = len <= 1e-5f ? NavPoint2{} : NavPoint2{radius * -dz / len, radius * dx / len};
        outSegments[i] = NavSegment2{{a.x + offset.x, a.z + offset.z}, {b.x + offset.x, b.z + offset.z}};
        outPoints[i] = a;
    }
    return count;
}

bool BoxSlicePenetration(const Vector3f* corners, int cornerCount, const Vector3f& point, float radius, float lo,
                         float hi, float& outDepth)
{
    outDepth = 0.0f;
    NavPoint2 hull[kNavBoxSliceMaxPoints + 1];
    const int count = BoxSliceHull(corners, cornerCount, lo, hi, hull);
    if (count <= 2)
        return false;
    NavPoint2 centre;
    for (int i = 0; i < count; ++i)
    {
        centre.x += hull[i].x / float(count);
        centre.z += hull[i].z / float(count);
    }
    const NavPoint2 p = ToPoint2(point);
    for (int i = 0; i < count; ++i)
    {
        const NavPoint2& a = hull[i];
        const NavPoint2& b = hull[(i + 1) % count];
        // The centre and an edge span a wedge; the wedge that holds p selects the one edge that is
        // measured.
        if (NavTurn2D(centre, a, p) < 0.0f || NavTurn2D(centre, p, b) < 0.0f)
            continue;
        const float distance = DistanceToSegment2D(p, a, b);
        // Inside, the circle has to travel the distance to the edge plus its radius, so 0.3 with
        // radius 0.5 gives 0.8; outside at 0.3 only 0.2 overlaps.
        if (NavTurn2D(a, b, p) > 0.0f)
        {
            outDepth = distance + radius;
            return true;
        }
        if (distance >= radius)
            return false;
        outDepth = radius - distance;
        return true;
    }
    return false;
}

int SliceCapsule(const Vector3f& center, const Vector3f& extents, const Vector3f& axis, float lo, float hi,
                 NavPoint2 outCentres[2], float& outRadius)
{
    float r, s;
    CapsuleRadiusAndHalfLength(extents, r, s);
    // Flipping a downward axis makes bottom the lower centre, which the cases below rely on, and e
    // then lies in 0 to 1 for a unit axis.
    const Vector3f up = axis.y >= 0.0f ? axis : -axis;
    const float e = up.y;
    const Vector3f bottom = center - s * up;
    const Vector3f top = center + s * up;
    const float yB = bottom.y, yT = top.y;
    const float k = r * (1.0f - e);
    const float span = yT - yB;
    // The point of the axis segment at height offset `value` above the
    // bottom, clamped to the segment.
    auto along = [&](float value) {
        const float f = span > 0.0f ? std::clamp(value / span, 0.0f, 1.0f) : 0.0f;
        return ToPoint2(bottom + f * (top - bottom));
    };
    if (hi < yB)
    {
        // The range lies below the bottom centre and cuts only the round end: r = 0.5 and d = 0.3
        // leave a radius of sqrt(0.25 - 0.09) = 0.4.
        const float d = yB - hi;
        if (r < d)
            return 0;
        outRadius = std::sqrt(r * r - d * d);
        outCentres[0] = ToPoint2(bottom);
        // A nearly upright axis gives one circle, and outCentres[1] is left unwritten.
        if (e > 0.99f)
            return 1;
        outCentres[1] = r > yT - hi ? ToPoint2(top) : along(k + d);
        return 2;
    }
    if (lo > yT)
    {
        const float d = lo - yT;
        if (r < d)
            return 0;
        outRadius = std::sqrt(r * r - d * d);
        outCentres[0] = ToPoint2(top);
        if (e > 0.99f)
            return 1;
        outCentres[1] = r > lo - yB ? ToPoint2(bottom) : along(lo - yB - k);
        return 2;
    }
    // The range meets the axis segment's heights, so the full radius applies. The ends reach k
    // past the range to allow for the lean: r = 0.5 and e = 0.6 give k = 0.2.
    outRadius = r;
    outCentres[0] = lo <= yB ? ToPoint2(bottom) : along(lo - yB - k);
    outCentres[1] = hi >= yT ? ToPoint2(top) : along(hi - yB + k);
    return 2;
}

bool CapsuleSlicePenetration(const Vector3f& center, const Vector3f& extents, const Vector3f& axis,
                             const Vector3f& point, float radius, float lo, float hi, float& outDepth)
{
    outDepth = 0.0f;
    NavPoint2 centres[2];
    float sliceRadius = 0.0f;
    const int count = SliceCapsule(center, extents, axis, lo, hi, centres, sliceRadius);
    if (count == 0)
        return false;
    const NavPoint2 p = ToPoint2(point);
    const float distance = count == 1 ? Distance2D(p, centres[0]) : DistanceToSegment2D(p, centres[0], centres[1]);
    // Touching counts as overlap with depth 0, unlike in the box test. A distance of 1 with radii
    // 0.6 and 0.5 gives a depth of 0.1.
    const float gap = distance - sliceRadius - radius;
    if (gap > 0.0f)
        return false;
    outDepth = -gap;
    return true;
}
