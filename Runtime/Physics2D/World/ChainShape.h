#pragma once
// An open polyline of line segments with the skin radius: one child per
// segment, each seen as an edge whose ghost vertices are its neighbours (or,
// at the ends, the chain's own previous and next ghost vertices). A chain has
// no inside and no mass. It owns its vertex array (C heap).

#include "Runtime/Physics2D/World/Shape.h"

class b2EdgeShape;

class b2ChainShape : public b2Shape
{
public:
    b2ChainShape();
    ~b2ChainShape() override;
    b2ChainShape(const b2ChainShape&) = delete;
    b2ChainShape& operator=(const b2ChainShape&) = delete;

    // Copies count (>= 2) points; clears both ghost vertices.
    void CreateChain(const b2Vec2* vertices, int count);

    // The segment i as an edge with its neighbours as ghost vertices.
    void GetChildEdge(b2EdgeShape* edge, int index) const;

    // A new chain with the current b2PolygonRadius and copies of the
    // vertices and ghost data.
    b2Shape* Clone(b2BlockAllocator* allocator) const override;
    int GetChildCount() const override { return m_count - 1; }
    bool TestPoint(const b2Transform& xf, const b2Vec2& p) const override { return false; }
    bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                 int childIndex) const override;
    // The box of the segment's two vertices, not grown by the skin.
    void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int childIndex) const override;
    void ComputeMass(b2MassData* massData, float density) const override;

    b2Vec2* m_vertices;
    int m_count;
    b2Vec2 m_prevVertex, m_nextVertex;
    bool m_hasPrevVertex, m_hasNextVertex;

private:
    // The index after i, wrapping to 0 at the end.
    int NextIndex(int i) const { return i + 1 < m_count ? i + 1 : 0; }
};
