/*
 * Makes, refreshes and frees contacts through a table indexed by the two shape types. Create looks
 * up the pair and exchanges the fixtures if the table holds them the other way round, so each
 * manifold routine gets the shape types it takes. Update then runs that routine through the
 * virtual Evaluate at the bodies' current transforms, carries impulses over from the previous
 * manifold and tells the listener what changed. Destroy reads the same table by the fixtures'
 * types, so both fixtures must still exist when their contact goes.
 */
#include "Runtime/Physics2D/World/Contact.h"

#include <new>

#include "Runtime/Physics2D/World/BlockAllocator.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/ChainShape.h"
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/WorldCallbacks.h"

namespace
{
// The seven kinds of contact: shape A's type, shape B's type and the
// manifold routine between them. A chain contact collides the chain's child
// edge A, with its neighbours as ghost vertices.
template <typename ShapeA, typename ShapeB, void (*Collide)(b2Manifold*, const ShapeA*, const b2Transform&,
                                                             const ShapeB*, const b2Transform&)>
class ShapeContact : public b2Contact
{
public:
    ShapeContact(b2Fixture* fixtureA, int indexA, b2Fixture* fixtureB, int indexB)
        : b2Contact(fixtureA, indexA, fixtureB, indexB)
    {
    }

    void Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) override
    {
        // These casts check nothing at run time; they hold because Create has put the fixtures in
        // the order of ShapeA and ShapeB.
        Collide(manifold, static_cast<const ShapeA*>(m_fixtureA->GetShape()), xfA,
                static_cast<const ShapeB*>(m_fixtureB->GetShape()), xfB);
    }
};

template <typename ShapeB, void (*Collide)(b2Manifold*, const b2EdgeShape*, const b2Transform&, const ShapeB*,
                                           const b2Transform&)>
class ChainContact : public b2Contact
{
public:
    ChainContact(b2Fixture* fixtureA, int indexA, b2Fixture* fixtureB, int indexB)
        : b2Contact(fixtureA, indexA, fixtureB, indexB)
    {
    }

    void Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) override
    {
        // The edge is rebuilt on the stack at each call, so the contact keeps no copy of the
        // chain's vertices. m_indexA picks the child, and each child that meets shape B has a
        // contact of its own.
        b2EdgeShape edge;
        static_cast<const b2ChainShape*>(m_fixtureA->GetShape())->GetChildEdge(&edge, m_indexA);
        Collide(manifold, &edge, xfA, static_cast<const ShapeB*>(m_fixtureB->GetShape()), xfB);
    }
};
} // namespace

// The seven classes the registry makes.
class b2CircleContact : public ShapeContact<b2CircleShape, b2CircleShape, b2CollideCircles>
{
    using ShapeContact::ShapeContact;
};
class b2PolygonAndCircleContact : public ShapeContact<b2PolygonShape, b2CircleShape, b2CollidePolygonAndCircle>
{
    using ShapeContact::ShapeContact;
};
class b2PolygonContact : public ShapeContact<b2PolygonShape, b2PolygonShape, b2CollidePolygons>
{
    using ShapeContact::ShapeContact;
};
class b2EdgeAndCircleContact : public ShapeContact<b2EdgeShape, b2CircleShape, b2CollideEdgeAndCircle>
{
    using ShapeContact::ShapeContact;
};
class b2EdgeAndPolygonContact : public ShapeContact<b2EdgeShape, b2PolygonShape, b2CollideEdgeAndPolygon>
{
    using ShapeContact::ShapeContact;
};
class b2ChainAndCircleContact : public ChainContact<b2CircleShape, b2CollideEdgeAndCircle>
{
    using ChainContact::ChainContact;
};
class b2ChainAndPolygonContact : public ChainContact<b2PolygonShape, b2CollideEdgeAndPolygon>
{
    using ChainContact::ChainContact;
};

namespace
{
using CreateFunction = b2Contact* (*)(b2Fixture*, int, b2Fixture*, int, b2BlockAllocator*);
using DestroyFunction = void (*)(b2Contact*, b2BlockAllocator*);

struct Registration
{
    CreateFunction create;
    DestroyFunction destroy;
    // False in the mirrored slot, where Create must exchange the fixtures.
    bool primary;
};

template <typename T>
b2Contact* CreateContact(b2Fixture* fixtureA, int indexA, b2Fixture* fixtureB, int indexB,
                         b2BlockAllocator* allocator)
{
    void* memory = allocator->Allocate(sizeof(T));
    return new (memory) T(fixtureA, indexA, fixtureB, indexB);
}

template <typename T>
void DestroyContact(b2Contact* contact, b2BlockAllocator* allocator)
{
    contact->~b2Contact();
    // The size has to equal the one CreateContact<T> asked for, which is why the table stores both
    // functions for the same T.
    allocator->Free(contact, sizeof(T));
}

Registration s_registers[b2Shape::e_typeCount][b2Shape::e_typeCount];
bool s_registersFilled = false;

template <typename T>
void Register(b2Shape::Type typeA, b2Shape::Type typeB)
{
    s_registers[typeA][typeB] = {CreateContact<T>, DestroyContact<T>, true};
    // For equal types the mirrored slot is the same slot, and writing it again would turn primary
    // to false.
    if (typeA != typeB)
        s_registers[typeB][typeA] = {CreateContact<T>, DestroyContact<T>, false};
}

// Edges and chains are registered only against circles and polygons. Pairs among themselves keep
// the null create pointer that static storage starts with, and Create answers null for them.
void FillRegisters()
{
    Register<b2CircleContact>(b2Shape::e_circle, b2Shape::e_circle);
    Register<b2PolygonAndCircleContact>(b2Shape::e_polygon, b2Shape::e_circle);
    Register<b2PolygonContact>(b2Shape::e_polygon, b2Shape::e_polygon);
    Register<b2EdgeAndCircleContact>(b2Shape::e_edge, b2Shape::e_circle);
    Register<b2EdgeAndPolygonContact>(b2Shape::e_edge, b2Shape::e_polygon);
    Register<b2ChainAndCircleContact>(b2Shape::e_chain, b2Shape::e_circle);
    Register<b2ChainAndPolygonContact>(b2Shape::e_chain, b2Shape::e_polygon);
    s_registersFilled = true;
}
} // namespace

b2Contact* b2Contact::Create(b2Fixture* fixtureA, int indexA, b2Fixture* fixtureB, int indexB,
                             b2BlockAllocator* allocator)
{
    if (!s_registersFilled)
        FillRegisters();
    const Registration& entry = s_registers[fixtureA->GetType()][fixtureB->GetType()];
    if (entry.create == nullptr)
        return nullptr;
    if (entry.primary)
        return entry.create(fixtureA, indexA, fixtureB, indexB, allocator);
    // With a circle as A and a polygon as B, the slot [circle][polygon] is not primary, so the
    // polygon goes in as the contact's A. Callers must therefore read the fixtures back from the
    // contact.
    return entry.create(fixtureB, indexB, fixtureA, indexA, allocator);
}

void b2Contact::Destroy(b2Contact* contact, b2BlockAllocator* allocator)
{
    // Removing a contact with points may take away a body's support, so both bodies are woken to
    // react. This only ends the object and returns its memory; it must already be out of the
    // world's and the bodies' lists.
    b2Fixture* fixtureA = contact->m_fixtureA;
    b2Fixture* fixtureB = contact->m_fixtureB;
    if (contact->m_manifold.pointCount > 0 && !fixtureA->IsSensor() && !fixtureB->IsSensor())
    {
        fixtureA->GetBody()->Wake();
        fixtureB->GetBody()->Wake();
    }
    s_registers[fixtureA->GetType()][fixtureB->GetType()].destroy(contact, allocator);
}

b2Contact::b2Contact(b2Fixture* fixtureA, int indexA, b2Fixture* fixtureB, int indexB)
    : m_flags(e_enabledFlag), m_prev(nullptr), m_next(nullptr), m_nodeA{}, m_nodeB{}, m_fixtureA(fixtureA),
      m_fixtureB(fixtureB), m_indexA(indexA), m_indexB(indexB), m_manifold{}, m_toiCount(0), m_toi(0.0f),
      m_friction(b2MixFriction(fixtureA->GetFriction(), fixtureB->GetFriction())),
      m_restitution(b2MixRestitution(fixtureA->GetRestitution(), fixtureB->GetRestitution())), m_tangentSpeed(0.0f)
{
    m_manifold.pointCount = 0;
}

void b2Contact::SetEnabled(bool enabled)
{
    if (enabled)
        m_flags |= e_enabledFlag;
    else
        m_flags &= ~e_enabledFlag;
}

// Changes only the keep flag. The contact stops colliding after SetEnabled(false) as well; this
// flag makes that last beyond the next Update.
void b2Contact::SetKeepDisabled(bool keep)
{
    if (keep)
        m_flags |= e_keepDisabledFlag;
    else
        m_flags &= ~e_keepDisabledFlag;
}

void b2Contact::GetWorldManifold(b2WorldManifold* worldManifold) const
{
    const b2Body* bodyA = m_fixtureA->GetBody();
    const b2Body* bodyB = m_fixtureB->GetBody();
    worldManifold->Initialize(&m_manifold, bodyA->GetTransform(), m_fixtureA->GetShape()->m_radius,
                              bodyB->GetTransform(), m_fixtureB->GetShape()->m_radius);
}

void b2Contact::Update(b2ContactListener* listener)
{
    // Copied before Evaluate overwrites m_manifold; impulse matching and PreSolve both need the
    // old points.
    const b2Manifold oldManifold = m_manifold;
    const bool wasTouching = (m_flags & e_touchingFlag) != 0;

    if ((m_flags & e_keepDisabledFlag) == 0)
        m_flags |= e_enabledFlag;

    const bool sensor = m_fixtureA->IsSensor() || m_fixtureB->IsSensor();
    b2Body* bodyA = m_fixtureA->GetBody();
    b2Body* bodyB = m_fixtureB->GetBody();
    const b2Transform& xfA = bodyA->GetTransform();
    const b2Transform& xfB = bodyB->GetTransform();

    bool touching;
    if (sensor)
    {
        touching = b2TestOverlap(m_fixtureA->GetShape(), m_indexA, m_fixtureB->GetShape(), m_indexB, xfA, xfB);
        // A sensor contact carries no points, so it has nothing to solve and Destroy wakes nobody
        // for it.
        m_manifold.pointCount = 0;
    }
    else
    {
        Evaluate(&m_manifold, xfA, xfB);
        touching = m_manifold.pointCount > 0;

        // Carry the impulses of points that stayed (same features) over.
        for (int i = 0; i < m_manifold.pointCount; ++i)
        {
            b2ManifoldPoint* point = m_manifold.points + i;
            point->normalImpulse = 0.0f;
            point->tangentImpulse = 0.0f;
            for (int j = 0; j < oldManifold.pointCount; ++j)
            {
                const b2ManifoldPoint* oldPoint = oldManifold.points + j;
                // With old keys 5 and 9 holding impulses 2 and 3, and new keys 9 and 7, the first
                // new point takes 3 and the second starts from zero. Matching by index would hand
                // impulses to the wrong corner.
                if (oldPoint->id.key == point->id.key)
                {
                    point->normalImpulse = oldPoint->normalImpulse;
                    point->tangentImpulse = oldPoint->tangentImpulse;
                    break;
                }
            }
        }
        if (touching != wasTouching)
        {
            bodyA->Wake();
            bodyB->Wake();
        }
    }

    if (touching)
        m_flags |= e_touchingFlag;
    else
        m_flags &= ~e_touchingFlag;

    if (listener == nullptr)
        return;
    // The flag is already updated, so IsTouching is true inside BeginContact. On a first touch
    // PreSolve follows in the same call, and a SetEnabled(false) made there lasts until the next
    // Update.
    if (!wasTouching && touching)
        listener->BeginContact(this);
    if (wasTouching && !touching)
        listener->EndContact(this);
    if (!sensor && touching)
        listener->PreSolve(this, &oldManifold);
}
