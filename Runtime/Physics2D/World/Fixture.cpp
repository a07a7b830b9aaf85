/*
 * Manages a fixture's life between its body, the block allocator and the broad phase. Create
 * clones the shape and reserves one proxy slot per child; CreateProxies fills the slots and
 * Synchronize moves them with the body. DestroyProxies has to run before Destroy, which frees the
 * memory. Filter changes go through Refilter, which reaches existing contacts and the broad phase.
 */
#include "Runtime/Physics2D/World/Fixture.h"

#include <new>

#include "Runtime/Physics2D/World/BlockAllocator.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/BroadPhase.h"
#include "Runtime/Physics2D/World/ChainShape.h"
#include "Runtime/Physics2D/World/CircleShape.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/EdgeShape.h"
#include "Runtime/Physics2D/World/PolygonShape.h"
#include "Runtime/Physics2D/World/World.h"

namespace
{
// The allocator is given the block size on Free, so this must match the size Clone allocated for
// the concrete type. A new shape type needs a case here.
int ShapeSize(b2Shape::Type type)
{
    switch (type)
    {
    case b2Shape::e_circle:
        return sizeof(b2CircleShape);
    case b2Shape::e_edge:
        return sizeof(b2EdgeShape);
    case b2Shape::e_polygon:
        return sizeof(b2PolygonShape);
    case b2Shape::e_chain:
        return sizeof(b2ChainShape);
    default:
        b2Assert(false);
        return 0;
    }
}
} // namespace

void b2Fixture::Create(b2BlockAllocator* allocator, b2Body* body, const b2FixtureDef* def)
{
    m_userData = def->userData;
    m_friction = def->friction;
    m_restitution = def->restitution;
    m_body = body;
    m_next = nullptr;
    m_filter = def->filter;
    m_isSensor = def->isSensor;
    m_shape = def->shape->Clone(allocator);

    const int childCount = m_shape->GetChildCount();
    m_proxies = static_cast<b2FixtureProxy*>(allocator->Allocate(childCount * sizeof(b2FixtureProxy)));
    // Slots start out marked as absent from the broad phase, and m_proxyCount stays 0 until
    // CreateProxies runs.
    for (int i = 0; i < childCount; ++i)
    {
        m_proxies[i].fixture = nullptr;
        m_proxies[i].proxyId = b2BroadPhase::e_nullProxy;
    }
    m_proxyCount = 0;
    m_density = def->density;
}

void b2Fixture::Destroy(b2BlockAllocator* allocator)
{
    b2Assert(m_proxyCount == 0);
    // The array's size comes from the shape's child count, so it has to be freed while the shape
    // still exists.
    allocator->Free(m_proxies, m_shape->GetChildCount() * sizeof(b2FixtureProxy));
    m_proxies = nullptr;
    // Read the type before the destructor runs; the object can't be asked afterwards.
    const int size = ShapeSize(m_shape->GetType());
    m_shape->~b2Shape();
    allocator->Free(m_shape, size);
    m_shape = nullptr;
}

void b2Fixture::CreateProxies(b2BroadPhase* broadPhase, const b2Transform& xf)
{
    b2Assert(m_proxyCount == 0);
    m_proxyCount = m_shape->GetChildCount();
    for (int i = 0; i < m_proxyCount; ++i)
    {
        b2FixtureProxy* proxy = m_proxies + i;
        m_shape->ComputeAABB(&proxy->aabb, xf, i);
        // The broad phase keeps the slot's address as user data, so the proxy array must stay in
        // place while its proxies exist.
        proxy->proxyId = broadPhase->CreateProxy(proxy->aabb, proxy);
        proxy->fixture = this;
        proxy->childIndex = i;
    }
}

void b2Fixture::DestroyProxies(b2BroadPhase* broadPhase)
{
    for (int i = 0; i < m_proxyCount; ++i)
    {
        broadPhase->DestroyProxy(m_proxies[i].proxyId);
        m_proxies[i].proxyId = b2BroadPhase::e_nullProxy;
    }
    m_proxyCount = 0;
}

void b2Fixture::Synchronize(b2BroadPhase* broadPhase, const b2Transform& xf1, const b2Transform& xf2)
{
    for (int i = 0; i < m_proxyCount; ++i)
    {
        b2FixtureProxy* proxy = m_proxies + i;
        b2AABB aabb1, aabb2;
        m_shape->ComputeAABB(&aabb1, xf1, proxy->childIndex);
        m_shape->ComputeAABB(&aabb2, xf2, proxy->childIndex);
        // Covering both transforms keeps a fast body from skipping over something between them: a
        // box spanning x 0 to 1 that moves by 5 gives a proxy spanning 0 to 6.
        proxy->aabb.Combine(aabb1, aabb2);
        broadPhase->MoveProxy(proxy->proxyId, proxy->aabb, xf2.p - xf1.p);
    }
}

void b2Fixture::SetFilterData(const b2Filter& filter)
{
    m_filter = filter;
    Refilter();
}

void b2Fixture::Refilter()
{
    if (m_body == nullptr)
        return;
    for (b2ContactEdge* edge = m_body->GetContactList(); edge; edge = edge->next)
    {
        b2Contact* contact = edge->contact;
        if (contact->GetFixtureA() == this || contact->GetFixtureB() == this)
            contact->FlagForFiltering();
    }
    b2World* world = m_body->GetWorld();
    if (world == nullptr)
        return;
    b2BroadPhase* broadPhase = &world->m_contactManager.m_broadPhase;
    // Flagging reaches only pairs that already have a contact. Touching the proxies makes the
    // broad phase look again for pairs the old filter had rejected.
    for (int i = 0; i < m_proxyCount; ++i)
        broadPhase->TouchProxy(m_proxies[i].proxyId);
}
