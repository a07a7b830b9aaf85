/*
 * Keeps a body's transform, sweep and mass data consistent while callers add fixtures, change
 * type, push or teleport it. The sweep tracks the centre of mass and the transform tracks the body
 * origin, so code that changes one derives the other through the local centre. Fixture, type and
 * rotation changes lead to ResetMassData, which may call back into the body through its owner.
 * Proxies and contacts belong to the world's contact manager and are updated from here.
 */
#include "Runtime/Physics2D/World/Body.h"

#include <new>

#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/Joint.h"
#include "Runtime/Physics2D/World/World.h"

b2Body::b2Body(const b2BodyDef* def, b2World* world)
{
    m_flags = 0;
    if (def->bullet)
        m_flags |= e_bulletFlag;
    if (def->fixedRotation)
        m_flags |= e_fixedRotationFlag;
    if (def->allowSleep)
        m_flags |= e_autoSleepFlag;
    if (def->awake)
        m_flags |= e_awakeFlag;
    if (def->active)
        m_flags |= e_activeFlag;

    m_world = world;
    m_xf.p = def->position;
    m_xf.q.Set(def->angle);

    // With a zero local centre, centre of mass and origin coincide until ResetMassData places the
    // real one. Start and current sweep values match, so a new body has no motion to sweep.
    m_sweep.localCenter.SetZero();
    m_sweep.c0 = m_xf.p;
    m_sweep.c = m_xf.p;
    m_sweep.a0 = def->angle;
    m_sweep.a = def->angle;
    m_sweep.alpha0 = 0.0f;

    m_islandIndex = 0;
    m_prev = nullptr;
    m_next = nullptr;
    m_contactList = nullptr;
    m_jointList = nullptr;
    m_fixtureList = nullptr;
    m_fixtureCount = 0;

    m_linearVelocity = def->linearVelocity;
    m_angularVelocity = def->angularVelocity;
    m_linearDamping = def->linearDamping;
    m_angularDamping = def->angularDamping;
    m_gravityScale = def->gravityScale;
    m_force.SetZero();
    m_torque = 0.0f;
    m_sleepTime = 0.0f;

    m_type = def->type;
    // The mass is 1 or 0 here, so it also serves as its own inverse. A zero inverse mass makes
    // static and kinematic bodies immovable to impulses.
    m_mass = m_type == b2_dynamicBody ? 1.0f : 0.0f;
    m_invMass = m_mass;
    m_I = 0.0f;
    m_invI = 0.0f;
    m_userData = def->userData;
    m_owner = def->owner;
}

b2Fixture* b2Body::CreateFixture(const b2FixtureDef* def)
{
    if (m_world->IsLocked())
        return nullptr;

    b2BlockAllocator* allocator = &m_world->m_blockAllocator;
    void* memory = allocator->Allocate(sizeof(b2Fixture));
    b2Fixture* fixture = new (memory) b2Fixture;
    fixture->Create(allocator, this, def);
    // An inactive body's fixture gets no proxies, so the broad phase cannot pair it.
    // DestroyFixture tests the same flag before removing them.
    if (m_flags & e_activeFlag)
        fixture->CreateProxies(&m_world->m_contactManager.m_broadPhase, m_xf);

    fixture->m_next = m_fixtureList;
    m_fixtureList = fixture;
    ++m_fixtureCount;

    // A fixture without density cannot change the mass data, so the owner is not called back for
    // it.
    if (fixture->m_density > 0.0f)
        ResetMassData();

    // Its contacts come at the start of the next step.
    m_world->m_flags |= b2World::e_newFixture;
    return fixture;
}

void b2Body::DestroyFixture(b2Fixture* fixture)
{
    if (fixture == nullptr || m_world->IsLocked())
        return;
    b2Assert(fixture->m_body == this);

    // Walking the address of the link rather than the fixture lets the head and later entries be
    // unlinked by the same assignment.
    b2Fixture** node = &m_fixtureList;
    while (*node != nullptr && *node != fixture)
        node = &(*node)->m_next;
    b2Assert(*node == fixture);
    if (*node != fixture)
        return;
    *node = fixture->m_next;

    // Its contacts go first (touching ones tell the listener).
    b2ContactEdge* edge = m_contactList;
    while (edge)
    {
        b2Contact* contact = edge->contact;
        // Step on before destroying: the contact's edge must not be read once the contact is gone.
        edge = edge->next;
        if (contact->GetFixtureA() == fixture || contact->GetFixtureB() == fixture)
            m_world->m_contactManager.Destroy(contact);
    }

    b2BlockAllocator* allocator = &m_world->m_blockAllocator;
    if (m_flags & e_activeFlag)
        fixture->DestroyProxies(&m_world->m_contactManager.m_broadPhase);
    fixture->Destroy(allocator);
    fixture->~b2Fixture();
    // The size must match the one given to Allocate, because the allocator picks the free list
    // from it.
    allocator->Free(fixture, sizeof(b2Fixture));
    --m_fixtureCount;

    // Runs after the unlinking, so the sums no longer include the removed fixture.
    ResetMassData();
}

void b2Body::ResetMassData()
{
    m_mass = 0.0f;
    m_invMass = 0.0f;
    m_I = 0.0f;
    m_invI = 0.0f;
    m_sweep.localCenter.SetZero();

    if (m_type != b2_dynamicBody)
    {
        // The local centre was just zeroed, so the sweep centre has to return to the origin. Start
        // equals end, leaving no motion to sweep.
        m_sweep.c0 = m_xf.p;
        m_sweep.c = m_xf.p;
        m_sweep.a0 = m_sweep.a;
        return;
    }

    // The fixtures place the centre of mass and share out the inertia;
    // triggers take no part.
    float fixtureMass = 0.0f;
    float fixtureInertia = 0.0f;
    b2Vec2 localCenter(0.0f, 0.0f);
    for (b2Fixture* fixture = m_fixtureList; fixture; fixture = fixture->m_next)
    {
        if (fixture->m_density == 0.0f || fixture->m_isSensor)
            continue;
        b2MassData massData;
        fixture->m_shape->ComputeMass(&massData, fixture->m_density);
        fixtureMass += massData.mass;
        // Sums mass-weighted centres, divided by the total below: mass 1 at (0,0) and mass 3 at
        // (4,0) sum to (12,0), giving a centre of (3,0).
        localCenter += massData.mass * massData.center;
        fixtureInertia += massData.I;
    }
    // If no fixture contributed mass, the centre stays at the body origin and the total becomes 1,
    // which keeps the later divisions valid.
    if (fixtureMass > 0.0f)
        localCenter *= 1.0f / fixtureMass;
    else
        fixtureMass = 1.0f;

    // The mass is the owner's.
    const float mass = m_owner ? m_owner->GetBodyMass() : fixtureMass;
    m_mass = mass;
    m_invMass = 1.0f / mass;
    if (m_flags & e_fixedRotationFlag)
    {
        m_I = 0.0f;
        m_invI = 0.0f;
    }
    else
    {
        // Fixture inertias are about the body origin. The parallel-axis term moves the sum to the
        // centre of mass, and the ratio scales it to the real mass. With fixture mass 2 centred at
        // (1,0), summed inertia 2.5 and owner mass 4, the result is (2.5 - 2) * 2 = 1.
        if (fixtureInertia > 0.0f)
            m_I = (fixtureInertia - fixtureMass * b2Dot(localCenter, localCenter)) * (mass / fixtureMass);
        else
            m_I = 1.0f;
        m_invI = 1.0f / m_I;
    }

    // Move the centre of mass; a spinning body keeps the velocity of its
    // points.
    const b2Vec2 oldCenter = m_sweep.c;
    m_sweep.localCenter = localCenter;
    m_sweep.c0 = m_sweep.c = b2Mul(m_xf, m_sweep.localCenter);
    m_linearVelocity += b2Cross(m_angularVelocity, m_sweep.c - oldCenter);

    // Comes last so that the owner sees finished mass data. The owner may call SetFixedRotation,
    // which runs this method again.
    if (m_owner)
        m_owner->UpdateConstraints(false);
}

void b2Body::SetType(b2BodyType type)
{
    if (m_world->IsLocked() || m_type == type)
        return;
    m_type = type;
    // Must follow the type change, since it branches on the new type: leaving dynamic clears the
    // mass, becoming dynamic computes it.
    ResetMassData();

    if (m_type == b2_staticBody)
    {
        m_linearVelocity.SetZero();
        m_angularVelocity = 0.0f;
        m_sweep.a0 = m_sweep.a;
        m_sweep.c0 = m_sweep.c;
        SynchronizeFixtures();
    }
    Wake();
    m_force.SetZero();
    m_torque = 0.0f;

    // The contacts go; the broad phase finds the pairs again.
    DestroyContacts();
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* fixture = m_fixtureList; fixture; fixture = fixture->m_next)
        for (int i = 0; i < fixture->m_proxyCount; ++i)
            broadPhase->TouchProxy(fixture->m_proxies[i].proxyId);
}

void b2Body::DestroyContacts()
{
    b2ContactEdge* edge = m_contactList;
    while (edge)
    {
        // Read the link first, because destroying the contact invalidates its edge.
        b2ContactEdge* next = edge->next;
        m_world->m_contactManager.Destroy(edge->contact);
        edge = next;
    }
    m_contactList = nullptr;
}

void b2Body::SetTransform(const b2Vec2& position, float angle)
{
    if (m_world->IsLocked())
        return;
    m_xf.q.Set(angle);
    m_xf.p = position;
    // The position is that of the body origin; the sweep needs the centre of mass, so it is
    // derived from the new transform. Setting the start values too makes this a jump rather than a
    // motion that continuous collision would sweep.
    m_sweep.c = b2Mul(m_xf, m_sweep.localCenter);
    m_sweep.a = angle;
    m_sweep.c0 = m_sweep.c;
    m_sweep.a0 = angle;

    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* fixture = m_fixtureList; fixture; fixture = fixture->m_next)
        fixture->Synchronize(broadPhase, m_xf, m_xf);
}

void b2Body::SetFixedRotation(bool fixed)
{
    const bool current = (m_flags & e_fixedRotationFlag) != 0;
    // This early return also ends the recursion through ResetMassData and UpdateConstraints: an
    // owner asking for the same setting again stops here.
    if (current == fixed)
        return;
    if (fixed)
        m_flags |= e_fixedRotationFlag;
    else
        m_flags &= ~e_fixedRotationFlag;
    // Cleared before the mass update, so a shifted centre of mass adds no linear velocity from the
    // old spin.
    m_angularVelocity = 0.0f;
    ResetMassData();
}

void b2Body::SetAwake(bool awake)
{
    if (awake)
        Wake();
    else
        Sleep();
}

void b2Body::Sleep()
{
    // Velocities and gathered forces are dropped, so a body woken later starts at rest.
    m_flags &= ~e_awakeFlag;
    m_sleepTime = 0.0f;
    m_linearVelocity.SetZero();
    m_angularVelocity = 0.0f;
    m_force.SetZero();
    m_torque = 0.0f;
}

void b2Body::SetBullet(bool bullet)
{
    if (bullet)
        m_flags |= e_bulletFlag;
    else
        m_flags &= ~e_bulletFlag;
}

void b2Body::SetSleepingAllowed(bool allowed)
{
    if (allowed)
    {
        m_flags |= e_autoSleepFlag;
    }
    else
    {
        m_flags &= ~e_autoSleepFlag;
        // A body already asleep would otherwise stay asleep although it may no longer sleep.
        Wake();
    }
}

void b2Body::SetLinearVelocity(const b2Vec2& v)
{
    if (m_type == b2_staticBody)
        return;
    // A zero velocity is stored without waking the body, so stopping a sleeping body leaves it
    // asleep.
    if (b2Dot(v, v) > 0.0f)
        Wake();
    m_linearVelocity = v;
}

void b2Body::SetAngularVelocity(float w)
{
    if (m_type == b2_staticBody)
        return;
    if (w * w > 0.0f)
        Wake();
    m_angularVelocity = w;
}

void b2Body::ApplyForceToCenter(const b2Vec2& force)
{
    if (m_type != b2_dynamicBody)
        return;
    Wake();
    m_force += force;
}

void b2Body::ApplyForce(const b2Vec2& force, const b2Vec2& point)
{
    if (m_type != b2_dynamicBody)
        return;
    Wake();
    m_force += force;
    // The lever arm runs from the centre of mass, not the body origin: a force of (0,10) applied 2
    // units to its right adds a torque of 20.
    m_torque += b2Cross(point - m_sweep.c, force);
}

void b2Body::ApplyTorque(float torque)
{
    if (m_type != b2_dynamicBody)
        return;
    Wake();
    m_torque += torque;
}

bool b2Body::ShouldCollide(const b2Body* other) const
{
    if (m_type == b2_staticBody && other->m_type == b2_staticBody)
        return false;
    for (const b2JointEdge* edge = m_jointList; edge; edge = edge->next)
    {
        // One joint that forbids collision is enough, even if another joint between the same
        // bodies allows it.
        if (edge->other == other && !edge->joint->GetCollideConnected())
            return false;
    }
    return true;
}

void b2Body::SynchronizeFixtures()
{
    b2Transform xf1;
    xf1.q.Set(m_sweep.a0);
    // Rebuilds the origin at the start of the step by taking the rotated local centre off the
    // start centre. The rotation has to be set first. Passing both transforms lets the proxies
    // cover the motion between them.
    xf1.p = m_sweep.c0 - b2Mul(xf1.q, m_sweep.localCenter);
    b2BroadPhase* broadPhase = &m_world->m_contactManager.m_broadPhase;
    for (b2Fixture* fixture = m_fixtureList; fixture; fixture = fixture->m_next)
        fixture->Synchronize(broadPhase, xf1, m_xf);
}

void b2Body::SynchronizeTransform()
{
    m_xf.q.Set(m_sweep.a);
    // Inverse of the centre computation in SetTransform. With local centre (1,0), a quarter turn
    // and centre (5,5), the rotated offset is (0,1) and the origin (5,4).
    m_xf.p = m_sweep.c - b2Mul(m_xf.q, m_sweep.localCenter);
}

void b2Body::Advance(float alpha)
{
    m_sweep.Advance(alpha);
    // The current pose is pulled back to the advanced start, which discards the rest of the step's
    // motion. The proxies are not updated here.
    m_sweep.c = m_sweep.c0;
    m_sweep.a = m_sweep.a0;
    SynchronizeTransform();
}
