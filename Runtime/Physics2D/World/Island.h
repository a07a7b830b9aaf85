#pragma once
// A group of awake bodies linked by touching contacts, solved together for
// one step (or one time-of-impact sub-step): velocities integrated, contacts
// solved, positions integrated and corrected, impulses reported, and resting
// islands put to sleep. Lives inside one solve; its arrays come from the
// stack allocator.

#include "Runtime/Physics2D/World/TimeStep.h"

class b2Body;
class b2Contact;
class b2ContactListener;
class b2ContactSolver;
class b2StackAllocator;

class b2Island
{
public:
    b2Island(int bodyCapacity, int contactCapacity, b2StackAllocator* allocator, b2ContactListener* listener);
    ~b2Island();
    b2Island(const b2Island&) = delete;
    b2Island& operator=(const b2Island&) = delete;

    void Clear()
    {
        m_bodyCount = 0;
        m_contactCount = 0;
    }
    void Add(b2Body* body);
    void Add(b2Contact* contact) { m_contacts[m_contactCount++] = contact; }

    void Solve(const b2TimeStep& step, const b2Vec2& gravity, bool allowSleep);
    void SolveTOI(const b2TimeStep& subStep, int toiIndexA, int toiIndexB);

    b2Body** m_bodies;
    b2Contact** m_contacts;
    b2Velocity* m_velocities;
    b2Position* m_positions;
    int m_bodyCount;
    int m_contactCount;
    int m_bodyCapacity;
    int m_contactCapacity;

private:
    // Moves every body by h x its velocity within the per-step limits.
    void IntegratePositions(float h);
    // The solved positions and velocities into the bodies and their transforms.
    void WriteBack();
    void Report(const b2ContactSolver& solver);

    b2StackAllocator* m_allocator;
    b2ContactListener* m_listener;
};
