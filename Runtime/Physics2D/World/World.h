#pragma once
// The 2D world: owns the block and stack allocators, the bodies, the
// joints and the contact manager (broad phase and contacts), advances the simulation one
// fixed step at a time and answers box queries and ray casts.
//
// Main thread only; nothing is guarded. While Step runs the world is locked:
// CreateBody, CreateJoint and CreateFixture return null and DestroyBody,
// DestroyJoint, DestroyFixture, SetType and SetTransform do nothing, so the listener's calls cannot change
// the world's structure. The world embeds a 100 KiB stack buffer: allocate it
// on the heap. Warm starting and continuous collision (for bullets) are
// always on; every step runs whole.

#include <cstdint>

#include "Runtime/Physics2D/World/BlockAllocator.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/ContactManager.h"
#include "Runtime/Physics2D/World/Joint.h"
#include "Runtime/Physics2D/World/StackAllocator.h"
#include "Runtime/Physics2D/World/TimeStep.h"
#include "Runtime/Physics2D/World/WorldCallbacks.h"

class b2World
{
public:
    explicit b2World(const b2Vec2& gravity);
    // Frees everything at once; no listener is told.
    ~b2World();
    b2World(const b2World&) = delete;
    b2World& operator=(const b2World&) = delete;

    void SetContactFilter(b2ContactFilter* filter) { m_contactManager.m_contactFilter = filter; }
    void SetContactListener(b2ContactListener* listener) { m_contactManager.m_contactListener = listener; }

    // Null while locked.
    b2Body* CreateBody(const b2BodyDef* def);
    // Ignored while locked; its joints are destroyed and touching contacts
    // get EndContact.
    void DestroyBody(b2Body* body);

    // Null while locked or for a type outside 1 to 11. Does not wake the
    // bodies. Without collideConnected their contacts are filtered again.
    b2Joint* CreateJoint(const b2JointDef* def);
    // Ignored while locked; wakes both bodies.
    void DestroyJoint(b2Joint* joint);

    // One step of dt seconds: new contacts, Collide, then (dt > 0) the
    // island solve and the bullets' time-of-impact events; forces are
    // cleared; afterwards, unlocked, sensor contacts are refreshed.
    void Step(float dt, int velocityIterations, int positionIterations);

    // Every fixture child whose fat box overlaps aabb (touching counts).
    void QueryAABB(b2QueryCallback* callback, const b2AABB& aabb) const;
    // The fixtures the segment p1-p2 hits, as the callback's answers steer.
    void RayCast(b2RayCastCallback* callback, const b2Vec2& p1, const b2Vec2& p2) const;

    b2Body* GetBodyList() { return m_bodyList; }
    int GetBodyCount() const { return m_bodyCount; }
    b2Joint* GetJointList() { return m_jointList; }
    int GetJointCount() const { return m_jointCount; }
    b2Contact* GetContactList() { return m_contactManager.m_contactList; }
    int GetContactCount() const { return m_contactManager.m_contactCount; }
    bool IsLocked() const { return (m_flags & e_locked) != 0; }
    void SetGravity(const b2Vec2& gravity) { m_gravity = gravity; }
    const b2Vec2& GetGravity() const { return m_gravity; }
    const b2ContactManager& GetContactManager() const { return m_contactManager; }
    const b2StackAllocator& GetStackAllocator() const { return m_stackAllocator; }

private:
    friend class b2Body;
    friend class b2Fixture;

    enum Flag : uint32_t
    {
        e_newFixture = 0x0001,
        e_locked = 0x0002,
        e_clearForces = 0x0004,
    };

    // The discrete solve: islands of awake bodies, then the broad phase.
    void Solve(const b2TimeStep& step);
    // Time-of-impact events of bullet contacts, earliest first.
    void SolveTOI(const b2TimeStep& step);
    // Flags every contact between the two bodies for filtering again.
    static void RefilterContactsBetween(b2Body* bodyA, b2Body* bodyB);

    b2BlockAllocator m_blockAllocator;
    b2StackAllocator m_stackAllocator;
    uint32_t m_flags;
    b2ContactManager m_contactManager;
    b2Body* m_bodyList;
    int m_bodyCount;
    b2Joint* m_jointList;
    int m_jointCount;
    b2Vec2 m_gravity;
    float m_inv_dt0; // inverse dt of the previous step
};
