#pragma once
// A group of awake bodies linked by touching contacts and joints, solved
// together for one step (or one time-of-impact sub-step, which carries no
// joints): velocities integrated, joints and contacts solved, positions integrated and corrected, impulses reported, and resting
// islands put to sleep. Lives inside one solve; its arrays come from the
// stack allocator.

#include "Runtime/Physics2D/World/TimeStep.h"

class b2Body;
class b2Contact;
class b2ContactListener;
class b2ContactSolver;
class b2Joint;
class b2StackAllocator;

class b2Island
{
public:
    b2Island(int bodyCapacity, int contactCapacity, int jointCapacity, b2StackAllocator* allocator,
             b2ContactListener* listener);
    ~b2Island();
    b2Island(const b2Island&) = delete;
    b2Island& operator=(const b2Island&) = delete;

    void Clear()
    {
        m_bodyCount = 0;
        m_contactCount = 0;
        m_jointCount = 0;
    }
    void Add(b2Body* body);
    void Add(b2Contact* contact) { m_contacts[m_contactCount++] = contact; }
    void Add(b2Joint* joint) { m_joints[m_jointCount++] = joint; }

    void Solve(const b2TimeStep& step, const b2Vec2& gravity, bool allowSleep);
    void SolveTOI(const b2TimeStep& subStep, int toiIndexA, int toiIndexB);

    b2Body** m_bodies;
    b2Contact** m_contacts;
    b2Joint** m_joints;
    b2Velocity* m_velocities;
    b2Position* m_positions;
    int m_bodyCount;
    int m_contactCount;
    int m_jointCount;
    int m_bodyCapacity;
    int m_contactCapacity;
    int m_jointCapacity;

private:
    // Moves every body by h x its velocity within the per-step limits.
    void IntegratePositions(float h);
    // The solved positions and velocities into the bodies and their transforms.
    void WriteBack();
    void Report(const b2ContactSolver& solver);

    b2StackAllocator* m_allocator;
    b2ContactListener* m_listener;
};
