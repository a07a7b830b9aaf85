#pragma once
// One rigid body of the 2D world: static, kinematic or dynamic, with its
// transform, its swept motion over the step (for continuous collision),
// velocities, the force and torque gathered until the end of the step, and
// mass data.
//
// A dynamic body does not take its mass from its fixtures: its owner (the
// engine's 2D rigid body, reached through b2BodyOwner) gives the mass, and
// the fixtures only place the centre of mass and share out the rotational
// inertia. After every mass update the body calls the owner back. Static and
// kinematic bodies never call the owner.
//
// Bodies are made and destroyed by their world (b2World::CreateBody /
// DestroyBody) and used on the main thread between steps; while the world
// steps, structural calls are ignored.

#include <cstdint>

#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Physics2D/World/Math.h"

class b2Contact;
class b2World;
struct b2ContactEdge;
struct b2JointEdge;

enum b2BodyType
{
    b2_staticBody = 0,
    b2_kinematicBody = 1,
    b2_dynamicBody = 2
};

// What a dynamic body asks of whoever owns it.
class b2BodyOwner
{
public:
    virtual ~b2BodyOwner() = default;
    // The body's mass (kept within [1e-4, 1e6] by the owner).
    virtual float GetBodyMass() const = 0;
    // Called after every mass update; may call SetFixedRotation.
    virtual void UpdateConstraints(bool wake) = 0;
};

struct b2BodyDef
{
    b2BodyType type = b2_staticBody;
    b2Vec2 position = b2Vec2(0.0f, 0.0f);
    float angle = 0.0f; // radians
    b2Vec2 linearVelocity = b2Vec2(0.0f, 0.0f);
    float angularVelocity = 0.0f; // radians per second
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    bool allowSleep = true;
    bool awake = true;
    bool fixedRotation = false;
    bool bullet = false;
    bool active = true;
    void* userData = nullptr;
    float gravityScale = 1.0f;
    // The dynamic body's mass source; without one the fixtures' summed mass
    // (or 1) stands in.
    b2BodyOwner* owner = nullptr;
};

class b2Body
{
public:
    enum Flag : uint16_t
    {
        e_islandFlag = 0x0001,
        e_awakeFlag = 0x0002,
        e_autoSleepFlag = 0x0004,
        e_bulletFlag = 0x0008,
        e_fixedRotationFlag = 0x0010,
        e_activeFlag = 0x0020,
    };

    // Null while the world is locked.
    b2Fixture* CreateFixture(const b2FixtureDef* def);
    // Ignored while the world is locked.
    void DestroyFixture(b2Fixture* fixture);

    // The mass from the owner, the centre of mass and inertia from the
    // fixtures (triggers left out); then the owner's constraint update.
    void ResetMassData();
    // Ignored while the world is locked.
    void SetType(b2BodyType type);
    // Ignored while the world is locked.
    void SetTransform(const b2Vec2& position, float angle);
    void SetFixedRotation(bool fixed);
    void SetAwake(bool awake);
    void SetBullet(bool bullet);
    void SetSleepingAllowed(bool allowed);

    void SetLinearVelocity(const b2Vec2& v);
    void SetAngularVelocity(float w);
    void SetLinearDamping(float damping) { m_linearDamping = damping; }   // 1/s, >= 0
    void SetAngularDamping(float damping) { m_angularDamping = damping; } // 1/s, >= 0
    float GetAngularDamping() const { return m_angularDamping; }
    // Wakes the body.
    void ApplyForceToCenter(const b2Vec2& force);
    void ApplyTorque(float torque);
    // Wakes the body; the torque of the force about the centre of mass is
    // added too.
    void ApplyForce(const b2Vec2& force, const b2Vec2& point);

    b2BodyType GetType() const { return static_cast<b2BodyType>(m_type); }
    const b2Transform& GetTransform() const { return m_xf; }
    const b2Vec2& GetPosition() const { return m_xf.p; }
    float GetAngle() const { return m_sweep.a; }
    const b2Vec2& GetWorldCenter() const { return m_sweep.c; }
    const b2Vec2& GetLocalCenter() const { return m_sweep.localCenter; }
    const b2Sweep& GetSweep() const { return m_sweep; }
    const b2Vec2& GetLinearVelocity() const { return m_linearVelocity; }
    float GetAngularVelocity() const { return m_angularVelocity; }
    float GetMass() const { return m_mass; }
    // About the centre of mass.
    float GetInertia() const { return m_I; }
    float GetInverseMass() const { return m_invMass; }
    float GetInverseInertia() const { return m_invI; }
    bool IsAwake() const { return (m_flags & e_awakeFlag) != 0; }
    float GetGravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale) { m_gravityScale = scale; }
    bool IsActive() const { return (m_flags & e_activeFlag) != 0; }
    bool IsBullet() const { return (m_flags & e_bulletFlag) != 0; }
    bool IsFixedRotation() const { return (m_flags & e_fixedRotationFlag) != 0; }
    float GetSleepTime() const { return m_sleepTime; }
    const b2Vec2& GetForce() const { return m_force; }
    float GetTorque() const { return m_torque; }

    b2Fixture* GetFixtureList() { return m_fixtureList; }
    int GetFixtureCount() const { return m_fixtureCount; }
    b2ContactEdge* GetContactList() { return m_contactList; }
    b2JointEdge* GetJointList() { return m_jointList; }
    b2Body* GetNext() { return m_next; }
    b2World* GetWorld() { return m_world; }
    void* GetUserData() const { return m_userData; }

    // False for two static bodies and for two bodies joined by a joint
    // whose collideConnected is false; kinematic bodies collide with
    // anything.
    bool ShouldCollide(const b2Body* other) const;

private:
    friend class b2World;
    friend class b2ContactManager;
    friend class b2Contact;
    friend class b2Island;
    friend class b2ContactSolver;
    friend class b2Fixture;
    friend class b2Joint;

    b2Body(const b2BodyDef* def, b2World* world);

    void Wake()
    {
        if ((m_flags & e_awakeFlag) == 0)
        {
            m_flags |= e_awakeFlag;
            m_sleepTime = 0.0f;
        }
    }
    void Sleep();
    // Moves every fixture's proxies from the sweep's start to the current
    // transform.
    void SynchronizeFixtures();
    // The transform from the sweep's current centre and angle.
    void SynchronizeTransform();
    // Moves the sweep's start to fraction alpha and puts the body there.
    void Advance(float alpha);
    void DestroyContacts();

    int m_type;
    uint16_t m_flags;
    int m_islandIndex;
    b2Transform m_xf;
    b2Sweep m_sweep;
    b2Vec2 m_linearVelocity;
    float m_angularVelocity;
    b2Vec2 m_force;
    float m_torque;
    b2World* m_world;
    b2Body* m_prev;
    b2Body* m_next;
    b2Fixture* m_fixtureList;
    int m_fixtureCount;
    b2ContactEdge* m_contactList;
    b2JointEdge* m_jointList;
    float m_mass, m_invMass;
    float m_I, m_invI;
    float m_linearDamping;
    float m_angularDamping;
    float m_gravityScale;
    float m_sleepTime;
    void* m_userData;
    b2BodyOwner* m_owner;
};
