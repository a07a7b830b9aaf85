/*
 * Keeps the world's contact list in step with the broad phase. AddPair turns an overlapping proxy
 * pair into at most one contact and links it into the world list and both bodies' lists; Collide
 * later walks the world list, dropping contacts that are refused or whose boxes have parted and
 * updating those with an active body. Destroy undoes the links in all three lists before the
 * memory is returned, so code that walks a list must fetch the next contact first.
 */
#include "Runtime/Physics2D/World/ContactManager.h"

#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Physics2D/World/WorldCallbacks.h"

namespace
{
// Shared by all managers until a world sets its own. Null is accepted too: a null filter refuses
// nothing and a null listener is not called.
b2ContactFilter s_defaultFilter;
b2ContactListener s_defaultListener;

// Puts the edge at the head of a body's contact-edge list.
void LinkEdge(b2ContactEdge* edge, b2Contact* contact, b2Body* other, b2ContactEdge** head)
{
    edge->contact = contact;
    edge->other = other;
    edge->prev = nullptr;
    edge->next = *head;
    if (*head)
        (*head)->prev = edge;
    *head = edge;
}

void UnlinkEdge(b2ContactEdge* edge, b2ContactEdge** head)
{
    if (edge->prev)
        edge->prev->next = edge->next;
    if (edge->next)
        edge->next->prev = edge->prev;
    if (edge == *head)
        *head = edge->next;
}
} // namespace

// A shared nonzero group decides alone: 3 and 3 collide, -3 and -3 do not. Otherwise both masks
// must accept: categories 1 and 2 with masks 2 and 4 fail, since the second mask lacks the first
// category.
bool b2ContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const b2Filter& filterA = fixtureA->GetFilterData();
    const b2Filter& filterB = fixtureB->GetFilterData();
    if (filterA.groupIndex == filterB.groupIndex && filterA.groupIndex != 0)
        return filterA.groupIndex > 0;
    return (filterA.maskBits & filterB.categoryBits) != 0 && (filterA.categoryBits & filterB.maskBits) != 0;
}

b2ContactManager::b2ContactManager(b2BlockAllocator* allocator)
    : m_contactList(nullptr), m_contactCount(0), m_contactFilter(&s_defaultFilter),
      m_contactListener(&s_defaultListener), m_allocator(allocator)
{
}

void b2ContactManager::FindNewContacts()
{
    m_broadPhase.UpdatePairs(this);
}

void b2ContactManager::AddPair(void* proxyUserDataA, void* proxyUserDataB)
{
    b2FixtureProxy* proxyA = static_cast<b2FixtureProxy*>(proxyUserDataA);
    b2FixtureProxy* proxyB = static_cast<b2FixtureProxy*>(proxyUserDataB);
    b2Fixture* fixtureA = proxyA->fixture;
    b2Fixture* fixtureB = proxyB->fixture;
    const int indexA = proxyA->childIndex;
    const int indexB = proxyB->childIndex;
    b2Body* bodyA = fixtureA->GetBody();
    b2Body* bodyB = fixtureB->GetBody();
    if (bodyA == bodyB)
        return;

    // Does the contact exist already?
    for (b2ContactEdge* edge = bodyB->GetContactList(); edge; edge = edge->next)
    {
        if (edge->other != bodyA)
            continue;
        const b2Contact* contact = edge->contact;
        const b2Fixture* fA = contact->m_fixtureA;
        const b2Fixture* fB = contact->m_fixtureB;
        const int iA = contact->m_indexA;
        const int iB = contact->m_indexB;
        // Both orders are compared because Create may have exchanged the fixtures: a circle and
        // chain pair is stored chain first and matches only the second line.
        if ((fA == fixtureA && fB == fixtureB && iA == indexA && iB == indexB) ||
            (fA == fixtureB && fB == fixtureA && iA == indexB && iB == indexA))
            return;
    }

    if (!bodyB->ShouldCollide(bodyA))
        return;
    if (m_contactFilter && !m_contactFilter->ShouldCollide(fixtureA, fixtureB))
        return;

    b2Contact* contact = b2Contact::Create(fixtureA, indexA, fixtureB, indexB, m_allocator);
    if (contact == nullptr)
        return;

    // The registry may have exchanged the two.
    fixtureA = contact->m_fixtureA;
    fixtureB = contact->m_fixtureB;
    // The bodies must follow the fixtures, because Destroy unlinks m_nodeA from the list of
    // m_fixtureA's body and m_nodeB from that of m_fixtureB's.
    bodyA = fixtureA->GetBody();
    bodyB = fixtureB->GetBody();

    contact->m_prev = nullptr;
    contact->m_next = m_contactList;
    if (m_contactList)
        m_contactList->m_prev = contact;
    m_contactList = contact;

    LinkEdge(&contact->m_nodeA, contact, bodyB, &bodyA->m_contactList);
    LinkEdge(&contact->m_nodeB, contact, bodyA, &bodyB->m_contactList);

    if (!fixtureA->IsSensor() && !fixtureB->IsSensor())
    {
        bodyA->Wake();
        bodyB->Wake();
    }
    ++m_contactCount;
}

void b2ContactManager::Destroy(b2Contact* contact)
{
    b2Body* bodyA = contact->m_fixtureA->GetBody();
    b2Body* bodyB = contact->m_fixtureB->GetBody();

    // Called while the contact is still linked and its touching flag still set, unlike the
    // EndContact sent by Update.
    if (m_contactListener && contact->IsTouching())
        m_contactListener->EndContact(contact);

    if (contact->m_prev)
        contact->m_prev->m_next = contact->m_next;
    if (contact->m_next)
        contact->m_next->m_prev = contact->m_prev;
    if (contact == m_contactList)
        m_contactList = contact->m_next;

    UnlinkEdge(&contact->m_nodeA, &bodyA->m_contactList);
    UnlinkEdge(&contact->m_nodeB, &bodyB->m_contactList);

    b2Contact::Destroy(contact, m_allocator);
    --m_contactCount;
}

void b2ContactManager::Collide()
{
    b2Contact* contact = m_contactList;
    while (contact)
    {
        b2Fixture* fixtureA = contact->m_fixtureA;
        b2Fixture* fixtureB = contact->m_fixtureB;
        b2Body* bodyA = fixtureA->GetBody();
        b2Body* bodyB = fixtureB->GetBody();

        // Tested before the sleep check, so a refused contact goes even when both bodies are
        // asleep.
        if (contact->m_flags & b2Contact::e_filterFlag)
        {
            if (!bodyB->ShouldCollide(bodyA) ||
                (m_contactFilter && !m_contactFilter->ShouldCollide(fixtureA, fixtureB)))
            {
                b2Contact* next = contact->m_next;
                Destroy(contact);
                contact = next;
                continue;
            }
            contact->m_flags &= ~b2Contact::e_filterFlag;
        }

        // A static body does not count as active even when awake. Without an active body the
        // manifold and its impulses stay as they are, ready for when a body wakes.
        const bool activeA = bodyA->IsAwake() && bodyA->m_type != b2_staticBody;
        const bool activeB = bodyB->IsAwake() && bodyB->m_type != b2_staticBody;
        if (!activeA && !activeB)
        {
            contact = contact->m_next;
            continue;
        }

        const int proxyIdA = fixtureA->m_proxies[contact->m_indexA].proxyId;
        const int proxyIdB = fixtureB->m_proxies[contact->m_indexB].proxyId;
        if (!m_broadPhase.TestOverlap(proxyIdA, proxyIdB))
        {
            b2Contact* next = contact->m_next;
            Destroy(contact);
            contact = next;
            continue;
        }

        contact->Update(m_contactListener);
        // Read after Update, so the contact must still exist when its listener calls return.
        // Contacts added meanwhile go in at the head and are not visited in this pass.
        contact = contact->m_next;
    }
}
