#pragma once
// A contact between two fixture children whose fat boxes overlap in the
// broad phase and that pass the filters: their manifold, the mixed friction
// and restitution, and flags. Each contact is linked into the world's list
// and, through one edge per body, into both bodies' contact lists.
//
// Contacts are made and destroyed by the contact manager; the engine's
// listener and effectors may write the friction, restitution and the enabled
// and keep-disabled flags when a contact begins. A keep-disabled contact is
// never re-enabled by its own update.

#include <cstdint>

#include "Runtime/Physics2D/World/Collision.h"
#include "Runtime/Physics2D/World/Shape.h"

class b2Body;
class b2BlockAllocator;
class b2Contact;
class b2ContactListener;
class b2Fixture;

// A contact as one body sees it.
struct b2ContactEdge
{
    b2Body* other;
    b2Contact* contact;
    b2ContactEdge* prev;
    b2ContactEdge* next;
};

class b2Contact
{
public:
    enum Flag : uint32_t
    {
        e_islandFlag = 0x0001,
        e_touchingFlag = 0x0002,
        e_enabledFlag = 0x0004,
        e_filterFlag = 0x0008,
        e_toiFlag = 0x0020,
        e_keepDisabledFlag = 0x0040,
    };

    virtual void Evaluate(b2Manifold* manifold, const b2Transform& xfA, const b2Transform& xfB) = 0;
    virtual ~b2Contact() = default;

    b2Manifold* GetManifold() { return &m_manifold; }
    const b2Manifold* GetManifold() const { return &m_manifold; }
    void GetWorldManifold(b2WorldManifold* worldManifold) const;
    bool IsTouching() const { return (m_flags & e_touchingFlag) != 0; }
    bool IsEnabled() const { return (m_flags & e_enabledFlag) != 0; }
    void SetEnabled(bool enabled);
    bool IsKeptDisabled() const { return (m_flags & e_keepDisabledFlag) != 0; }
    void SetKeepDisabled(bool keep);
    // Has the filters consulted again at the next Collide.
    void FlagForFiltering() { m_flags |= e_filterFlag; }
    uint32_t GetFlags() const { return m_flags; }

    b2Contact* GetNext() { return m_next; }
    b2Fixture* GetFixtureA() { return m_fixtureA; }
    b2Fixture* GetFixtureB() { return m_fixtureB; }
    int GetChildIndexA() const { return m_indexA; }
    int GetChildIndexB() const { return m_indexB; }
    float GetFriction() const { return m_friction; }
    void SetFriction(float friction) { m_friction = friction; }
    float GetRestitution() const { return m_restitution; }
    void SetRestitution(float restitution) { m_restitution = restitution; }
    float GetTangentSpeed() const { return m_tangentSpeed; }
    int GetToiCount() const { return m_toiCount; }

    // Through the registry; null when the two shape types never collide.
    static b2Contact* Create(b2Fixture* fixtureA, int indexA, b2Fixture* fixtureB, int indexB,
                             b2BlockAllocator* allocator);
    static void Destroy(b2Contact* contact, b2BlockAllocator* allocator);

protected:
    friend class b2ContactManager;
    friend class b2World;
    friend class b2Island;
    friend class b2ContactSolver;
    friend class b2Body;
    friend class b2Fixture;

    b2Contact(b2Fixture* fixtureA, int indexA, b2Fixture* fixtureB, int indexB);
    // Refreshes the manifold (or, for sensors, the overlap) and calls the
    // listener (may be null).
    void Update(b2ContactListener* listener);

    uint32_t m_flags;
    b2Contact* m_prev;
    b2Contact* m_next;
    b2ContactEdge m_nodeA;
    b2ContactEdge m_nodeB;
    b2Fixture* m_fixtureA;
    b2Fixture* m_fixtureB;
    int m_indexA;
    int m_indexB;
    b2Manifold m_manifold;
    int m_toiCount;
    float m_toi;
    float m_friction;
    float m_restitution;
    float m_tangentSpeed;
};

// sqrt(friction A x friction B)
inline float b2MixFriction(float friction1, float friction2)
{
    return std::sqrt(friction1 * friction2);
}

// The larger restitution.
inline float b2MixRestitution(float restitution1, float restitution2)
{
    return restitution1 > restitution2 ? restitution1 : restitution2;
}
