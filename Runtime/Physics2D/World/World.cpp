/*
 * Keeps the bodies and joints in linked lists and advances them in time. Step locks the world,
 * updates contacts, lets Solve move the awake islands by the whole step and then lets SolveTOI
 * redo the part of the step after a bullet's impact. Both solvers collect their work with island
 * flags on bodies and contacts, so each clears those flags before it starts. While the lock is
 * set, creating or destroying bodies and joints is refused, because the lists are being walked.
 * Queries and ray casts go through the contact manager's broad phase and translate its proxies
 * back into fixtures.
 */
#include "Runtime/Physics2D/World/World.h"

#include <new>

#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Physics2D/World/Island.h"
#include "Runtime/Physics2D/World/TimeOfImpact.h"

b2World::b2World(const b2Vec2& gravity)
    : m_flags(e_clearForces), m_contactManager(&m_blockAllocator), m_bodyList(nullptr), m_bodyCount(0),
      m_jointList(nullptr), m_jointCount(0), m_gravity(gravity), m_inv_dt0(0.0f)
{
}

b2World::~b2World()
{
    // The block allocator frees bodies, fixtures and contacts at once; only
    // what a shape holds on the heap (a chain's vertices) is freed here.
    for (b2Body* body = m_bodyList; body; body = body->m_next)
    {
        for (b2Fixture* fixture = body->m_fixtureList; fixture;)
        {
            b2Fixture* next = fixture->m_next;
            // Proxies are not removed from the broad phase one by one as in DestroyBody, because
            // it goes away with the world.
            fixture->m_proxyCount = 0;
            fixture->Destroy(&m_blockAllocator);
            fixture = next;
        }
    }
}

b2Body* b2World::CreateBody(const b2BodyDef* def)
{
    // A locked world yields null, so a caller that may run during a step has to check the result.
    if (IsLocked())
        return nullptr;
    void* memory = m_blockAllocator.Allocate(sizeof(b2Body));
    b2Body* body = new (memory) b2Body(def, this);

    body->m_prev = nullptr;
    body->m_next = m_bodyList;
    if (m_bodyList)
        m_bodyList->m_prev = body;
    m_bodyList = body;
    ++m_bodyCount;
    return body;
}

void b2World::DestroyBody(b2Body* body)
{
    if (body == nullptr || IsLocked())
        return;

    // Joints go first, while the contact list that DestroyJoint may walk for refiltering is still
    // whole. The next edge is read beforehand because the edge lies inside the joint being freed.
    for (b2JointEdge* edge = body->m_jointList; edge;)
    {
        b2JointEdge* next = edge->next;
        DestroyJoint(edge->joint);
        edge = next;
    }
    body->m_jointList = nullptr;

    // Contacts point at fixtures, so they have to go before the fixtures are freed.
    body->DestroyContacts();

    for (b2Fixture* fixture = body->m_fixtureList; fixture;)
    {
        b2Fixture* next = fixture->m_next;
        // A proxy leads back to its fixture through its user data, so one left behind would hand
        // queries freed memory.
        fixture->DestroyProxies(&m_contactManager.m_broadPhase);
        fixture->Destroy(&m_blockAllocator);
        fixture->~b2Fixture();
        m_blockAllocator.Free(fixture, sizeof(b2Fixture));
        fixture = next;
    }
    body->m_fixtureList = nullptr;
    body->m_fixtureCount = 0;

    if (body->m_prev)
        body->m_prev->m_next = body->m_next;
    if (body->m_next)
        body->m_next->m_prev = body->m_prev;
    if (body == m_bodyList)
        m_bodyList = body->m_next;
    --m_bodyCount;
    body->~b2Body();
    m_blockAllocator.Free(body, sizeof(b2Body));
}

// Only marks the contacts, so the list stays intact during the walk; whether the pair may still
// collide is decided later.
void b2World::RefilterContactsBetween(b2Body* bodyA, b2Body* bodyB)
{
    for (b2ContactEdge* edge = bodyB->GetContactList(); edge; edge = edge->next)
    {
        if (edge->other == bodyA)
            edge->contact->FlagForFiltering();
    }
}

namespace
{
// The edge is stored inside the joint, so linking allocates nothing. It goes in at the head, and
// its other field names the body at the far end, which lets Solve step across the joint.
void LinkJointEdge(b2JointEdge* edge, b2Joint* joint, b2Body* other, b2JointEdge** head)
{
    edge->joint = joint;
    edge->other = other;
    edge->prev = nullptr;
    edge->next = *head;
    if (*head)
        (*head)->prev = edge;
    *head = edge;
}

void UnlinkJointEdge(b2JointEdge* edge, b2JointEdge** head)
{
    if (edge->prev)
        edge->prev->next = edge->next;
    if (edge->next)
        edge->next->prev = edge->prev;
    if (edge == *head)
        *head = edge->next;
    edge->prev = nullptr;
    edge->next = nullptr;
}
} // namespace

b2Joint* b2World::CreateJoint(const b2JointDef* def)
{
    if (IsLocked())
        return nullptr;
    b2Joint* joint = b2Joint::CreateByType(def, &m_blockAllocator);
    if (joint == nullptr)
        return nullptr;

    joint->m_prev = nullptr;
    joint->m_next = m_jointList;
    if (m_jointList)
        m_jointList->m_prev = joint;
    m_jointList = joint;
    ++m_jointCount;

    // The joint's own bodies: a gear joint takes them from its joints.
    b2Body* bodyA = joint->m_bodyA;
    b2Body* bodyB = joint->m_bodyB;
    LinkJointEdge(&joint->m_edgeA, joint, bodyB, &bodyA->m_jointList);
    LinkJointEdge(&joint->m_edgeB, joint, bodyA, &bodyB->m_jointList);

    // The bodies may already be touching; without this mark their existing contact would go on
    // pushing them apart.
    if (!def->collideConnected)
        RefilterContactsBetween(bodyA, bodyB);
    return joint;
}

void b2World::DestroyJoint(b2Joint* joint)
{
    if (joint == nullptr || IsLocked())
        return;
    // Read now, since the joint is freed before the value is used.
    const bool collideConnected = joint->m_collideConnected;

    if (joint->m_prev)
        joint->m_prev->m_next = joint->m_next;
    if (joint->m_next)
        joint->m_next->m_prev = joint->m_prev;
    if (joint == m_jointList)
        m_jointList = joint->m_next;

    b2Body* bodyA = joint->m_bodyA;
    b2Body* bodyB = joint->m_bodyB;
    // Losing a joint can set the bodies moving, so both are woken and their sleep timers start
    // afresh.
    for (b2Body* body : {bodyA, bodyB})
    {
        body->m_flags |= b2Body::e_awakeFlag;
        body->m_sleepTime = 0.0f;
    }

    UnlinkJointEdge(&joint->m_edgeA, &bodyA->m_jointList);
    UnlinkJointEdge(&joint->m_edgeB, &bodyB->m_jointList);

    b2Joint::DestroyByType(joint, &m_blockAllocator);
    --m_jointCount;

    if (!collideConnected)
        RefilterContactsBetween(bodyA, bodyB);
}

void b2World::Step(float dt, int velocityIterations, int positionIterations)
{
    // Fixtures added since the last step get their contacts before Collide.
    if (m_flags & e_newFixture)
    {
        m_contactManager.FindNewContacts();
        m_flags &= ~e_newFixture;
    }

    m_flags |= e_locked;

    b2TimeStep step;
    step.dt = dt;
    step.velocityIterations = velocityIterations;
    step.positionIterations = positionIterations;
    step.inv_dt = dt > 0.0f ? 1.0f / dt : 0.0f;
    // Ratio of this step to the last one that advanced time: after 1/60 s, a step of 1/30 s gives
    // 60 / 30 = 2. In the first step it is 0, which wipes the carried impulses.
    step.dtRatio = m_inv_dt0 * dt;
    step.warmStarting = true;

    m_contactManager.Collide();

    // A zero dt still refreshes contacts but moves nothing, and m_inv_dt0 keeps the last real step
    // for the next ratio.
    if (step.dt > 0.0f)
    {
        Solve(step);
        SolveTOI(step);
        m_inv_dt0 = step.inv_dt;
    }

    // With the flag on, forces act for one step; with it off they stay on the bodies and act again
    // in the next.
    if (m_flags & e_clearForces)
    {
        for (b2Body* body = m_bodyList; body; body = body->m_next)
        {
            body->m_force.SetZero();
            body->m_torque = 0.0f;
        }
    }

    m_flags &= ~e_locked;

    // Sensor contacts follow the positions at the end of the step.
    for (b2Contact* contact = m_contactManager.m_contactList; contact; contact = contact->m_next)
    {
        if (contact->IsEnabled() && (contact->m_fixtureA->IsSensor() || contact->m_fixtureB->IsSensor()))
            contact->Update(m_contactManager.m_contactListener);
    }
}

void b2World::Solve(const b2TimeStep& step)
{
    // Sized for the worst case of one island holding everything. It is built before the search
    // stack because a stack allocator has to be freed in reverse order.
    b2Island island(m_bodyCount, m_contactManager.m_contactCount, m_jointCount, &m_stackAllocator,
                    m_contactManager.m_contactListener);

    for (b2Body* body = m_bodyList; body; body = body->m_next)
        body->m_flags &= ~b2Body::e_islandFlag;
    for (b2Contact* contact = m_contactManager.m_contactList; contact; contact = contact->m_next)
        contact->m_flags &= ~b2Contact::e_islandFlag;
    for (b2Joint* joint = m_jointList; joint; joint = joint->m_next)
        joint->m_islandFlag = false;

    // Depth-first through touching contacts and joints from each awake seed;
    // islands never grow across static bodies.
    b2Body** stack = static_cast<b2Body**>(m_stackAllocator.Allocate(m_bodyCount * sizeof(b2Body*)));
    for (b2Body* seed = m_bodyList; seed; seed = seed->m_next)
    {
        if (seed->m_flags & b2Body::e_islandFlag)
            continue;
        if (!seed->IsAwake() || !seed->IsActive() || seed->m_type == b2_staticBody)
            continue;

        island.Clear();
        int stackCount = 0;
        stack[stackCount++] = seed;
        // Flagging on push, not on pop, lets a body enter the stack only once per island, so
        // m_bodyCount slots are enough.
        seed->m_flags |= b2Body::e_islandFlag;
        while (stackCount > 0)
        {
            b2Body* body = stack[--stackCount];
            island.Add(body);
            body->Wake();
            // The static body belongs to the island because its contacts refer to it, but stopping
            // here keeps two piles on one floor apart.
            if (body->m_type == b2_staticBody)
                continue;

            for (b2ContactEdge* edge = body->m_contactList; edge; edge = edge->next)
            {
                b2Contact* contact = edge->contact;
                // Both bodies list the same contact; the flag keeps it from being added twice.
                if (contact->m_flags & b2Contact::e_islandFlag)
                    continue;
                if (!contact->IsEnabled() || !contact->IsTouching())
                    continue;
                if (contact->m_fixtureA->IsSensor() || contact->m_fixtureB->IsSensor())
                    continue;
                island.Add(contact);
                contact->m_flags |= b2Contact::e_islandFlag;

                b2Body* other = edge->other;
                if (other->m_flags & b2Body::e_islandFlag)
                    continue;
                stack[stackCount++] = other;
                other->m_flags |= b2Body::e_islandFlag;
            }

            for (b2JointEdge* edge = body->m_jointList; edge; edge = edge->next)
            {
                if (edge->joint->m_islandFlag)
                    continue;
                b2Body* other = edge->other;
                if (!other->IsActive())
                    continue;
                island.Add(edge->joint);
                edge->joint->m_islandFlag = true;
                if (other->m_flags & b2Body::e_islandFlag)
                    continue;
                stack[stackCount++] = other;
                other->m_flags |= b2Body::e_islandFlag;
            }
        }

        island.Solve(step, m_gravity, true);

        // A static body may join later islands.
        for (int i = 0; i < island.m_bodyCount; ++i)
        {
            b2Body* body = island.m_bodies[i];
            // With the flag left on, a second pile on the same floor would get contacts whose
            // floor body is missing from its island.
            if (body->m_type == b2_staticBody)
                body->m_flags &= ~b2Body::e_islandFlag;
        }
    }
    m_stackAllocator.Free(stack);

    for (b2Body* body = m_bodyList; body; body = body->m_next)
    {
        // Bodies that no island reached were not moved by the solver, so their proxies still fit.
        if ((body->m_flags & b2Body::e_islandFlag) == 0 || body->m_type == b2_staticBody)
            continue;
        body->SynchronizeFixtures();
    }
    // Only now do the proxies match the new positions, so new pairs can be looked for.
    m_contactManager.FindNewContacts();
}

// Each pass finds the earliest impact among bullet contacts, moves the two bodies there, gathers
// the contacts around them in a small island and solves the rest of the step for it. Joints take
// no part, hence the joint capacity of 0.
void b2World::SolveTOI(const b2TimeStep& step)
{
    b2Island island(2 * b2MaxToiContacts, b2MaxToiContacts, 0, &m_stackAllocator, m_contactManager.m_contactListener);

    for (b2Body* body = m_bodyList; body; body = body->m_next)
    {
        body->m_flags &= ~b2Body::e_islandFlag;
        body->m_sweep.alpha0 = 0.0f;
    }
    for (b2Contact* contact = m_contactManager.m_contactList; contact; contact = contact->m_next)
    {
        contact->m_flags &= ~(b2Contact::e_toiFlag | b2Contact::e_islandFlag);
        contact->m_toiCount = 0;
        contact->m_toi = 1.0f;
    }

    for (;;)
    {
        // The earliest event; a tie goes to the contact met first.
        b2Contact* minContact = nullptr;
        float minAlpha = 1.0f;
        for (b2Contact* contact = m_contactManager.m_contactList; contact; contact = contact->m_next)
        {
            // The count lets one contact be picked at most b2MaxSubSteps + 1 times, so a pair that
            // keeps colliding cannot hold the loop forever.
            if (!contact->IsEnabled() || contact->m_toiCount > b2MaxSubSteps)
                continue;

            float alpha = 1.0f;
            if (contact->m_flags & b2Contact::e_toiFlag)
            {
                alpha = contact->m_toi;
            }
            else
            {
                b2Fixture* fixtureA = contact->m_fixtureA;
                b2Fixture* fixtureB = contact->m_fixtureB;
                if (fixtureA->IsSensor() || fixtureB->IsSensor())
                    continue;
                b2Body* bodyA = fixtureA->m_body;
                b2Body* bodyB = fixtureB->m_body;
                const bool activeA = bodyA->IsAwake() && bodyA->m_type != b2_staticBody;
                const bool activeB = bodyB->IsAwake() && bodyB->m_type != b2_staticBody;
                if (!activeA && !activeB)
                    continue;
                // Only bullets get a time of impact.
                if (!bodyA->IsBullet() && !bodyB->IsBullet())
                    continue;

                // Both sweeps from the same start.
                float alpha0 = bodyA->m_sweep.alpha0;
                // The impact time is a single fraction and needs both sweeps to cover the same
                // interval: with A at 0.25 and B at 0, B is advanced to 0.25.
                if (bodyA->m_sweep.alpha0 < bodyB->m_sweep.alpha0)
                {
                    alpha0 = bodyB->m_sweep.alpha0;
                    bodyA->m_sweep.Advance(alpha0);
                }
                else if (bodyB->m_sweep.alpha0 < bodyA->m_sweep.alpha0)
                {
                    alpha0 = bodyA->m_sweep.alpha0;
                    bodyB->m_sweep.Advance(alpha0);
                }

                b2TOIInput input;
                input.proxyA.Set(fixtureA->m_shape, contact->m_indexA);
                input.proxyB.Set(fixtureB->m_shape, contact->m_indexB);
                input.sweepA = bodyA->m_sweep;
                input.sweepB = bodyB->m_sweep;
                input.tMax = 1.0f;
                b2TOIOutput output;
                b2TimeOfImpact(&output, &input);

                // output.t counts from alpha0, not from the start of the step: alpha0 = 0.2 and t
                // = 0.5 give 0.2 + 0.8 * 0.5 = 0.6. Other outcomes leave alpha at 1, which is
                // never below minAlpha and so never picked.
                if (output.state == b2TOIOutput::e_touching)
                    alpha = std::min(alpha0 + (1.0f - alpha0) * output.t, 1.0f);
                contact->m_toi = alpha;
                // The result is kept until a substep moves one of the bodies, which spares later
                // passes the costly search.
                contact->m_flags |= b2Contact::e_toiFlag;
            }

            if (alpha < minAlpha)
            {
                minContact = contact;
                minAlpha = alpha;
            }
        }

        // Impacts this close to the end are not handled here. Stopping also keeps the substep
        // length above zero for the division below.
        if (minContact == nullptr || 1.0f - 10.0f * b2_epsilon < minAlpha)
            break;

        // Both bodies to the time of impact.
        b2Body* bodyA = minContact->m_fixtureA->m_body;
        b2Body* bodyB = minContact->m_fixtureB->m_body;
        const b2Sweep backupA = bodyA->m_sweep;
        const b2Sweep backupB = bodyB->m_sweep;
        bodyA->Advance(minAlpha);
        bodyB->Advance(minAlpha);

        // The contact points have to be those of the impact pose, and the listener may disable the
        // contact here.
        minContact->Update(m_contactManager.m_contactListener);
        minContact->m_flags &= ~b2Contact::e_toiFlag;
        ++minContact->m_toiCount;

        if (!minContact->IsEnabled() || !minContact->IsTouching())
        {
            // Disabled or not touching after all: put both back.
            minContact->SetEnabled(false);
            bodyA->m_sweep = backupA;
            bodyB->m_sweep = backupB;
            bodyA->SynchronizeTransform();
            bodyB->SynchronizeTransform();
            // The contact is now disabled, so the next pass skips it and looks for another event.
            continue;
        }

        bodyA->Wake();
        bodyB->Wake();

        island.Clear();
        island.Add(bodyA);
        island.Add(bodyB);
        island.Add(minContact);
        bodyA->m_flags |= b2Body::e_islandFlag;
        bodyB->m_flags |= b2Body::e_islandFlag;
        minContact->m_flags |= b2Contact::e_islandFlag;

        // The contacts around the two bodies that the event reaches.
        for (b2Body* body : {bodyA, bodyB})
        {
            // Static and kinematic bodies are not pushed by contacts, so the event does not spread
            // through them.
            if (body->m_type != b2_dynamicBody)
                continue;
            for (b2ContactEdge* edge = body->m_contactList; edge; edge = edge->next)
            {
                // A full island drops the remaining neighbours. One round adds at most one contact
                // and one body, so checking once up front is enough.
                if (island.m_bodyCount == island.m_bodyCapacity || island.m_contactCount == island.m_contactCapacity)
                    break;
                b2Contact* contact = edge->contact;
                if (contact->m_flags & b2Contact::e_islandFlag)
                    continue;
                b2Body* other = edge->other;
                // Contacts between two ordinary dynamic bodies are left out, or the event could
                // spread through a whole pile.
                if (other->m_type == b2_dynamicBody && !body->IsBullet() && !other->IsBullet())
                    continue;
                if (contact->m_fixtureA->IsSensor() || contact->m_fixtureB->IsSensor())
                    continue;

                const b2Sweep backup = other->m_sweep;
                // Bodies already in the island stand at minAlpha and must not be advanced again.
                if ((other->m_flags & b2Body::e_islandFlag) == 0)
                    other->Advance(minAlpha);
                contact->Update(m_contactManager.m_contactListener);
                if (!contact->IsEnabled() || !contact->IsTouching())
                {
                    other->m_sweep = backup;
                    other->SynchronizeTransform();
                    continue;
                }

                contact->m_flags |= b2Contact::e_islandFlag;
                island.Add(contact);
                if (other->m_flags & b2Body::e_islandFlag)
                    continue;
                other->m_flags |= b2Body::e_islandFlag;
                if (other->m_type != b2_staticBody)
                    other->Wake();
                island.Add(other);
            }
        }

        b2TimeStep subStep;
        // Only the time after the impact remains: dt = 0.02 and minAlpha = 0.75 leave 0.005 s.
        subStep.dt = (1.0f - minAlpha) * step.dt;
        subStep.inv_dt = 1.0f / subStep.dt;
        subStep.dtRatio = 1.0f;
        subStep.positionIterations = 20;
        subStep.velocityIterations = step.velocityIterations;
        // The stored impulses belong to the full step and would not suit this shorter one.
        subStep.warmStarting = false;
        island.SolveTOI(subStep, bodyA->m_islandIndex, bodyB->m_islandIndex);

        // The island's contacts have to be found again.
        for (int i = 0; i < island.m_bodyCount; ++i)
        {
            b2Body* body = island.m_bodies[i];
            body->m_flags &= ~b2Body::e_islandFlag;
            if (body->m_type != b2_dynamicBody)
                continue;
            body->SynchronizeFixtures();
            // The body has moved, so cached impact times of its contacts no longer hold; clearing
            // the flag makes the next pass compute them anew.
            for (b2ContactEdge* edge = body->m_contactList; edge; edge = edge->next)
                edge->contact->m_flags &= ~(b2Contact::e_toiFlag | b2Contact::e_islandFlag);
        }
        // Done inside the loop, so that a pair that meets only through the substep can still be
        // considered in this step.
        m_contactManager.FindNewContacts();
    }
}

namespace
{
// Adapts the broad phase to the user's callback. Results come per proxy, so a fixture with several
// children can be reported more than once, and the shape itself is not tested against the box.
struct WorldQueryWrapper
{
    bool QueryCallback(int proxyId)
    {
        const b2FixtureProxy* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        return callback->ReportFixture(proxy->fixture);
    }
    const b2BroadPhase* broadPhase;
    b2QueryCallback* callback;
};

// The broad phase only finds boxes the ray may cross; the exact test against the child shape
// happens here, and the returned value tells the broad phase how to go on.
struct WorldRayCastWrapper
{
    float RayCastCallback(const b2RayCastInput& input, int proxyId)
    {
        const b2FixtureProxy* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2Fixture* fixture = proxy->fixture;
        b2RayCastOutput output;
        // A miss returns the current limit unchanged, so the ray is not shortened by it.
        if (!fixture->GetShape()->RayCast(&output, input, fixture->GetBody()->GetTransform(), proxy->childIndex))
            return input.maxFraction;
        const float fraction = output.fraction;
        // A fraction of 0.25 on a ray from (0, 0) to (8, 0) gives 0.75 * p1 + 0.25 * p2 = (2, 0).
        const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        return callback->ReportFixture(fixture, point, output.normal, fraction);
    }
    const b2BroadPhase* broadPhase;
    b2RayCastCallback* callback;
};
} // namespace

void b2World::QueryAABB(b2QueryCallback* callback, const b2AABB& aabb) const
{
    WorldQueryWrapper wrapper{&m_contactManager.m_broadPhase, callback};
    m_contactManager.m_broadPhase.Query(&wrapper, aabb);
}

void b2World::RayCast(b2RayCastCallback* callback, const b2Vec2& p1, const b2Vec2& p2) const
{
    WorldRayCastWrapper wrapper{&m_contactManager.m_broadPhase, callback};
    // A maximum fraction of 1 ends the ray at p2, so this tests a segment and not an endless line.
    b2RayCastInput input{p1, p2, 1.0f};
    m_contactManager.m_broadPhase.RayCast(&wrapper, input);
}
