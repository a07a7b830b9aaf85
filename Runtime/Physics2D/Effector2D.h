#pragma once
// Effector2D: the abstract component that changes what happens to bodies
// touching the colliders of its own game object (those colliders set
// m_UsedByEffector). It holds the collider mask the contact filter consults
// (an effector collider touches only colliders on the mask's layers that
// are attached to a rigidbody), keeps one record per current world contact
// for the kinds that act every fixed step (kept while it is disabled too),
// joins the 2D manager's effector list while enabled for those kinds, and
// offers the hooks the collision listener calls at contact begin, before
// solving and at contact end.
// EffectorRandom: the pseudo-random source of the area, point and surface
// effectors; every instance starts from the same seed.
// Ownership: records name bodies, colliders, fixtures and contacts of the
// world; they live from the contact's begin to its end.
// Threading: main thread; the hooks and the filter run inside the world
// step, FixedStep in the manager's fixed step.
#include <cstdint>
#include <vector>

#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ListNode.h"

class Collider2D;
class Transform;
class b2Body;
class b2Contact;
class b2Fixture;

class EffectorRandom
{
public:
    // Steps the generator and returns a value in [0, 1].
    float Next();

private:
    uint32_t m_X = 0, m_Y = 1, m_Z = 1812433254u, m_W = 1900727103u;
};

// One world contact in which a collider of the effector's game object takes
// part; "own" is that collider's side.
struct EffectorContact
{
    b2Body* ownBody = nullptr;
    Collider2D* ownCollider = nullptr;
    b2Fixture* ownFixture = nullptr;
    int ownChildIndex = 0;
    b2Body* otherBody = nullptr;
    Collider2D* otherCollider = nullptr;
    b2Fixture* otherFixture = nullptr;
    int otherChildIndex = 0;
    b2Contact* contact = nullptr;
    bool ownIsA = false;  // the own fixture is the contact's fixture A
};

class Effector2D : public Behaviour
{
public:
    static constexpr int kClassID = 248;

    Effector2D(MemLabelIdentifier label, int mode) : Behaviour(label, mode) {}
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();

    void ResetToDefaults() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // A contact of an effector collider began (while enabled).
    virtual void OnContactBegin(const EffectorContact& contact) = 0;
    // Before the world solves a touching contact (while enabled).
    virtual void OnContactPreSolve(const EffectorContact&) {}
    // Once per fixed step while listed and holding records.
    virtual void FixedStep(float dt) = 0;
    // Whether the kind keeps records and joins the manager's effector list.
    virtual bool TracksContacts() const = 0;
    // Makes the world re-run the contact filter for the game object's
    // enabled effector colliders (nothing while disabled).
    virtual void RefilterColliders();

    // The collision listener's hooks, for both colliders of the contact.
    static void ContactBegan(b2Contact& contact);
    static void ContactPreSolve(b2Contact& contact);
    static void ContactEnded(b2Contact& contact);
    // The contact filter's rule when an effector collider's effector uses
    // its mask: both colliders enabled and each accepting the other.
    static bool ShouldCollide(const Collider2D& a, const Collider2D& b);
    // The effector of the collider when it is used by one, else null.
    static Effector2D* EffectorOf(const Collider2D& collider);

    const std::vector<EffectorContact>& GetContacts() const { return m_Contacts; }

    bool m_UseColliderMask = true;
    uint32_t m_ColliderMask = 0xFFFFFFFFu;  // one bit per layer

    ListNode<Effector2D> managerNode{this};

protected:
    Transform& GetTransform() const;

private:
    static bool ColliderAccepts(const Collider2D& own, const Collider2D& other);
    static bool MakeRecord(b2Contact& contact, bool ownIsA, EffectorContact& record, Effector2D*& effector);
    void RemoveContact(const b2Contact& contact);

    std::vector<EffectorContact> m_Contacts;
};
