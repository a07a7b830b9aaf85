/*
 * Answers point and containment queries on axis-aligned boxes and computes the box around a
 * rotated or transformed one. Boxes come in centre-extent and min-max form. Transforms either move
 * the centre and widen the extent through absolute matrix terms, or move all eight corners and
 * enclose them.
 */
#include "Runtime/Foundation/Geometry/AABB.h"

const AABB AABB::zero(Vector3f::zero, Vector3f::zero);

void AABB::GetVertices(Vector3f out[8]) const
{
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f(m_Center.x + ((i & 1) ? m_Extent.x : -m_Extent.x),
                          m_Center.y + ((i & 2) ? m_Extent.y : -m_Extent.y),
                          m_Center.z + ((i & 4) ? m_Extent.z : -m_Extent.z));
}

// Corners 2, 3, 6 and 7 differ in order from AABB::GetVertices, which takes one axis per index
// bit, so corner indices are not interchangeable between the two.
void MinMaxAABB::GetVertices(Vector3f out[8]) const
{
    // x per corner around a face: min, max, max, min; y: min, min, max, max.
    for (int i = 0; i < 8; ++i)
    {
        int around = i & 3;
        out[i] = Vector3f((around == 1 || around == 2) ? m_Max.x : m_Min.x,
                          (around >= 2) ? m_Max.y : m_Min.y,
                          (i >= 4) ? m_Max.z : m_Min.z);
    }
}

bool AABB::IsInside(const Vector3f& point) const
{
    // Points on a face count as inside.
    for (int axis = 0; axis < 3; ++axis)
        if (point[axis] < m_Center[axis] - m_Extent[axis] || point[axis] > m_Center[axis] + m_Extent[axis])
            return false;
    return true;
}

namespace
{
// Clamps d (point relative to the centre) into the box and sums the squared
// amounts by which it lay outside; strict comparisons keep a point on a face inside.
float ClampToExtent(Vector3f& d, const Vector3f& extent)
{
    float sqrDistance = 0.0f;
    // Axes add up independently: d = (3, 0, 0) with extent (1, 1, 1) becomes (1, 0, 0) and returns
    // 4.
    for (int axis = 0; axis < 3; ++axis)
    {
        if (d[axis] < -extent[axis])
        {
            float delta = d[axis] + extent[axis];
            sqrDistance += delta * delta;
            d[axis] = -extent[axis];
        }
        else if (d[axis] > extent[axis])
        {
            float delta = d[axis] - extent[axis];
            sqrDistance += delta * delta;
            d[axis] = extent[axis];
        }
    }
    return sqrDistance;
}
}

float AABB::SqrDistanceToPoint(const Vector3f& point, const AABB& box)
{
    Vector3f d = point - box.m_Center;
    return ClampToExtent(d, box.m_Extent);
}

void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f d = point - box.m_Center;
    float sqrDistance = ClampToExtent(d, box.m_Extent);
    // An inside point is returned unchanged, which avoids the rounding of subtracting and
    // re-adding the centre.
    if (sqrDistance != 0.0f)
    {
        outPoint = d + box.m_Center;
        outSqrDistance = sqrDistance;
    }
    else
    {
        outPoint = point;
        outSqrDistance = 0.0f;
    }
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    // Touching faces are allowed, so a box contains itself.
    for (int axis = 0; axis < 3; ++axis)
        if (innerMin[axis] < outerMin[axis] || innerMax[axis] > outerMax[axis])
            return false;
    return true;
}

namespace
{
// out.extent_i = sum_j |M[i][j] * e_j| over the 3x3 part of m.
Vector3f AbsoluteTransformExtent(const Matrix4x4f& m, const Vector3f& e)
{
    // The absolute values pick the farthest corner along each axis. A 45 degree turn about z grows
    // extent (1, 1, 1) to about (1.414, 1.414, 1), so turning back does not restore the original
    // box.
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(m.Get(i, 0) * e.x) + std::fabs(m.Get(i, 1) * e.y) + std::fabs(m.Get(i, 2) * e.z);
    return out;
}
}

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix4x4f r;
    QuaternionToMatrix4x4(rotation, r);
    Vector3f extent = AbsoluteTransformExtent(r, box.m_Extent);
    out.m_Center = r.MultiplyVector3(box.m_Center) + position;
    out.m_Extent = extent;
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix4x4f r;
    // The conjugate undoes the rotation only for a unit quaternion. The position is subtracted
    // before rotating, mirroring TransformAABB, which adds it afterwards.
    QuaternionToMatrix4x4(Conjugate(rotation), r);
    Vector3f extent = AbsoluteTransformExtent(r, box.m_Extent);
    out.m_Center = r.MultiplyVector3(box.m_Center - position);
    out.m_Extent = extent;
}

void TransformAABBByMatrix(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    // The extent is a size, so it uses the 3x3 part alone; translation affects just the centre.
    Vector3f extent = AbsoluteTransformExtent(m, box.m_Extent);
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    out.m_Extent = extent;
}

namespace
{
// The box around the eight corners of `box` moved by m as affine points.
template <class Box>
MinMaxAABB BoundsOfTransformedCorners(const Box& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    box.GetVertices(corners);
    // Relies on a default MinMaxAABB holding no point, since whatever it started with would be
    // merged into the result.
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    return bounds;
}
}

void TransformAABBByMatrixCorners(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    // The bounds are complete before out is written, so out may be the same object as box.
    out = BoundsOfTransformedCorners(box, m).ToAABB();
}

void TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out)
{
    // Both box types fit the template because corner order does not affect the enclosing bounds.
    out = BoundsOfTransformedCorners(box, m);
}
