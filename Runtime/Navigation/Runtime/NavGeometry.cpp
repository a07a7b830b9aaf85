/*
 * Answers nearest-point, clipping, containment and overlap questions with dot and cross products
 * on raw float triples, and writes results through out parameters. The convex clip and containment
 * tests read the inner side of an edge from the vertex order, so both need the same winding, while
 * the crossing count and the separating-axis test accept either. Loops over edges keep j one
 * behind i, so j is the start vertex of the edge in hand.
 */
#include "Runtime/Navigation/Runtime/NavGeometry.h"

#include <cmath>

#include "Runtime/Navigation/Runtime/NavVector.h"

namespace
{
inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void Sub3(float* out, const float* a, const float* b)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}
// out = a + v * s
inline void Mad3(float* out, const float* a, const float* v, float s)
{
    out[0] = a[0] + v[0] * s;
    out[1] = a[1] + v[1] * s;
    out[2] = a[2] + v[2] * s;
}
inline float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
}  // namespace

void closestPointOnTriangle(const float* p, const float* a, const float* b, const float* c, float* out)
{
    float ab[3], ac[3], ap[3], bp[3], cp[3];
    Sub3(ab, b, a);
    Sub3(ac, c, a);
    Sub3(ap, p, a);
    Sub3(bp, p, b);
    Sub3(cp, p, c);
    const float d1 = Dot3(ab, ap), d2 = Dot3(ac, ap);
    const float d3 = Dot3(ab, bp), d4 = Dot3(ac, bp);
    const float d5 = Dot3(ab, cp), d6 = Dot3(ac, cp);
    // vc, vb and va are the unnormalised barycentric weights of c, b and a. A weight at or below
    // zero puts p on the outer side of the edge opposite that vertex.
    const float vc = d1 * d4 - d3 * d2;
    const float vb = d5 * d2 - d1 * d6;
    const float va = d3 * d6 - d5 * d4;
    if (d1 <= 0.0f && d2 <= 0.0f)
        return dtCopy3(out, a);
    if (d3 >= 0.0f && d4 <= d3)
        return dtCopy3(out, b);
    // d1 - d3 equals the squared length of ab, so the quotient is the position along the edge.
    // With a = (0,0,0), b = (4,0,0), c = (0,0,4) and p = (1,0,-1), d1 = 4 and d3 = -12, so t = 4 /
    // 16 = 0.25 and out = (1,0,0).
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return Mad3(out, a, ab, d1 / (d1 - d3));
    if (d6 >= 0.0f && d5 <= d6)
        return dtCopy3(out, c);
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return Mad3(out, a, ac, d2 / (d2 - d6));
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        float bc[3];
        Sub3(bc, c, b);
        return Mad3(out, b, bc, (d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // Only a p whose projection falls within the face gets this far. Dividing by the sum makes the
    // weights add up to one, so those of b and c are enough to walk from a.
    const float s = 1.0f / (va + vb + vc);
    float tmp[3];
    Mad3(tmp, a, ab, vb * s);
    Mad3(out, tmp, ac, vc * s);
}

bool clipSegmentByPolygon2D(const float* p0, const float* p1, const float* verts, int n, float& tmin, float& tmax,
                            int& segMin, int& segMax)
{
    tmin = 0.0f;
    tmax = 1.0f;
    segMin = -1;
    segMax = -1;
    const float dx = p1[0] - p0[0], dz = p1[2] - p0[2];
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        const float ex = vi[0] - vj[0], ez = vi[2] - vj[2];
        const float wx = p0[0] - vj[0], wz = p0[2] - vj[2];
        // At parameter t the segment's side value for this edge is num - t * den, which is zero or
        // more on the inner side. A negative den thus means the segment is entering, a positive
        // one that it is leaving.
        const float num = ez * wx - ex * wz;
        const float den = dz * ex - dx * ez;
        // A segment parallel to the edge never crosses it: it is either wholly outside, or this
        // edge sets no limit.
        if (std::fabs(den) < 1e-8f)
        {
            if (num < 0.0f)
                return false;
            continue;
        }
        // For the square (0,0), (0,4), (4,4), (4,0) in x-z and a segment from (-2,2) to (6,2),
        // edge 0 gives -8 / -32 = 0.25 as tmin and edge 2 gives 24 / 32 = 0.75 as tmax.
        const float t = num / den;
        if (den < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else if (t < tmax)
        {
            tmax = t;
            segMax = j;
            if (tmax < tmin)
                return false;
        }
    }
    return true;
}

float segmentDistanceSq2D(const float* pt, const float* a, const float* b, float& t)
{
    const float abx = b[0] - a[0], abz = b[2] - a[2];
    const float apx = pt[0] - a[0], apz = pt[2] - a[2];
    const float len = abx * abx + abz * abz;
    // Without this branch a segment of zero length would divide by zero; it is treated as the
    // point a.
    if (len == 0.0f)
    {
        t = 0.0f;
        return apx * apx + apz * apz;
    }
    t = Clamp01((abx * apx + abz * apz) / len);
    const float dx = a[0] + t * abx - pt[0];
    const float dz = a[2] + t * abz - pt[2];
    return dx * dx + dz * dz;
}

float segmentDistanceSq(const float* pt, const float* a, const float* b, float& t)
{
    float ab[3], ap[3];
    Sub3(ab, b, a);
    Sub3(ap, pt, a);
    const float len = Dot3(ab, ab);
    t = len > 0.0f ? Clamp01(Dot3(ab, ap) / len) : 0.0f;
    float nearest[3], d[3];
    Mad3(nearest, a, ab, t);
    Sub3(d, nearest, pt);
    return Dot3(d, d);
}

bool heightOnTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    const float ex = c[0] - a[0], ez = c[2] - a[2];
    const float fx = b[0] - a[0], fz = b[2] - a[2];
    const float gx = p[0] - a[0], gz = p[2] - a[2];
    const float dee = ex * ex + ez * ez, def = ex * fx + ez * fz, deg = ex * gx + ez * gz;
    const float dff = fx * fx + fz * fz, dfg = fx * gx + fz * gz;
    const float det = dee * dff - def * def;
    if (det == 0.0f)
        return false;
    const float inv = 1.0f / det;
    // u is the weight of c and v the weight of b, in line with how e and f were built from a.
    const float u = (dff * deg - def * dfg) * inv;
    const float v = (dee * dfg - def * deg) * inv;
    const float eps = 0.0001f;
    if (u >= -eps && v >= -eps && (u + v) <= 1.0f + eps)
    {
        h = a[1] + u * (c[1] - a[1]) + v * (b[1] - a[1]);
        return true;
    }
    return false;
}

bool pointInConvexPolygon2D(const float* pt, const float* verts, int n)
{
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // This is the inner-side test of clipSegmentByPolygon2D, so a polygon wound the other way
        // would reject its own interior.
        if ((vi[2] - vj[2]) * (pt[0] - vj[0]) < (vi[0] - vj[0]) * (pt[2] - vj[2]))
            return false;
    }
    return true;
}

bool polygonEdgeDistancesSq2D(const float* pt, const float* verts, int n, float* edgeDistSq, float* edgeT)
{
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        // The strict comparison on both ends counts a vertex level with pt for just one of two
        // edges passing through it, and ensures the division below never sees equal z values.
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) &&
            (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        edgeDistSq[j] = segmentDistanceSq2D(pt, vj, vi, edgeT[j]);
    }
    return inside;
}

void polygonExtentOnAxis(const float* axis, const float* verts, int n, float& outMin, float& outMax)
{
    // Vertex 0 seeds both limits, so n must be at least 1.
    outMin = outMax = axis[0] * verts[0] + axis[2] * verts[2];
    for (int i = 1; i < n; ++i)
    {
        const float d = axis[0] * verts[i * 3] + axis[2] * verts[i * 3 + 2];
        outMin = d < outMin ? d : outMin;
        outMax = d > outMax ? d : outMax;
    }
}

namespace
{
// True when some edge normal of `edges` separates the two polygons.
bool SeparatedByEdgesOf(const float* edges, int ne, const float* polyA, int na, const float* polyB, int nb)
{
    const float eps = 0.0001f;
    for (int i = 0, j = ne - 1; i < ne; j = i++)
    {
        const float* vi = &edges[i * 3];
        const float* vj = &edges[j * 3];
        // The axis is the edge turned by a right angle and left unnormalised. Both polygons are
        // projected on the same axis, so their ranges remain comparable.
        const float axis[3] = {vi[2] - vj[2], 0.0f, -(vi[0] - vj[0])};
        float minA, maxA, minB, maxB;
        polygonExtentOnAxis(axis, polyA, na, minA, maxA);
        polygonExtentOnAxis(axis, polyB, nb, minB, maxB);
        if (minB > maxA - eps || maxB < minA + eps)
            return true;
    }
    return false;
}
}  // namespace

bool polygonsOverlap2D(const float* polyA, int na, const float* polyB, int nb)
{
    // The normals of one polygon are not enough: a gap may show only along an edge normal of the
    // other.
    return !SeparatedByEdgesOf(polyA, na, polyA, na, polyB, nb) && !SeparatedByEdgesOf(polyB, nb, polyA, na, polyB, nb);
}

void boxCorners(const float* center, const float* halfExtents, const float* axisX, const float* axisY,
                const float* axisZ, float* outCorners)
{
    for (int k = 0; k < 8; ++k)
    {
        // Corner 5 is binary 101, so it takes +X, -Y and +Z.
        const float sx = (k & 1) ? halfExtents[0] : -halfExtents[0];
        const float sy = (k & 2) ? halfExtents[1] : -halfExtents[1];
        const float sz = (k & 4) ? halfExtents[2] : -halfExtents[2];
        float* out = &outCorners[k * 3];
        for (int a = 0; a < 3; ++a)
            out[a] = center[a] + sx * axisX[a] + sy * axisY[a] + sz * axisZ[a];
    }
}
