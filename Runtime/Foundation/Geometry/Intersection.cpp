/*
 * Answers geometric queries with closed-form float arithmetic and no state between calls. The ray
 * and segment tests solve for a parameter t along an unnormalised direction and reject
 * near-parallel input before dividing. The box tests work axis by axis and leave at the first axis
 * that separates the shapes. The transformed box-sphere test chooses by transformKind between
 * moving the sphere into the box's source space and measuring gaps along the placed box's own
 * axes.
 */
#include "Runtime/Foundation/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The cross product's length is the area of the parallelogram on the two edges, so half of it is
// the triangle: (0,0,0), (2,0,0), (0,3,0) gives 6 / 2 = 3. Collinear points give 0.
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

float DistanceToSegment(const Vector2f& point, const Vector2f& a, const Vector2f& b)
{
    const Vector2f along = b - a;
    const float lengthSquared = Dot(along, along);
    // t is the projection onto the segment as a fraction of its length. With a = (0,0), b = (4,0)
    // and point (6,3), 24 / 16 = 1.5 clamps to 1, so the distance is measured to b. The length
    // check avoids 0 / 0.
    const float t = lengthSquared > 0 ? std::clamp(Dot(point - a, along) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return Magnitude(point - (a + along * t));
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    Vector3f e1 = b - a;
    Vector3f e2 = c - a;
    Vector3f p = Cross(ray.direction, e2);
    float det = Dot(e1, p);
    // det approaches 0 when the ray runs parallel to the triangle's plane or the triangle has no
    // area. Its sign depends on the winding, hence the fabs. The limit is absolute, while det
    // scales with the direction and both edges.
    if (std::fabs(det) < 1e-6f)
        return false;
    Vector3f fromA = ray.origin - a;
    // u and v are the hit's weights for b and c; a gets 1 - u - v. Dividing by the signed det
    // makes the range checks valid for either winding.
    float u = Dot(fromA, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vector3f q = Cross(fromA, e1);
    float v = Dot(ray.direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float hit = Dot(e2, q) / det;
    if (hit < 0.0f)
        return false;
    // Stored only after every test has passed, so a miss leaves the caller's t unchanged.
    t = hit;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear, float& tFar)
{
    float nearT = -std::numeric_limits<float>::infinity();
    float farT = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis)
    {
        // A zero component gives an infinity on purpose. With the origin inside the slab, t1 and
        // t2 become opposite infinities and restrict nothing; outside it they are the same
        // infinity, and +inf lifts nearT above any finite farT.
        float inv = 1.0f / ray.direction[axis];
        float toCenter = box.m_Center[axis] - ray.origin[axis];
        float t1 = inv * (toCenter + box.m_Extent[axis]);
        float t2 = inv * (toCenter - box.m_Extent[axis]);
        // A direction of 0 with the origin exactly on a face plane gives
        // 0 * inf: the ray lies in that plane and the axis restricts nothing.
        if (std::isnan(t1) || std::isnan(t2))
            continue;
        // min and max sort the two face hits, since a negative direction swaps them. Origin 0,
        // direction 1, centre 5 and extent 1 give t1 = 6 and t2 = 4, so the interval is 4 to 6.
        nearT = std::max(nearT, std::min(t1, t2));
        farT = std::min(farT, std::max(t1, t2));
        if (farT < nearT || farT < 0.0f)
            return false;
    }
    tNear = nearT;
    tFar = farT;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& tNear)
{
    float tFar;
    return IntersectRayAABB(ray, box, tNear, tFar);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    float denominator = Dot(ray.direction, plane.normal);
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    // Solves Dot(normal, origin + direction * t) + distance = 0. Origin (0,5,0), direction
    // (0,-2,0), normal (0,1,0) and distance 0 give -5 / -2 = 2.5.
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / denominator;
    return t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    Vector3f direction = b - a;
    float denominator = Dot(direction, plane.normal);
    // A segment parallel to the plane is a miss even when it lies in the plane, as no single point
    // could be returned.
    if (std::fabs(denominator) <= 1e-6f)
        return false;
    float t = (-Dot(plane.normal, a) - plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    point = a + direction * t;
    return true;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // The comparison is negated so that a NaN centre or extent counts as separated. Centres 2
    // apart with extents 1 and 1 give 2 < 2, which fails.
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
        if (!(std::fabs(a.m_Center[axis] - b.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Here the separating condition is tested directly, so a NaN corner does not separate the
    // boxes, unlike in the centre and extent tests above.
    for (int axis = 0; axis < 3; ++axis)
        if (a.m_Min[axis] > b.m_Max[axis] || a.m_Max[axis] < b.m_Min[axis])
            return false;
    return true;
}

bool IntersectionMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    // `out` may be a or b themselves, because each corner is computed only from the same corner of
    // the inputs. Touching boxes give an overlap of zero thickness.
    out.m_Min = Max(a.m_Min, b.m_Min);
    out.m_Max = Min(a.m_Max, b.m_Max);
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    // Comparing squares avoids a square root. A sphere of radius 0 never intersects, even with its
    // centre inside the box.
    return AABB::SqrDistanceToPoint(sphere.center, box) < sphere.radius * sphere.radius;
}

namespace
{
// Uniform or no scale: the sphere goes into the box's space.
bool IntersectSphereInSourceSpace(const AABB& box, const Matrix4x4f& m, int transformKind, const Sphere& sphere)
{
    float s = transformKind == 0 ? 1.0f : 1.0f / Magnitude(m.GetAxis(0));
    Vector3f d = sphere.center - m.GetPosition();
    // Each column has length 1 / s, so the dot product carries the scale twice and s * s removes
    // it. With scale 2 and d = (4,0,0) along column (2,0,0), 8 * 0.25 = 2. This inverse needs
    // perpendicular columns of equal length.
    Vector3f q = Vector3f(Dot(d, m.GetAxis(0)), Dot(d, m.GetAxis(1)), Dot(d, m.GetAxis(2))) * (s * s);
    float radius = sphere.radius * s;
    return AABB::SqrDistanceToPoint(q, box) < radius * radius;
}

// Non-uniform scale: separating distances along the placed box's axes (or,
// for a skewed box, along the normals of its faces).
bool IntersectSphereWithPlacedBox(const AABB& box, const Matrix4x4f& m, const Sphere& sphere)
{
    const Vector3f& c = box.m_Center;
    Vector3f columns[3] = {m.GetAxis(0), m.GetAxis(1), m.GetAxis(2)};
    Vector3f d = sphere.center - (m.GetPosition() + columns[0] * c.x + columns[1] * c.y + columns[2] * c.z);
    float r = sphere.radius;
    // A sphere that contains the placed box's centre overlaps it whatever the scale or skew, so
    // the axis work is skipped.
    if (SqrMagnitude(d) < r * r)
        return true;

    Vector3f axes[3];
    float lengths[3];
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = Magnitude(columns[i]);
        axes[i] = lengths[i] > 0.0f ? columns[i] / lengths[i] : Vector3f::zero;
    }
    // The largest absolute cosine between two axes: 0 when all are perpendicular.
    float skew = 0.0f;
    for (int i = 0; i < 3; ++i)
        skew = std::max(skew, std::fabs(Dot(axes[i], axes[(i + 1) % 3])));

    if (skew <= 1e-4f)
    {
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            // The distance past the face along one axis, 0 within it: column length 2, extent 1
            // and offset 5 give 5 - 2 = 3. With perpendicular axes the squared gaps add up to the
            // squared distance from the box.
            float gap = std::max(std::fabs(Dot(d, axes[i])) - box.m_Extent[i] * lengths[i], 0.0f);
            sum += gap * gap;
        }
        return sum < r * r;
    }

    Matrix4x4f axisMatrix;
    axisMatrix.SetBasis(axes[0], axes[1], axes[2]);
    Matrix4x4f dual;
    axisMatrix.InvertAffine(dual);
    // Each row of the inverse is perpendicular to the other two axes, which makes it a face
    // normal; transposing turns the rows into columns that GetAxis can read.
    dual.Transpose();
    float largestGap = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        Vector3f n = dual.GetAxis(i);
        float length = Magnitude(n);
        n = length < 1e-5f ? Vector3f::zero : n / length;
        // Only column i has a component along n, so it alone gives the box's half width there.
        float gap = std::max(std::fabs(Dot(d, n)) - std::fabs(box.m_Extent[i] * Dot(columns[i], n)), 0.0f);
        largestGap = std::max(largestGap, gap);
    }
    // The largest face gap never exceeds the true distance, so a rejection is certain, while
    // acceptance near an edge or corner is conservative.
    return largestGap < r;
}
}

bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& m, int transformKind, const Sphere& sphere)
{
    // Kinds 0 and 1 have the bit clear and take the source-space route; 2 and 3 take the other.
    if ((transformKind & kNonUniformScaleBit) == 0)
        return IntersectSphereInSourceSpace(box, m, transformKind, sphere);
    return IntersectSphereWithPlacedBox(box, m, sphere);
}
