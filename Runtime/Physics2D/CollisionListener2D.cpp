/*
 * Folds the world's fixture contacts into one record per pair of colliders and turns those records
 * into enter, stay and exit messages. BeginContact, PreSolve and EndContact only update the table
 * during the step; SendCollisionCallbacks later copies what is due into a queue and sends from
 * there. Colliders being rebuilt or removed change the record states, and so decide whether a pair
 * continues, exits or vanishes. The contact filter at the end decides which fixtures may touch at
 * all.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/World/Body.h"
#include "Runtime/Physics2D/World/Collision.h"
#include "Runtime/Physics2D/World/Contact.h"
#include "Runtime/Physics2D/World/Fixture.h"
#include "Runtime/Physics2D/World/Shape.h"

namespace collision_listener
{
Collider2D* ColliderOf(const b2Fixture* fixture)
{
    // The pointer is the one CreateFixtures stored; it is null for a fixture no collider made, so
    // callers test it.
    return static_cast<Collider2D*>(fixture->GetUserData());
}

bool IsLive(const Collider2D* collider)
{
    return collider && collider->GetGameObject() && collider->GetGameObject()->IsActive() && collider->GetEnabled();
}

Vector2f ToVector(const b2Vec2& v)
{
    return Vector2f(v.x, v.y);
}

// The velocity of the body's material at world point p.
b2Vec2 PointVelocity(const b2Body& body, const b2Vec2& p)
{
    // A turning body adds w times the perpendicular of r: w = 2 and r = (1, 0) add (0, 2) to the
    // linear velocity.
    const b2Vec2 r = p - body.GetWorldCenter();
    const float w = body.GetAngularVelocity();
    return body.GetLinearVelocity() + b2Vec2(-w * r.y, w * r.x);
}

// Holds references, so the identifiers must outlive the static tables built from it.
struct Messages
{
    const MessageIdentifier& enter;
    const MessageIdentifier& exit;
    const MessageIdentifier& stay;
    const MessageIdentifier& For(int state) const
    {
        return state == Collision2DRecord::kEnter ? enter : state == Collision2DRecord::kExit ? exit : stay;
    }
};
} // namespace collision_listener

// Presents the record from the receiver's side. With reverse set the receiver is side A, so the
// other party is B and both vectors change sign. A normal of (0, 1) from A to B reads (0, -1) for
// A, pointing at the receiver either way.
Collision2DView ViewForReceiver(const Collision2DRecord& record)
{
    Collision2DView view;
    const float sign = record.reverse ? -1.0f : 1.0f;
    view.rigidbody = record.reverse ? record.rigidbodyB : record.rigidbodyA;
    view.collider = record.reverse ? record.colliderB : record.colliderA;
    view.own = record.reverse ? record.colliderA : record.colliderB;
    view.normal = record.normal * sign;
    view.relativeVelocity = record.relativeVelocity * sign;
    view.pointCount = record.pointCount;
    view.points[0] = record.points[0];
    view.points[1] = record.points[1];
    view.enabled = record.enabled;
    return view;
}

size_t CollisionListener2D::KeyHash::operator()(const Key& key) const
{
    // Puts one ID in the high half and the other in the low half: IDs 1 and 2 give 0x100000002.
    return std::hash<long long>()((static_cast<long long>(key.firstID) << 32) ^ static_cast<unsigned>(key.secondID));
}

CollisionListener2D::Key CollisionListener2D::MakeKey(const Collider2D* a, const Collider2D* b)
{
    const int idA = a->GetInstanceID(), idB = b->GetInstanceID();
    // Orders by instance ID, so both orders of a pair reach one entry: IDs (7, 3) and (3, 7) both
    // make the key (3, 7). The record keeps the contact's own A and B, which need not match this
    // order.
    return idB < idA ? Key{b, a, idB, idA} : Key{a, b, idA, idB};
}

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    Collider2D* colliderA = collision_listener::ColliderOf(fixtureA);
    Collider2D* colliderB = collision_listener::ColliderOf(fixtureB);
    if (!colliderA || !colliderB)
        return;
    // Runs before the enabled flag is read, so that a change the effector makes to the contact
    // reaches the record.
    Effector2D::ContactBegan(*contact);
    const bool enabled = contact->IsEnabled();
    auto [entry, inserted] = m_Contacts.try_emplace(MakeKey(colliderA, colliderB));
    Collision2DRecord& record = entry->second;
    bool revive = false;
    if (!inserted)
    {
        record.enabled = enabled;
        // Another fixture pair of the same two colliders: count it and send no new enter. Two
        // touching fixture pairs give a count of 2, and only the second end closes the pair.
        if (record.state == Collision2DRecord::kEnter || record.state == Collision2DRecord::kStay)
        {
            ++record.touchingCount;
            return;
        }
        // A reported pair touching again before its exit went out (or after
        // a rebuild) continues: a second enter would have no exit before it.
        revive = record.state == Collision2DRecord::kRecreating || record.state == Collision2DRecord::kExit;
    }
    // A continued pair keeps its flag, so its later end still produces an exit.
    if (!revive)
        record.reported = false;
    record.enabled = enabled;
    // Starts again at 1, not one more than before, because the earlier touches of this entry have
    // ended or were dropped.
    record.touchingCount = 1;
    // Looked up now and stored, so the messages and RemoveRigidbodyContacts work from the
    // rigidbodies as they were when the touch began.
    record.rigidbodyA = colliderA->GetAttachedRigidbody();
    record.rigidbodyB = colliderB->GetAttachedRigidbody();
    record.colliderA = colliderA;
    record.colliderB = colliderB;
    record.reverse = false;
    record.state = revive ? Collision2DRecord::kStay : Collision2DRecord::kEnter;
    // One sensor is enough to make the pair send trigger messages instead of collision messages.
    record.trigger = fixtureA->IsSensor() || fixtureB->IsSensor();
    record.pointCount = 0;
    record.relativeVelocity = Vector2f(0.0f, 0.0f);
}

// Gives end() when either fixture has no collider, as it does for an unknown pair, so callers need
// a single test.
CollisionListener2D::Table::iterator CollisionListener2D::FindEntry(b2Contact* contact)
{
    const Collider2D* colliderA = collision_listener::ColliderOf(contact->GetFixtureA());
    const Collider2D* colliderB = collision_listener::ColliderOf(contact->GetFixtureB());
    return colliderA && colliderB ? m_Contacts.find(MakeKey(colliderA, colliderB)) : m_Contacts.end();
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    const auto entry = FindEntry(contact);
    if (entry == m_Contacts.end())
        return;
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    // A contact marked as kept disabled is switched off again at each solve and its effector is
    // not asked.
    if (contact->IsKeptDisabled())
        contact->SetEnabled(false);
    else
        Effector2D::ContactPreSolve(*contact);
    Collision2DRecord& record = entry->second;
    record.enabled = contact->IsEnabled();
    // Pairs that are dropped or on their way out keep the geometry they had.
    if (record.state != Collision2DRecord::kEnter && record.state != Collision2DRecord::kStay &&
        record.state != Collision2DRecord::kRecreating)
        return;
    const b2Manifold* manifold = contact->GetManifold();
    // Each fixture contact overwrites the record, so with several the last one solved supplies
    // points, normal and velocity.
    record.pointCount = manifold->pointCount;
    if (manifold->pointCount == 0)
        return;
    const b2Body& bodyA = *fixtureA->GetBody();
    const b2Body& bodyB = *fixtureB->GetBody();
    b2WorldManifold world;
    world.Initialize(manifold, bodyA.GetTransform(), fixtureA->GetShape()->m_radius, bodyB.GetTransform(),
                     fixtureB->GetShape()->m_radius);
    record.normal = collision_listener::ToVector(world.normal);
    // A 2D manifold has at most two points, the size of the record's arrays.
    for (int i = 0; i < manifold->pointCount && i < 2; ++i)
    {
        record.points[i] = collision_listener::ToVector(world.points[i]);
        record.separations[i] = world.separations[i];
    }
    const b2Vec2& p = world.points[0];
    // The velocity of B against A at the first point only. ViewForReceiver relies on this order
    // when it flips the sign.
    record.relativeVelocity = collision_listener::ToVector(collision_listener::PointVelocity(bodyB, p) -
                                                           collision_listener::PointVelocity(bodyA, p));
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    // The effector is told before the flags below are reset, so it still sees the contact as it
    // was.
    if (collision_listener::ColliderOf(contact->GetFixtureA()) && collision_listener::ColliderOf(contact->GetFixtureB()))
        Effector2D::ContactEnded(*contact);
    // The contact object can outlive the touch while the fixtures' bounds still overlap; without
    // this a later touch would start out disabled.
    contact->SetKeepDisabled(false);
    contact->SetEnabled(true);
    const auto entry = FindEntry(contact);
    if (entry == m_Contacts.end())
        return;
    const Collider2D* colliderA = collision_listener::ColliderOf(contact->GetFixtureA());
    const Collider2D* colliderB = collision_listener::ColliderOf(contact->GetFixtureB());
    Collision2DRecord& record = entry->second;
    if (--record.touchingCount > 0)
        return;
    // A collider that is inactive or disabled ends its pairs without an exit message.
    if (!collision_listener::IsLive(colliderA) || !collision_listener::IsLive(colliderB))
    {
        record.state = Collision2DRecord::kNone;
        return;
    }
    // States set by DestroyFixtures must survive the ends it causes: kRecreating waits for a new
    // touch or for the next send.
    if (record.state == Collision2DRecord::kNone || record.state == Collision2DRecord::kRecreating)
        return;
    // An exit goes out only if an enter did. A pair that touched and parted between two sends
    // leaves no trace.
    if (record.reported)
        record.state = Collision2DRecord::kExit;
    else
        m_Contacts.erase(entry);
}

void CollisionListener2D::SendCollisionCallbacks()
{
    // Collects first and sends afterwards, because a message handler may destroy or rebuild
    // colliders and so change the table under the iterator.
    for (auto entry = m_Contacts.begin(); entry != m_Contacts.end();)
    {
        Collision2DRecord& record = entry->second;
        switch (record.state)
        {
        case Collision2DRecord::kNone:
            entry = m_Contacts.erase(entry);
            continue;
        // No new touch came since the rebuild, so the pair has really parted and gets its exit
        // now.
        case Collision2DRecord::kRecreating:
            record.state = Collision2DRecord::kExit;
            [[fallthrough]];
        case Collision2DRecord::kExit:
            m_Queue.push_back(record);
            entry = m_Contacts.erase(entry);
            continue;
        default:
        {
            record.reported = true;
            const bool bothAsleep = record.rigidbodyA && record.rigidbodyB && record.rigidbodyA->IsSleeping() &&
                                    record.rigidbodyB->IsSleeping();
            // Stay is held back only when both sides have a rigidbody and both sleep; an enter
            // always goes out.
            if (record.state == Collision2DRecord::kEnter || !bothAsleep)
                m_Queue.push_back(record);
            // Set after the copy, so the queue still says enter while the table moves on to stay.
            record.state = Collision2DRecord::kStay;
            ++entry;
        }
        }
    }
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool changeStopsCallbacks = settings && settings->m_ChangeStopsCallbacks;
    // Indexed, since handlers can mark queued records through DropQueued while the loop runs.
    for (size_t i = 0; i < m_Queue.size(); ++i)
        SendRecord(m_Queue[i], changeStopsCallbacks);
    m_Queue.clear();
}

void CollisionListener2D::SendRecord(Collision2DRecord& record, bool changeStopsCallbacks)
{
    static const collision_listener::Messages kTriggerMessages = {kOnTriggerEnter2D, kOnTriggerExit2D, kOnTriggerStay2D};
    static const collision_listener::Messages kCollisionMessages = {kOnCollisionEnter2D, kOnCollisionExit2D,
                                                                    kOnCollisionStay2D};
    // Per side: its rigidbody, then its collider unless it shares the
    // rigidbody's game object (which the rigidbody's send reaches already).
    auto sameObject = [](const Rigidbody2D* body, const Collider2D* collider) {
        return body && collider && body->GetGameObject() == collider->GetGameObject();
    };
    Kyvex::Component* receivers[4] = {
        record.rigidbodyA, sameObject(record.rigidbodyA, record.colliderA) ? nullptr : record.colliderA,
        record.rigidbodyB, sameObject(record.rigidbodyB, record.colliderB) ? nullptr : record.colliderB};
    // Chosen once, before any handler can alter the record's state, so the sides get the same
    // message.
    const MessageIdentifier& message = (record.trigger ? kTriggerMessages : kCollisionMessages).For(record.state);
    bool first = true;
    for (int slot = 0; slot < 4; ++slot)
    {
        Kyvex::Component* receiver = receivers[slot];
        if (!receiver)
            continue;
        // With the setting on, a handler that removes or rebuilds one of the colliders stops the
        // receivers after it; the state was changed by DropQueued.
        if (!first && changeStopsCallbacks &&
            (record.state == Collision2DRecord::kNone || record.state == Collision2DRecord::kRecreating))
            return;
        first = false;
        const bool sideA = slot < 2;
        MessageData data;
        // A trigger message carries just the other side's collider, with no contact geometry.
        if (record.trigger)
            data = MessageData::ObjectOfClass(sideA ? record.colliderB : record.colliderA, Collider2D::kClassID);
        else
        {
            // Set anew for each receiver, because both sides share this one record and
            // ViewForReceiver reads the flag.
            record.reverse = sideA;
            data.type = kMessageParameterCollision2D;
            // Points into the queue, which is emptied after the sends, so a handler must copy what
            // it wants to keep.
            data.data.record = &record;
        }
        receiver->SendMessage(message, data);
    }
}

template<class Predicate>
void CollisionListener2D::DropQueued(Predicate matches)
{
    // Marks and does not erase, since SendCollisionCallbacks may be walking the queue by index.
    for (Collision2DRecord& queued : m_Queue)
        if (matches(queued))
            queued.state = Collision2DRecord::kNone;
}

void CollisionListener2D::SetColliderContactState(const Collider2D& collider, int state)
{
    // A pair already dropped stays dropped; a later rebuild must not turn it into one that
    // continues.
    for (auto& [key, record] : m_Contacts)
        if (key.Contains(&collider) && record.state != Collision2DRecord::kNone)
            record.state = state;
    DropQueued([&](const Collision2DRecord& r) { return r.colliderA == &collider || r.colliderB == &collider; });
}

void CollisionListener2D::RemoveColliderContacts(const Collider2D& collider)
{
    // Erases at once, so no exit follows. Taking the iterator erase returns keeps the walk valid.
    for (auto entry = m_Contacts.begin(); entry != m_Contacts.end();)
        entry = entry->first.Contains(&collider) ? m_Contacts.erase(entry) : std::next(entry);
    DropQueued([&](const Collision2DRecord& r) { return r.colliderA == &collider || r.colliderB == &collider; });
}

void CollisionListener2D::RemoveRigidbodyContacts(const Rigidbody2D& rigidbody)
{
    // The key holds only colliders, so the rigidbodies have to be matched in the records
    // themselves.
    auto holds = [&](const Collision2DRecord& r) { return r.rigidbodyA == &rigidbody || r.rigidbodyB == &rigidbody; };
    for (auto entry = m_Contacts.begin(); entry != m_Contacts.end();)
        entry = holds(entry->second) ? m_Contacts.erase(entry) : std::next(entry);
    DropQueued(holds);
}

void CollisionListener2D::Clear()
{
    m_Contacts.clear();
    m_Queue.clear();
}

bool ContactFilter2D::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    // Two bodies that are not dynamic, such as kinematic against static, meet only if one fixture
    // is a sensor.
    if (fixtureA->GetBody()->GetType() != b2_dynamicBody && fixtureB->GetBody()->GetType() != b2_dynamicBody &&
        !fixtureA->IsSensor() && !fixtureB->IsSensor())
        return false;
    const Collider2D* colliderA = collision_listener::ColliderOf(fixtureA);
    const Collider2D* colliderB = collision_listener::ColliderOf(fixtureB);
    // Without a collider on both sides there are no layers or effectors to ask, so the contact is
    // allowed.
    if (!colliderA || !colliderB)
        return true;
    if (!colliderA->GetEnabled() || !colliderB->GetEnabled())
        return false;
    auto usesMask = [](const Collider2D& collider) {
        const Effector2D* effector = Effector2D::EffectorOf(collider);
        return effector && effector->m_UseColliderMask;
    };
    // One effector with its own mask is enough: its answer replaces the project's layer matrix,
    // which is then not consulted.
    if (usesMask(*colliderA) || usesMask(*colliderB))
        return Effector2D::ShouldCollide(*colliderA, *colliderB);
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const Kyvex::GameObject* objectA = colliderA->GetGameObject();
    const Kyvex::GameObject* objectB = colliderB->GetGameObject();
    // A missing settings object or game object means nothing is ignored.
    if (settings && objectA && objectB &&
        settings->GetIgnoreLayerCollision(int(objectA->GetLayer()), int(objectB->GetLayer())))
        return false;
    return true;
}
