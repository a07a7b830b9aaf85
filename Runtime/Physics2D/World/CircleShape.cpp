/*
 * Answers point, ray, box and mass queries for a circle whose centre may lie off the body origin.
 * World-space queries first transform that centre; the radius is unaffected by rotation.
 */
#include "Runtime/Physics2D/World/CircleShape.h"

#include <new>

#include "Runtime/Physics2D/World/BlockAllocator.h"

b2CircleShape::b2CircleShape()
{
    m_type = e_circle;
    m_radius = 0.0f;
    m_p.SetZero();
}

b2Shape* b2CircleShape::Clone(b2BlockAllocator* allocator) const
{
    void* memory = allocator->Allocate(sizeof(b2CircleShape));
    return new (memory) b2CircleShape(*this);
}

bool b2CircleShape::TestPoint(const b2Transform& xf, const b2Vec2& p) const
{
    const b2Vec2 center = b2Mul(xf, m_p);
    const b2Vec2 d = p - center;
    // Comparing squares avoids a square root; a point exactly on the rim counts as inside.
    return b2Dot(d, d) <= m_radius * m_radius;
}

bool b2CircleShape::RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                            int childIndex) const
{
    const b2Vec2 position = b2Mul(xf, m_p);
    const b2Vec2 s = input.p1 - position;
    const float b = b2Dot(s, s) - m_radius * m_radius;

    const b2Vec2 r = input.p2 - input.p1;
    const float c = b2Dot(s, r);
    const float rr = b2Dot(r, r);
    // Discriminant of the ray-circle quadratic: negative means the line misses. The epsilon test
    // rejects rays too short to divide by.
    const float sigma = c * c - rr * b;
    if (sigma < 0.0f || rr < b2_epsilon)
        return false;

    // Takes the nearer root, still scaled by rr so that the range test needs no division. Radius 1
    // at the origin with a ray from (-3,0) to (3,0) gives b = 8, c = -18, rr = 36, sigma = 36 and
    // a = 12, so the fraction is 1/3 and the normal (-1,0). A ray starting inside gives a negative
    // root and reports no hit.
    float a = -(c + std::sqrt(sigma));
    if (0.0f <= a && a <= input.maxFraction * rr)
    {
        a /= rr;
        output->fraction = a;
        output->normal = s + a * r;
        output->normal.Normalize();
        return true;
    }
    return false;
}

void b2CircleShape::ComputeAABB(b2AABB* aabb, const b2Transform& xf, int childIndex) const
{
    const b2Vec2 p = b2Mul(xf, m_p);
    aabb->lowerBound.Set(p.x - m_radius, p.y - m_radius);
    aabb->upperBound.Set(p.x + m_radius, p.y + m_radius);
}

void b2CircleShape::ComputeMass(b2MassData* massData, float density) const
{
    massData->mass = density * b2_pi * m_radius * m_radius;
    massData->center = m_p;
    // Inertia about the body origin: the disc's own term plus the parallel-axis term for its
    // offset. ResetMassData later subtracts the shift to the combined centre.
    massData->I = massData->mass * (0.5f * m_radius * m_radius + b2Dot(m_p, m_p));
}
