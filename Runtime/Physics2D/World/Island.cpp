#include "Runtime/Physics2D/World/Island.h"

#include <cfloat>

#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/ContactSolver.h"
#include "Runtime/Physics2D/World/Joint.h"
#include "Runtime/Physics2D/World/StackAllocator.h"
#include "Runtime/Physics2D/World/WorldCallbacks.h"

b2Island::b2Island(int bodyCapacity, int contactCapacity, int jointCapacity, b2StackAllocator* allocator,
                   b2ContactListener* listener)
    : m_bodyCount(0), m_contactCount(0), m_jointCount(0), m_bodyCapacity(bodyCapacity),
      m_contactCapacity(contactCapacity), m_jointCapacity(jointCapacity), m_allocator(allocator),
      m_listener(listener)
{
    m_bodies = static_cast<b2Body**>(allocator->Allocate(bodyCapacity * sizeof(b2Body*)));
    m_contacts = static_cast<b2Contact**>(allocator->Allocate(contactCapacity * sizeof(b2Contact*)));
    m_joints = static_cast<b2Joint**>(allocator->Allocate(jointCapacity * sizeof(b2Joint*)));
    m_velocities = static_cast<b2Velocity*>(allocator->Allocate(bodyCapacity * sizeof(b2Velocity)));
    m_positions = static_cast<b2Position*>(allocator->Allocate(bodyCapacity * sizeof(b2Position)));
}

b2Island::~b2Island()
{
    m_allocator->Free(m_positions);
    m_allocator->Free(m_velocities);
    m_allocator->Free(m_joints);
    m_allocator->Free(m_contacts);
    m_allocator->Free(m_bodies);
}

void b2Island::Add(b2Body* body)
{
    b2Assert(m_bodyCount < m_bodyCapacity);
    body->m_islandIndex = m_bodyCount;
    m_bodies[m_bodyCount++] = body;
}

void b2Island::IntegratePositions(float h)
{
    for (int i = 0; i < m_bodyCount; ++i)
    {
        b2Vec2 c = m_positions[i].c;
        float a = m_positions[i].a;
        b2Vec2 v = m_velocities[i].v;
        float w = m_velocities[i].w;

        // Limits per step, whatever its length.
        const b2Vec2 translation = h * v;
        if (b2Dot(translation, translation) > b2MaxTranslationSquared)
            v *= b2MaxTranslation / translation.Length();
        const float rotation = h * w;
        if (rotation * rotation > b2MaxRotationSquared)
            w *= b2MaxRotation / std::fabs(rotation);

        c += h * v;
        a += h * w;
        m_positions[i].c = c;
        m_positions[i].a = a;
        m_velocities[i].v = v;
        m_velocities[i].w = w;
    }
}

void b2Island::WriteBack()
{
    // Static bodies did not move.
    for (int i = 0; i < m_bodyCount; ++i)
    {
        b2Body* body = m_bodies[i];
        if (body->m_type == b2_staticBody)
            continue;
        body->m_sweep.c = m_positions[i].c;
        body->m_sweep.a = m_positions[i].a;
        body->m_linearVelocity = m_velocities[i].v;
        body->m_angularVelocity = m_velocities[i].w;
        body->SynchronizeTransform();
    }
}

void b2Island::Report(const b2ContactSolver& solver)
{
    if (m_listener == nullptr)
        return;
    for (int i = 0; i < m_contactCount; ++i)
    {
        b2ContactImpulse impulse;
        solver.GetImpulse(i, &impulse);
        m_listener->PostSolve(m_contacts[i], &impulse);
    }
}

void b2Island::Solve(const b2TimeStep& step, const b2Vec2& gravity, bool allowSleep)
{
    const float h = step.dt;

    // Integrate velocities.
    for (int i = 0; i < m_bodyCount; ++i)
    {
        b2Body* body = m_bodies[i];
        const b2Vec2 c = body->m_sweep.c;
        const float a = body->m_sweep.a;
        b2Vec2 v = body->m_linearVelocity;
        float w = body->m_angularVelocity;

        body->m_sweep.c0 = body->m_sweep.c;
        body->m_sweep.a0 = body->m_sweep.a;

        if (body->m_type == b2_dynamicBody)
        {
            v += h * (body->m_gravityScale * gravity + body->m_invMass * body->m_force);
            w += h * body->m_invI * body->m_torque;
            v *= 1.0f / (1.0f + h * body->m_linearDamping);
            w *= 1.0f / (1.0f + h * body->m_angularDamping);
        }

        m_positions[i].c = c;
        m_positions[i].a = a;
        m_velocities[i].v = v;
        m_velocities[i].w = w;
    }

    const b2SolverData solverData{step, m_positions, m_velocities};
    b2ContactSolver contactSolver(step, m_contacts, m_contactCount, m_positions, m_velocities, m_allocator);
    contactSolver.InitializeVelocityConstraints();
    if (step.warmStarting)
        contactSolver.WarmStart();
    for (int i = 0; i < m_jointCount; ++i)
        m_joints[i]->PrepareVelocitySolve(solverData);

    for (int i = 0; i < step.velocityIterations; ++i)
    {
        for (int j = 0; j < m_jointCount; ++j)
            m_joints[j]->SolveVelocity(solverData);
        contactSolver.SolveVelocityConstraints();
    }
    contactSolver.StoreImpulses();

    IntegratePositions(h);

    bool positionSolved = false;
    for (int i = 0; i < step.positionIterations; ++i)
    {
        const bool contactsOkay = contactSolver.SolvePositionConstraints();
        // Every joint corrects, even after one has failed.
        bool jointsOkay = true;
        for (int j = 0; j < m_jointCount; ++j)
            jointsOkay = m_joints[j]->SolvePosition(solverData) && jointsOkay;
        if (contactsOkay && jointsOkay)
        {
            positionSolved = true;
            break;
        }
    }

    WriteBack();
    Report(contactSolver);

    if (!allowSleep)
        return;
    float minSleepTime = FLT_MAX;
    const float linearToleranceSquared = b2LinearSleepTolerance * b2LinearSleepTolerance;
    const float angularToleranceSquared = b2AngularSleepTolerance * b2AngularSleepTolerance;
    for (int i = 0; i < m_bodyCount; ++i)
    {
        b2Body* body = m_bodies[i];
        if (body->m_type == b2_staticBody)
            continue;
        if ((body->m_flags & b2Body::e_autoSleepFlag) == 0 ||
            body->m_angularVelocity * body->m_angularVelocity > angularToleranceSquared ||
            b2Dot(body->m_linearVelocity, body->m_linearVelocity) > linearToleranceSquared)
        {
            body->m_sleepTime = 0.0f;
            minSleepTime = 0.0f;
        }
        else
        {
            body->m_sleepTime += h;
            minSleepTime = std::min(minSleepTime, body->m_sleepTime);
        }
    }
    if (minSleepTime >= b2TimeToSleep && positionSolved)
    {
        for (int i = 0; i < m_bodyCount; ++i)
            m_bodies[i]->Sleep();
    }
}

void b2Island::SolveTOI(const b2TimeStep& subStep, int toiIndexA, int toiIndexB)
{
    for (int i = 0; i < m_bodyCount; ++i)
    {
        const b2Body* body = m_bodies[i];
        m_positions[i].c = body->m_sweep.c;
        m_positions[i].a = body->m_sweep.a;
        m_velocities[i].v = body->m_linearVelocity;
        m_velocities[i].w = body->m_angularVelocity;
    }

    b2ContactSolver contactSolver(subStep, m_contacts, m_contactCount, m_positions, m_velocities, m_allocator);

    // Move the two event bodies out of overlap.
    for (int i = 0; i < subStep.positionIterations; ++i)
    {
        if (contactSolver.SolveTOIPositionConstraints(toiIndexA, toiIndexB))
            break;
    }

    // The solved positions are the event bodies' new sweep start.
    m_bodies[toiIndexA]->m_sweep.c0 = m_positions[toiIndexA].c;
    m_bodies[toiIndexA]->m_sweep.a0 = m_positions[toiIndexA].a;
    m_bodies[toiIndexB]->m_sweep.c0 = m_positions[toiIndexB].c;
    m_bodies[toiIndexB]->m_sweep.a0 = m_positions[toiIndexB].a;

    // Velocities without warm starting; the impulses are not kept.
    contactSolver.InitializeVelocityConstraints();
    for (int i = 0; i < subStep.velocityIterations; ++i)
        contactSolver.SolveVelocityConstraints();

    IntegratePositions(subStep.dt);
    WriteBack();

    Report(contactSolver);
}
