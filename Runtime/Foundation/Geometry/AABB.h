#pragma once
// Axis-aligned boxes. AABB: centre and half sizes (extent, expected
// non-negative), spanning centre - extent to centre + extent. MinMaxAABB:
// the two corners; an empty one (min +inf, max -inf) grows to any point
// added. Both are 24-byte value types without allocation.

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"

class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Corner i: x from bit 0 (set: +extent), y from bit 1, z from bit 2.
    void GetVertices(Vector3f out[8]) const;
    // Boundaries count as inside.
    bool IsInside(const Vector3f& point) const;
    // Squared distance by which the point lies outside the box; 0 inside or on it.
    static float SqrDistanceToPoint(const Vector3f& point, const AABB& box);

    static const char* GetTypeString() { return "AABB"; }
    // Serialized form: "m_Center", "m_Extent" (Vector3f).
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    static const AABB zero;
};
static_assert(sizeof(AABB) == 24, "AABB is stored as 24 bytes");

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // Empty.
    MinMaxAABB()
        : m_Min(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()),
          m_Max(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity())
    {
    }
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Encapsulate(const Vector3f& point)
    {
        m_Min = Min(m_Min, point);
        m_Max = Max(m_Max, point);
    }
    // Corners in order around each face, bottom face (min z) first.
    void GetVertices(Vector3f out[8]) const;
    AABB ToAABB() const { return AABB((m_Max + m_Min) * 0.5f, (m_Max - m_Min) * 0.5f); }
};
static_assert(sizeof(MinMaxAABB) == 24, "MinMaxAABB is stored as 24 bytes");

// The point of the box closest to `point`, and its squared distance; a point
// inside (or on) the box is returned unchanged with distance 0.
void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance);
// Boundaries may coincide.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);

// The box placed by a position and rotation.
void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The box expressed in the frame given by position and rotation.
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// By an affine matrix, with the absolute-matrix extent (no corner loop).
void TransformAABBByMatrix(const AABB& box, const Matrix4x4f& m, AABB& out);
// By an affine matrix, through the eight corners (same box as above).
void TransformAABBByMatrixCorners(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformMinMaxAABB(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out);
