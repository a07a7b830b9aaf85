#pragma once
// A solid circle around m_p; its radius (m_radius) is set by the creator.

#include "Runtime/Physics2D/World/Shape.h"

class b2CircleShape : public b2Shape
{
public:
    b2CircleShape();

    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    int GetChildCount() const override { return 1; }
    bool TestPoint(const b2Transform& xf, const b2Vec2& p) const override;
    // A ray starting inside the circle misses.
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                 int childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int childIndex) const override;
    void ComputeMass(b2MassData* massData, float density) const override;

    b2Vec2 m_p; // centre in the shape's frame
};
