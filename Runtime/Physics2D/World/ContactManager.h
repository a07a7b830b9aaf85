#pragma once
// Owns the broad phase and the world's contact list: makes contacts from new
// broad-phase pairs, updates every contact once per step (destroying those
// whose boxes parted or that the filter now refuses) and destroys contacts
// on request, telling the listener about touching ones.

#include "Runtime/Physics2D/World/BroadPhase.h"

class b2BlockAllocator;
class b2Contact;
class b2ContactFilter;
class b2ContactListener;

class b2ContactManager
{
public:
    explicit b2ContactManager(b2BlockAllocator* allocator);

    // The broad phase's pair update: AddPair for every new pair.
    void FindNewContacts();
    // The broad phase's callback, with two b2FixtureProxy.
    void AddPair(void* proxyUserDataA, void* proxyUserDataB);
    // The first phase of a step: filter, overlap and manifold updates.
    void Collide();
    void Destroy(b2Contact* contact);

    b2BroadPhase m_broadPhase;
    b2Contact* m_contactList;
    int m_contactCount;
    b2ContactFilter* m_contactFilter;
    b2ContactListener* m_contactListener;
    b2BlockAllocator* m_allocator;
};
