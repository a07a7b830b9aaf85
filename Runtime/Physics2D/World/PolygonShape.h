#pragma once
// A solid convex polygon of up to 8 vertices, counter-clockwise, with the
// skin radius; normal i is the unit outward normal of the edge from vertex i
// to vertex i + 1.

#include "Runtime/Physics2D/World/Shape.h"

class b2PolygonShape : public b2Shape
{
public:
    b2PolygonShape();

    // The convex hull of the first 8 points (points closer than the welding
    // distance to one already kept are dropped). Fewer than 3 points, or a
    // hull of fewer than 3 (all points collinear), give the 2 x 2 box
    // centred at the origin.
    void Set(const b2Vec2* points, int count);

    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    int GetChildCount() const override { return 1; }
    // Points on an edge count as inside.
    bool TestPoint(const b2Transform& xf, const b2Vec2& p) const override;
    // A ray starting inside misses; the skin is ignored.
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                 int childIndex) const override;
    void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int childIndex) const override;
    void ComputeMass(b2MassData* massData, float density) const override;

    b2Vec2 m_centroid;
    b2Vec2 m_vertices[b2MaxPolygonVertices];
    b2Vec2 m_normals[b2MaxPolygonVertices];
    int m_count;

private:
    void SetAsFallbackBox();
};
