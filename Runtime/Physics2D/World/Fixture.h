#pragma once
// A fixture attaches one shape to a body with its material (friction,
// restitution, density), a collision filter and a sensor flag, and enters
// each child of the shape into the broad phase as a proxy. Fixtures are made
// and destroyed by their body (b2Body::CreateFixture / DestroyFixture) and
// live in the world's block allocator; the engine's collider is their user
// data.

#include <cstdint>

#include "Runtime/Physics2D/World/Collision.h"
#include "Runtime/Physics2D/World/Shape.h"

class b2BlockAllocator;
class b2Body;
class b2BroadPhase;
class b2Fixture;

// Which fixtures may collide: same non-zero group -> collide exactly when the
// group is positive; otherwise category and mask must match both ways.
struct b2Filter
{
    uint16_t categoryBits = 0x0001;
    uint16_t maskBits = 0xFFFF;
    int16_t groupIndex = 0;
};

struct b2FixtureDef
{
    const b2Shape* shape = nullptr; // copied by the fixture
    void* userData = nullptr;
    float friction = 0.2f;
    float restitution = 0.0f;
    float density = 0.0f; // mass per area
    bool isSensor = false;
    b2Filter filter;
};

// One shape child's entry in the broad phase.
struct b2FixtureProxy
{
    b2AABB aabb;
    b2Fixture* fixture;
    int childIndex;
    int proxyId; // -1: not in the broad phase
};

class b2Fixture
{
public:
    b2Shape::Type GetType() const { return m_shape->GetType(); }
    b2Shape* GetShape() { return m_shape; }
    const b2Shape* GetShape() const { return m_shape; }
    b2Body* GetBody() { return m_body; }
    const b2Body* GetBody() const { return m_body; }
    b2Fixture* GetNext() { return m_next; }
    bool IsSensor() const { return m_isSensor; }
    const b2Filter& GetFilterData() const { return m_filter; }
    // Changes the filter and has the body's contacts with this fixture
    // filtered again (Refilter).
    void SetFilterData(const b2Filter& filter);
    // Flags this fixture's contacts for filtering and touches its proxies.
    void Refilter();
    void* GetUserData() const { return m_userData; }
    float GetDensity() const { return m_density; }
    float GetFriction() const { return m_friction; }
    float GetRestitution() const { return m_restitution; }
    int GetProxyCount() const { return m_proxyCount; }
    const b2FixtureProxy& GetProxy(int index) const { return m_proxies[index]; }

private:
    friend class b2Body;
    friend class b2World;
    friend class b2ContactManager;

    b2Fixture() = default;
    void Create(b2BlockAllocator* allocator, b2Body* body, const b2FixtureDef* def);
    // Returns the proxy array and the shape to the allocator.
    void Destroy(b2BlockAllocator* allocator);
    void CreateProxies(b2BroadPhase* broadPhase, const b2Transform& xf);
    void DestroyProxies(b2BroadPhase* broadPhase);
    // Moves the proxies to the union of the children's boxes at both
    // transforms.
    void Synchronize(b2BroadPhase* broadPhase, const b2Transform& xf1, const b2Transform& xf2);

    float m_density;
    b2Fixture* m_next;
    b2Body* m_body;
    b2Shape* m_shape;
    float m_friction;
    float m_restitution;
    b2FixtureProxy* m_proxies;
    int m_proxyCount;
    b2Filter m_filter;
    bool m_isSensor;
    void* m_userData;
};
