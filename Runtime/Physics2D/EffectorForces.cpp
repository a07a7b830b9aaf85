/*
 * Applies forces and drag to world bodies, and reads the geometry that tells where and in which
 * direction a push can act. FixtureCentre and OwnNormal only read the world, while the other
 * helpers change the body passed in. Nothing is kept between calls, so a record's contact and
 * fixtures must still be alive.
 */
#include "Runtime/Physics2D/EffectorForces.h"

#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Collision.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Physics2D/World/Shape.h"

namespace effector_forces
{
void ApplyForceAt(b2Body& body, const b2Vec2& force, const b2Vec2& point)
{
    body.ApplyForce(force, point);
}

void ApplyForceAtCentre(b2Body& body, const b2Vec2& force)
{
    body.ApplyForceToCenter(force);
}

void ApplyDrag(b2Body& body, float k, float dt)
{
    if (k <= 0.0f || body.GetType() == b2_staticBody)
        return;
    // Dividing by 1 + k·dt keeps the factor between 0 and 1, so drag slows a body but cannot
    // reverse it: k = 5 and dt = 0.02 turn a speed of 11 into 10.
    body.SetLinearVelocity((1.0f / (1.0f + k * dt)) * body.GetLinearVelocity());
}

void ApplyAngularDrag(b2Body& body, float k, float dt)
{
    if (k <= 0.0f || body.GetType() == b2_staticBody || body.IsFixedRotation())
        return;
    body.SetAngularVelocity(body.GetAngularVelocity() * (1.0f / (1.0f + k * dt)));
}

b2Vec2 FixtureCentre(const b2Fixture& fixture, int childIndex)
{
    b2AABB box;
    fixture.GetShape()->ComputeAABB(&box, fixture.GetBody()->GetTransform(), childIndex);
    return box.GetCenter();
}

bool OwnNormal(const EffectorContact& record, b2Vec2& normal, b2Vec2& firstPoint)
{
    b2Contact& contact = *record.contact;
    const b2Manifold* manifold = contact.GetManifold();
    // Both outputs are left untouched on this exit.
    if (manifold->pointCount == 0)
        return false;
    const b2Fixture* fixtureA = contact.GetFixtureA();
    const b2Fixture* fixtureB = contact.GetFixtureB();
    b2WorldManifold world;
    world.Initialize(manifold, fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                     fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    // Box2D's world normal points from fixture A to fixture B, so it is flipped when the own
    // fixture is B.
    normal = record.ownIsA ? world.normal : -world.normal;
    firstPoint = world.points[0];
    return true;
}
} // namespace effector_forces
