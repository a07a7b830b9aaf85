#pragma once
// The interfaces through which the 2D world calls its user: the contact
// filter and listener (called during the step, when the world is locked, and
// for sensors right after it), and the callbacks of box queries and ray
// casts.

#include "Runtime/Physics2D/World/Math.h"

class b2Contact;
class b2Fixture;
struct b2Manifold;

// Decides whether two fixtures may get a contact. The default: the same
// non-zero group collides exactly when the group is positive; otherwise the
// category and mask bits must match both ways.
class b2ContactFilter
{
public:
    virtual ~b2ContactFilter() = default;
    virtual bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB);
};

// The impulses the solver applied at a contact's points.
struct b2ContactImpulse
{
    float normalImpulses[b2MaxManifoldPoints];
    float tangentImpulses[b2MaxManifoldPoints];
    int count;
};

// Told when contacts start and stop touching, before a touching contact is
// solved (it may disable the contact for this step) and after its island
// was solved. It must not change the world's structure. The default does
// nothing.
class b2ContactListener
{
public:
    virtual ~b2ContactListener() = default;
    virtual void BeginContact(b2Contact* contact) {}
    virtual void EndContact(b2Contact* contact) {}
    virtual void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {}
    virtual void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {}
};

class b2QueryCallback
{
public:
    virtual ~b2QueryCallback() = default;
    // False ends the query.
    virtual bool ReportFixture(b2Fixture* fixture) = 0;
};

class b2RayCastCallback
{
public:
    virtual ~b2RayCastCallback() = default;
    // 0 ends the cast, the fraction clips the ray there (so the closest hit
    // comes last), 1 goes on with the whole ray, a negative value ignores
    // this fixture.
    virtual float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) = 0;
};
