/*
 * Stores a polyline and presents its segments as separate edges. Collision code gets a segment
 * through GetChildEdge, complete with neighbours, while ray casts and boxes use just the segment's
 * two end points. The ghost vertices at the chain's ends are set after CreateChain, which clears
 * them.
 */
#include "Runtime/Physics2D/World/ChainShape.h"

#include <cstring>
#include <new>

#include "Runtime/Physics2D/World/BlockAllocator.h"
#include "Runtime/Physics2D/World/EdgeShape.h"

b2ChainShape::b2ChainShape()
{
    m_type = e_chain;
    m_radius = b2PolygonRadius;
    m_vertices = nullptr;
    m_count = 0;
    m_prevVertex.SetZero();
    m_nextVertex.SetZero();
    m_hasPrevVertex = false;
    m_hasNextVertex = false;
}

b2ChainShape::~b2ChainShape()
{
    b2Free(m_vertices);
    m_vertices = nullptr;
    m_count = 0;
}

void b2ChainShape::CreateChain(const b2Vec2* vertices, int count)
{
    // The chain must be empty: a second call would lose the first array without freeing it.
    b2Assert(m_vertices == nullptr && m_count == 0);
    b2Assert(count >= 2);
    m_count = count;
    m_vertices = static_cast<b2Vec2*>(b2Alloc(count * sizeof(b2Vec2)));
    std::memcpy(m_vertices, vertices, count * sizeof(b2Vec2));
    m_hasPrevVertex = false;
    m_hasNextVertex = false;
    m_prevVertex.SetZero();
    m_nextVertex.SetZero();
}

b2Shape* b2ChainShape::Clone(b2BlockAllocator* allocator) const
{
    void* memory = allocator->Allocate(sizeof(b2ChainShape));
    b2ChainShape* clone = new (memory) b2ChainShape;
    clone->CreateChain(m_vertices, m_count);
    // Ghost data has to be copied after CreateChain, which resets it. The clone owns its own
    // vertex array, so either chain can be destroyed first.
    clone->m_prevVertex = m_prevVertex;
    clone->m_nextVertex = m_nextVertex;
    clone->m_hasPrevVertex = m_hasPrevVertex;
    clone->m_hasNextVertex = m_hasNextVertex;
    return clone;
}

void b2ChainShape::GetChildEdge(b2EdgeShape* edge, int index) const
{
    b2Assert(0 <= index && index < m_count - 1);
    edge->m_type = e_edge;
    edge->m_radius = m_radius;
    edge->m_vertex1 = m_vertices[index];
    edge->m_vertex2 = m_vertices[index + 1];

    // Interior neighbours come from the chain itself, the outer ones from its ghosts. With 4
    // vertices, segment 0 takes the previous ghost and vertex 2; segment 2 takes vertex 1 and the
    // next ghost. A chain of 2 vertices uses both ghosts for its single segment.
    if (index > 0)
    {
        edge->m_vertex0 = m_vertices[index - 1];
        edge->m_hasVertex0 = true;
    }
    else
    {
        edge->m_vertex0 = m_prevVertex;
        edge->m_hasVertex0 = m_hasPrevVertex;
    }

    if (index < m_count - 2)
    {
        edge->m_vertex3 = m_vertices[index + 2];
        edge->m_hasVertex3 = true;
    }
    else
    {
        edge->m_vertex3 = m_nextVertex;
        edge->m_hasVertex3 = m_hasNextVertex;
    }
}

bool b2ChainShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                           int childIndex) const
{
    b2Assert(0 <= childIndex && childIndex < m_count);
    // A temporary edge on the stack does the work, as its own child 0. Its ghost vertices are not
    // filled in here.
    b2EdgeShape edge;
    edge.m_radius = b2PolygonRadius;
    edge.m_vertex1 = m_vertices[childIndex];
    edge.m_vertex2 = m_vertices[NextIndex(childIndex)];
    return edge.RayCast(output, input, xf, 0);
}

void b2ChainShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int childIndex) const
{
    b2Assert(0 <= childIndex && childIndex < m_count);
    const b2Vec2 v1 = b2Mul(xf, m_vertices[childIndex]);
    const b2Vec2 v2 = b2Mul(xf, m_vertices[NextIndex(childIndex)]);
    // Taken per axis after the transform, since rotation can swap which end point is lower.
    aabb->lowerBound = b2Min(v1, v2);
    aabb->upperBound = b2Max(v1, v2);
}

void b2ChainShape::ComputeMass(b2MassData* massData, float density) const
{
    // In b2Body::ResetMassData this adds nothing, so a dynamic body with chains alone falls back
    // to a fixture mass of 1 and, if rotation is free, an inertia of 1.
    massData->mass = 0.0f;
    massData->center.SetZero();
    massData->I = 0.0f;
}
