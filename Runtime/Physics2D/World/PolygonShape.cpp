/*
 * Builds a convex polygon from loose points and answers point, ray, bounds and mass queries on it.
 * Set welds close points, wraps a hull round the rest, then derives normals and centroid from the
 * hull's order, which the queries rely on: a point is inside when it lies behind every edge
 * normal. Inputs without a usable hull end in the fallback box, so after Set there are at least
 * three vertices.
 */
#include "Runtime/Physics2D/World/PolygonShape.h"

#include <new>

#include "Runtime/Physics2D/World/BlockAllocator.h"

namespace
{
// Points whose squared distance is below half the linear slop (0.0025, so
// points within 0.05 of each other) are welded.
constexpr float kWeldDistanceSquared = 0.5f * b2LinearSlop;

// Area-weighted centre of the fan of triangles (origin, vertex i, vertex i + 1).
b2Vec2 ComputeCentroid(const b2Vec2* vertices, int count)
{
    // Triangle areas are signed, so the origin may lie outside the polygon: the surplus parts
    // cancel. The third corner is the origin, hence (p1 + p2) / 3 as a triangle's centre. The
    // total area must not be 0, as it is divided by.
    b2Vec2 center(0.0f, 0.0f);
    float area = 0.0f;
    const float inverse3 = 1.0f / 3.0f;
    for (int i = 0; i < count; ++i)
    {
        const b2Vec2& p1 = vertices[i];
        const b2Vec2& p2 = vertices[i + 1 < count ? i + 1 : 0];
        const float triangleArea = 0.5f * b2Cross(p1, p2);
        area += triangleArea;
        center += triangleArea * inverse3 * (p1 + p2);
    }
    center *= 1.0f / area;
    return center;
}
} // namespace

b2PolygonShape::b2PolygonShape()
{
    m_type = e_polygon;
    m_radius = b2PolygonRadius;
    // Set must run before the shape is used: ComputeAABB reads vertex 0 and ComputeMass divides by
    // the count.
    m_count = 0;
    m_centroid.SetZero();
}

void b2PolygonShape::SetAsFallbackBox()
{
    m_count = 4;
    m_vertices[0].Set(-1.0f, -1.0f);
    m_vertices[1].Set(1.0f, -1.0f);
    m_vertices[2].Set(1.0f, 1.0f);
    m_vertices[3].Set(-1.0f, 1.0f);
    m_normals[0].Set(0.0f, -1.0f);
    m_normals[1].Set(1.0f, 0.0f);
    m_normals[2].Set(0.0f, 1.0f);
    m_normals[3].Set(-1.0f, 0.0f);
    m_centroid.SetZero();
}

void b2PolygonShape::Set(const b2Vec2* points, int count)
{
    if (count < 3)
    {
        SetAsFallbackBox();
        return;
    }

    // Weld: keep a point only if it is far enough from every point kept.
    const int used = count < b2MaxPolygonVertices ? count : b2MaxPolygonVertices;
    b2Vec2 kept[b2MaxPolygonVertices];
    int n = 0;
    for (int i = 0; i < used; ++i)
    {
        bool unique = true;
        for (int j = 0; j < n; ++j)
        {
            if (b2DistanceSquared(points[i], kept[j]) < kWeldDistanceSquared)
            {
                unique = false;
                break;
            }
        }
        // The first of a group of close points wins, so the input order can change the result. n
        // cannot pass used, which keeps kept within bounds.
        if (unique)
            kept[n++] = points[i];
    }
    if (n < 3)
    {
        SetAsFallbackBox();
        return;
    }

    // Gift wrapping from the right-most point (the lower one of equal x).
    int start = 0;
    // An extreme point is sure to be a hull corner, which the wrapping needs as its start.
    for (int i = 1; i < n; ++i)
    {
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    }

    int hull[b2MaxPolygonVertices];
    int m = 0;
    int current = start;
    for (;;)
    {
        hull[m++] = current;
        int next = 0;
        for (int j = 1; j < n; ++j)
        {
            // A candidate equal to the current point gives a zero r, against which no turn can be
            // measured, so it is replaced first.
            if (next == current)
            {
                next = j;
                continue;
            }
            const b2Vec2 r = kept[next] - kept[current];
            const b2Vec2 v = kept[j] - kept[current];
            const float c = b2Cross(r, v);
            // A negative cross product puts j clockwise of the candidate; taking it leaves the
            // other points on the left, hence the counter-clockwise order. On a tie the farther
            // point wins, which drops points in the middle of an edge: from (0, 0), candidate (1,
            // 0) gives way to (2, 0).
            if (c < 0.0f || (c == 0.0f && v.LengthSquared() > r.LengthSquared()))
                next = j;
        }
        current = next;
        // The count check ends the walk even if rounding keeps it from coming back to the start,
        // so hull cannot overflow.
        if (current == start || m == n)
            break;
    }

    // All points collinear: the hull has no area.
    if (m < 3)
    {
        SetAsFallbackBox();
        return;
    }

    m_count = m;
    for (int i = 0; i < m; ++i)
        m_vertices[i] = kept[hull[i]];
    for (int i = 0; i < m; ++i)
    {
        const b2Vec2 edge = m_vertices[i + 1 < m ? i + 1 : 0] - m_vertices[i];
        // The edge turned a quarter clockwise, which points outwards only for counter-clockwise
        // vertices: a bottom edge (2, 0) gives (0, -2), then (0, -1).
        m_normals[i] = b2Cross(edge, 1.0f);
        m_normals[i].Normalize();
    }
    m_centroid = ComputeCentroid(m_vertices, m);
}

b2Shape* b2PolygonShape::Clone(b2BlockAllocator* allocator) const
{
    void* memory = allocator->Allocate(sizeof(b2PolygonShape));
    // Built in the allocator's memory, so the copy must not be released with a plain delete.
    return new (memory) b2PolygonShape(*this);
}

bool b2PolygonShape::TestPoint(const b2Transform& xf, const b2Vec2& p) const
{
    const b2Vec2 local = b2MulT(xf.q, p - xf.p);
    for (int i = 0; i < m_count; ++i)
    {
        if (b2Dot(m_normals[i], local - m_vertices[i]) > 0.0f)
            return false;
    }
    return true;
}

bool b2PolygonShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                             int childIndex) const
{
    const b2Vec2 p1 = b2MulT(xf.q, input.p1 - xf.p);
    const b2Vec2 p2 = b2MulT(xf.q, input.p2 - xf.p);
    const b2Vec2 d = p2 - p1;

    // lower to upper is the stretch of the ray behind all edges tested so far; once it is empty
    // the ray misses. index is the edge that last raised lower, and so the one that is hit.
    float lower = 0.0f;
    float upper = input.maxFraction;
    int index = -1;
    for (int i = 0; i < m_count; ++i)
    {
        // p = p1 + a d; dot(normal, p - v) = 0; dot(normal, p1 - v) + a dot(normal, d) = 0
        const float numerator = b2Dot(m_normals[i], m_vertices[i] - p1);
        // The tests below multiply instead of dividing, with the sense turned for a negative
        // denominator. A ray from (3, 0) to (-1, 0) against the edge x = 1 has numerator -2 and
        // denominator -4; -2 < 0 * -4, so lower becomes 0.5, the point (1, 0).
        const float denominator = b2Dot(m_normals[i], d);
        if (denominator == 0.0f)
        {
            if (numerator < 0.0f)
                return false; // parallel and outside this edge
        }
        else if (denominator < 0.0f && numerator < lower * denominator)
        {
            // The ray enters this half-plane.
            lower = numerator / denominator;
            index = i;
        }
        else if (denominator > 0.0f && numerator < upper * denominator)
        {
            // The ray leaves this half-plane.
            upper = numerator / denominator;
        }
        if (upper < lower)
            return false;
    }

    if (index >= 0)
    {
        output->fraction = lower;
        output->normal = b2Mul(xf.q, m_normals[index]);
        return true;
    }
    return false;
}

void b2PolygonShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int childIndex) const
{
    b2Vec2 lower = b2Mul(xf, m_vertices[0]);
    b2Vec2 upper = lower;
    for (int i = 1; i < m_count; ++i)
    {
        const b2Vec2 v = b2Mul(xf, m_vertices[i]);
        lower = b2Min(lower, v);
        upper = b2Max(upper, v);
    }
    // The bounds include the skin, although TestPoint and RayCast work on the bare polygon.
    const b2Vec2 r(m_radius, m_radius);
    aabb->lowerBound = lower - r;
    aabb->upperBound = upper + r;
}

void b2PolygonShape::ComputeMass(b2MassData* massData, float density) const
{
    // Triangles fanned from the vertices' average, for accuracy; the inertia
    // is then moved to the shape's origin.
    b2Vec2 s(0.0f, 0.0f);
    for (int i = 0; i < m_count; ++i)
        s += m_vertices[i];
    s *= 1.0f / static_cast<float>(m_count);

    b2Vec2 center(0.0f, 0.0f);
    float area = 0.0f;
    float I = 0.0f;
    const float inverse3 = 1.0f / 3.0f;
    for (int i = 0; i < m_count; ++i)
    {
        const b2Vec2 e1 = m_vertices[i] - s;
        const b2Vec2 e2 = (i + 1 < m_count ? m_vertices[i + 1] : m_vertices[0]) - s;
        const float D = b2Cross(e1, e2);
        const float triangleArea = 0.5f * D;
        area += triangleArea;
        center += triangleArea * inverse3 * (e1 + e2);

        const float intx2 = e1.x * e1.x + e2.x * e1.x + e2.x * e2.x;
        const float inty2 = e1.y * e1.y + e2.y * e1.y + e2.y * e2.y;
        // Second moment of one triangle about s. For the 2 x 2 box each has D = 2 and sums 1 + 3
        // (or 3 + 1), so 2 / 12 * 4 = 2/3, and 8/3 for all four.
        I += (0.25f * inverse3 * D) * (intx2 + inty2);
    }

    massData->mass = density * area;
    center *= 1.0f / area;
    massData->center = center + s;
    massData->I = density * I;
    // Parallel axes in one step: take off mass times the squared distance from s to the centre of
    // mass, then add that from the origin to it.
    massData->I += massData->mass * (b2Dot(massData->center, massData->center) - b2Dot(center, center));
}
