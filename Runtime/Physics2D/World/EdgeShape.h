#pragma once
// A line segment from m_vertex1 to m_vertex2 with the skin radius, and the
// optional neighbours before and after it (ghost vertices) that let shapes
// slide over a chain without catching on its inner corners. An edge has no
// inside and no mass.

#include "Runtime/Physics2D/World/Shape.h"

class b2EdgeShape : public b2Shape
{
public:
    b2EdgeShape();

    void Set(const b2Vec2& v1, const b2Vec2& v2);

    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    int GetChildCount() const override { return 1; }
    bool TestPoint(const b2Transform& xf, const b2Vec2& p) const override { return false; }
    // Both faces are hit; the normal faces the ray's start.
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                 int childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int childIndex) const override;
    void ComputeMass(b2MassData* massData, float density) const override;

    b2Vec2 m_vertex1, m_vertex2;
    b2Vec2 m_vertex0, m_vertex3; // ghost vertices
    bool m_hasVertex0, m_hasVertex3;
};
