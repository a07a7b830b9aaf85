#pragma once
// The collision geometry of the 2D world library. A shape answers what the
// rest of the library asks of it: how many children it has (a chain has one
// per segment), whether a point is inside, where a ray hits a child, a
// child's box, and its mass for a density.
//
// Colliders build shapes on their own storage; a fixture keeps a clone in
// its world's block allocator. Only a chain owns heap memory (its vertices).

#include "Runtime/Physics2D/World/Collision.h"

class b2BlockAllocator;

struct b2MassData
{
    float mass;
    b2Vec2 center; // centre of mass in the shape's frame
    float I;       // rotational inertia about the shape's origin
};

class b2Shape
{
public:
    enum Type
    {
        e_circle = 0,
        e_edge = 1,
        e_polygon = 2,
        e_chain = 3,
        e_typeCount = 4
    };

    virtual ~b2Shape() = default;

    // A copy in a block of the allocator (destroy it, then free
    // sizeof(concrete shape) bytes back to that allocator).
    virtual b2Shape* Clone(b2BlockAllocator* allocator) const = 0;
    virtual int GetChildCount() const = 0;
    // Whether the world point is inside (only solid shapes have an inside).
    virtual bool TestPoint(const b2Transform& xf, const b2Vec2& p) const = 0;
    virtual bool RayCast(b2RayCastOutput* output, const b2RayCastInput& input, const b2Transform& xf,
                         int childIndex) const = 0;
    virtual void ComputeAABB(b2AABB* aabb, const b2Transform& xf, int childIndex) const = 0;
    virtual void ComputeMass(b2MassData* massData, float density) const = 0;

    Type GetType() const { return m_type; }

    Type m_type;
    float m_radius; // collision skin (a circle's own radius)
};
