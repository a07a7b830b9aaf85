/*
 * Passes world contacts on to the effectors of the colliders involved and decides which colliders
 * an effector's mask lets touch. The static contact functions look at a contact once from either
 * side, build a record with "own" and "other" filled in for that side, and call the virtual hooks
 * of that side's effector. Effectors that track contacts also keep these records in m_Contacts
 * from begin to end and are registered with the physics manager. A change of the mask reaches
 * existing fixtures through RefilterColliders.
 */
#include "Runtime/Physics2D/Effector2D.h"

#include "Runtime/Foundation/Types/StoredBitField.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Player/Transform/Transform.h"

namespace effector2d
{
constexpr float kRandomScale = 1.1920930e-7f;  // 1 / 8388607
constexpr int kAwakeModeCreatedFromCode = 0;
// Either bit is enough: modes 2, 4 and 6 refilter, mode 1 does not. Creation from code is mode 0,
// which has no bit to test and is therefore compared for equality.
constexpr int kAwakeModeRefilter = 2 | 4;

Collider2D* ColliderOf(const b2Fixture* fixture)
{
    return static_cast<Collider2D*>(fixture->GetUserData());
}
} // namespace effector2d

// A xorshift generator over four 32-bit words: the three older words move down and the newest is
// mixed from the first and the last. Four zero words would give 0 forever. The low 23 bits are
// scaled, so results run from 0 to about 1, both ends included.
float EffectorRandom::Next()
{
    const uint32_t t = m_X ^ (m_X << 11);
    m_X = m_Y;
    m_Y = m_Z;
    m_Z = m_W;
    m_W = m_W ^ (m_W >> 19) ^ t ^ (t >> 8);
    return float(m_W & 0x7FFFFFu) * effector2d::kRandomScale;
}

void Effector2D::RegisterClass()
{
    RegisterClassAfterBase<Effector2D, Behaviour>("Effector2D", true);
}

template<class TransferFunction>
void Effector2D::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_UseColliderMask, "m_UseColliderMask");
    transfer.Align();
    StoredBitField mask{m_ColliderMask};
    transfer.Transfer(mask, "m_ColliderMask");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(Effector2D)

void Effector2D::ResetToDefaults()
{
    m_UseColliderMask = true;
    m_ColliderMask = 0xFFFFFFFFu;
}

void Effector2D::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    if (mode == effector2d::kAwakeModeCreatedFromCode || (mode & effector2d::kAwakeModeRefilter))
        RefilterColliders();
}

void Effector2D::CleanupBeforeDestroy()
{
    // Unlinking comes before the base cleanup, so no list still holds the node when the object
    // goes away.
    managerNode.RemoveFromList();
    Behaviour::CleanupBeforeDestroy();
}

void Effector2D::AddToManager()
{
    if (TracksContacts())
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->AddEffector(*this);
}

void Effector2D::RemoveFromManager()
{
    // TracksContacts has to answer the same here as in AddToManager, or the effector would stay
    // registered.
    if (TracksContacts())
        if (Physics2DManager* manager = GetPhysics2DManager())
            manager->RemoveEffector(*this);
}

// Needs a game object that has a Transform, since neither is tested for null.
Transform& Effector2D::GetTransform() const
{
    return *static_cast<Transform*>(GetGameObject()->QueryTransform());
}

void Effector2D::RefilterColliders()
{
    Kyvex::GameObject* gameObject = GetGameObject();
    if (!GetEnabled() || !gameObject)
        return;
    // The colliders are gathered first, so the walk over the components is finished before any
    // refiltering starts.
    std::vector<Collider2D*> colliders;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject->GetComponentClassIDAtIndex(i), Collider2D::kClassID))
            colliders.push_back(static_cast<Collider2D*>(&gameObject->GetComponentAtIndex(i)));
    for (Collider2D* collider : colliders)
        if (collider->GetEnabled() && collider->m_UsedByEffector && !collider->GetFixtures().empty())
            collider->RefilterFixtures();
}

Effector2D* Effector2D::EffectorOf(const Collider2D& collider)
{
    // A collider that has opted out yields null even while an effector is still cached.
    if (!collider.m_UsedByEffector)
        return nullptr;
    return static_cast<Effector2D*>(collider.GetCachedEffector());
}

// Fills the record as seen from one side of the contact; with ownIsA false, fixture B and its
// child index become "own". It returns false if the own side has no effector or the other side no
// collider, and the record must then not be used.
bool Effector2D::MakeRecord(b2Contact& contact, bool ownIsA, EffectorContact& record, Effector2D*& effector)
{
    b2Fixture* ownFixture = ownIsA ? contact.GetFixtureA() : contact.GetFixtureB();
    b2Fixture* otherFixture = ownIsA ? contact.GetFixtureB() : contact.GetFixtureA();
    Collider2D* own = effector2d::ColliderOf(ownFixture);
    Collider2D* other = effector2d::ColliderOf(otherFixture);
    effector = own ? EffectorOf(*own) : nullptr;
    if (!effector || !other)
        return false;
    record.ownBody = own->GetAttachedBody();
    record.ownCollider = own;
    record.ownFixture = ownFixture;
    record.ownChildIndex = ownIsA ? contact.GetChildIndexA() : contact.GetChildIndexB();
    record.otherBody = other->GetAttachedBody();
    record.otherCollider = other;
    record.otherFixture = otherFixture;
    record.otherChildIndex = ownIsA ? contact.GetChildIndexB() : contact.GetChildIndexA();
    record.contact = &contact;
    record.ownIsA = ownIsA;
    return true;
}

void Effector2D::ContactBegan(b2Contact& contact)
{
    // When both colliders have effectors, both are told, each with itself as "own".
    for (bool ownIsA : {true, false})
    {
        EffectorContact record;
        Effector2D* effector = nullptr;
        if (!MakeRecord(contact, ownIsA, record, effector))
            continue;
        // Stored before the enabled test, so a disabled effector still knows what is touching it.
        if (effector->TracksContacts())
            effector->m_Contacts.push_back(record);
        if (effector->GetEnabled())
            effector->OnContactBegin(record);
    }
}

void Effector2D::ContactPreSolve(b2Contact& contact)
{
    for (bool ownIsA : {true, false})
    {
        EffectorContact record;
        Effector2D* effector = nullptr;
        if (MakeRecord(contact, ownIsA, record, effector) && effector->GetEnabled())
            effector->OnContactPreSolve(record);
    }
}

void Effector2D::ContactEnded(b2Contact& contact)
{
    // Reads the cached effector without asking m_UsedByEffector, so a record is removed even if
    // that flag was switched off during the touch.
    for (const b2Fixture* fixture : {contact.GetFixtureA(), contact.GetFixtureB()})
        if (const Collider2D* collider = effector2d::ColliderOf(fixture))
            if (auto* effector = static_cast<Effector2D*>(collider->GetCachedEffector()))
                effector->RemoveContact(contact);
}

// Records are matched by the contact's address, which must not stay here after the end because the
// world can reuse it. One call erases at most one record and returns at once, since erase
// invalidates the iterator.
void Effector2D::RemoveContact(const b2Contact& contact)
{
    for (auto record = m_Contacts.begin(); record != m_Contacts.end(); ++record)
        if (record->contact == &contact)
        {
            m_Contacts.erase(record);
            return;
        }
}

bool Effector2D::ShouldCollide(const Collider2D& a, const Collider2D& b)
{
    if (!a.GetEnabled() || !b.GetEnabled())
        return false;
    // Both sides must agree, so the order of the arguments does not matter.
    return ColliderAccepts(a, b) && ColliderAccepts(b, a);
}

bool Effector2D::ColliderAccepts(const Collider2D& own, const Collider2D& other)
{
    if (!own.m_UsedByEffector)
        return true;
    // A collider marked for an effector but without a cached one accepts nothing.
    const Effector2D* effector = static_cast<const Effector2D*>(own.GetCachedEffector());
    if (!effector)
        return false;
    const Kyvex::GameObject* otherObject = other.GetGameObject();
    // The layer picks one mask bit, for example layer 8 tests 0x100. Masking with 31 keeps the
    // shift within the 32 bits.
    if (!otherObject || !(effector->m_ColliderMask & (1u << (otherObject->GetLayer() & 31u))))
        return false;
    const std::vector<b2Fixture*>& fixtures = other.GetFixtures();
    // The first fixture's body stands for the whole collider. The empty test must come first, as
    // front() needs an element; a collider without fixtures or on a static body is refused.
    return !fixtures.empty() && fixtures.front()->GetBody()->GetType() != b2_staticBody;
}
