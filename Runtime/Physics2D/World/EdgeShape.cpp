/*
 * Implements a two-vertex segment for collision: Set places it, Clone copies it into allocator
 * memory, and the remaining methods answer ray, bounds and mass queries. Ray casts test the bare
 * segment in its local frame, while bounding boxes are grown by the skin radius.
 */
#include "Runtime/Physics2D/World/EdgeShape.h"

#include <new>

#include "Runtime/Physics2D/World/BlockAllocator.h"

b2EdgeShape::b2EdgeShape()
{
    m_type = e_edge;
    m_radius = b2PolygonRadius;
    m_vertex0.SetZero();
    m_vertex1.SetZero();
    m_vertex2.SetZero();
    m_vertex3.SetZero();
    m_hasVertex0 = false;
    m_hasVertex3 = false;
}

// Drops both ghost flags, so neighbours have to be assigned after this call.
void b2EdgeShape::Set(const b2Vec2& v1, const b2Vec2& v2)
{
    m_vertex1 = v1;
    m_vertex2 = v2;
    m_hasVertex0 = false;
    m_hasVertex3 = false;
}

b2Shape* b2EdgeShape::Clone(b2BlockAllocator* allocator) const
{
    void* memory = allocator->Allocate(sizeof(b2EdgeShape));
    return new (memory) b2EdgeShape(*this);
}

bool b2EdgeShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                          int childIndex) const
{
    const b2Vec2 p1 = b2MulT(xf.q, input.p1 - xf.p);
    const b2Vec2 p2 = b2MulT(xf.q, input.p2 - xf.p);
    const b2Vec2 d = p2 - p1;

    const b2Vec2 e = m_vertex2 - m_vertex1;
    b2Vec2 normal(e.y, -e.x);
    normal.Normalize();

    // Solves dot(normal, p1 + t * d - m_vertex1) = 0 for t. For vertices (0,0) and (2,0) the
    // normal is (0,-1); a ray from (1,1) to (1,-1) gives 1 / 2, so t = 0.5.
    const float numerator = b2Dot(normal, m_vertex1 - p1);
    const float denominator = b2Dot(normal, d);
    // A ray parallel to the segment is a miss, even when it runs along it.
    if (denominator == 0.0f)
        return false;

    const float t = numerator / denominator;
    if (t < 0.0f || input.maxFraction < t)
        return false;

    const b2Vec2 q = p1 + t * d;
    const b2Vec2 r = m_vertex2 - m_vertex1;
    const float rr = b2Dot(r, r);
    if (rr == 0.0f)
        return false;
    // Position of the hit along the segment, 0 at m_vertex1 and 1 at m_vertex2; both ends count as
    // hits.
    const float s = b2Dot(q - m_vertex1, r) / rr;
    if (s < 0.0f || 1.0f < s)
        return false;

    output->fraction = t;
    output->normal = numerator > 0.0f ? -b2Mul(xf.q, normal) : b2Mul(xf.q, normal);
    return true;
}

void b2EdgeShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int childIndex) const
{
    const b2Vec2 v1 = b2Mul(xf, m_vertex1);
    const b2Vec2 v2 = b2Mul(xf, m_vertex2);
    const b2Vec2 r(m_radius, m_radius);
    aabb->lowerBound = b2Min(v1, v2) - r;
    aabb->upperBound = b2Max(v1, v2) + r;
}

void b2EdgeShape::ComputeMass(b2MassData* massData, float density) const
{
    massData->mass = 0.0f;
    massData->center = 0.5f * (m_vertex1 + m_vertex2);
    massData->I = 0.0f;
}
