// The physics manager's side of the kit's simulation events: the callbacks
// that buffer trigger events, collision records and broken joints inside
// the step's fetch, and the messages sent from those buffers afterwards.
#include <cmath>

#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Shape.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/GameObjects/DestroyObject.h"

namespace
{
// A trigger event carries one of these as its status and is compared for equality. A contact
// record's events may hold several at once and are tested bit by bit.
constexpr int kTouchFound = physics3d::kPairNotifyTouchFound;
constexpr int kTouchPersists = physics3d::kPairNotifyTouchPersists;
constexpr int kTouchLost = physics3d::kPairNotifyTouchLost;
constexpr uint16_t kRemovedShapes = physics3d::kContactRemovedShape0 | physics3d::kContactRemovedShape1;
constexpr uint8_t kRemovedTriggerShapes = physics3d::kTriggerRemovedShapeTrigger | physics3d::kTriggerRemovedShapeOther;

// The velocity a side met the other at: its body's as the step began (a
// side without a body, static, counts as at rest). After the step a body
// that hit and stopped would report the hit with no speed at all.
Vector3f VelocityAtStepStart(const Rigidbody* body)
{
    return body ? body->GetVelocityAtStepStart() : Vector3f::zero;
}

Kyvex::GameObject* GameObjectOf(const Kyvex::Component* component)
{
    return component ? component->GetGameObject() : nullptr;
}

// The body the collider belongs to, else the collider itself.
Kyvex::Component& BodyOrCollider(Collider& collider)
{
    // Decides who hears a message: a collider on a child object reports to the object that holds
    // its body.
    if (Rigidbody* body = collider.GetAttachedRigidbody())
        return *body;
    return collider;
}

void SendColliderMessage(Kyvex::GameObject* receiver, const MessageIdentifier& message, Collider& argument)
{
    if (!receiver)
        return;
    // The argument is tagged with the base Collider class whatever its kind, so a handler receives
    // a box or a mesh collider in the same way.
    MessageData data = MessageData::ObjectOfClass(&argument, Collider::kClassID);
    receiver->SendMessage(message, data);
}

bool HandlesTriggerStay(const Kyvex::Component& component)
{
    const Kyvex::GameObject* gameObject = component.GetGameObject();
    // Reads the game object's mask of handled messages, so nothing is sent to find out. A
    // component without a game object handles nothing.
    return gameObject && (gameObject->GetSupportedMessages() & Kyvex::kHasTriggerStay);
}

// Immediate destruction is refused while the messages run; a broken
// joint's own destruction lifts that around itself.
struct ForbidImmediateDestruction
{
    ForbidImmediateDestruction() { SetDestroyImmediateForbidden(true); }
    // Passes false whatever held before the scope began; no earlier state is saved.
    ~ForbidImmediateDestruction() { SetDestroyImmediateForbidden(false); }
};
} // namespace

// Keeps instance IDs and not pointers, because a joint may be destroyed before ProcessJointBreaks
// gets to it. Constraints without a joint, or whose joint is not loaded, are left out.
void PhysicsManager::onConstraintBreak(physics3d::ConstraintInfo* constraints, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* joint = static_cast<const Kyvex::Joint*>(constraints[i].userData);
        if (joint && FindLoadedObject(joint->GetInstanceID()))
            m_BrokenJoints.push_back(joint->GetInstanceID());
    }
}

void PhysicsManager::onTrigger(physics3d::TriggerPair* pairs, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const physics3d::TriggerPair& pair = pairs[i];
        if (pair.flags & kRemovedTriggerShapes)
        {
            // The shape pointers serve only as a key here and are not followed. The pair leaves
            // both sets and no event is buffered, so this report leads to no exit message.
            const TriggerPairSet::key_type key(pair.triggerShape, pair.otherShape);
            m_TriggerStayPairs.erase(key);
            m_TriggerQuietPairs.erase(key);
            continue;
        }
        // Only buffered: messages wait for SendCollisionCallbacks, since handlers must not run
        // inside the step's fetch.
        m_TriggerEvents.push_back({pair.status, static_cast<Collider*>(pair.triggerUserData),
                                   static_cast<Collider*>(pair.otherUserData)});
    }
}

void PhysicsManager::onContact(const physics3d::ContactPairHeader& header, const physics3d::ContactPair* pairs, uint32_t count)
{
    // A side whose whole actor left the scene is gone: its pointers are not
    // to be used. The survivor still hears of the touch it lost, with no
    // other collider.
    const bool removed[2] = {(header.flags & physics3d::kContactRemovedActor0) != 0,
                             (header.flags & physics3d::kContactRemovedActor1) != 0};
    // With both actors gone there is nobody left to tell.
    if (count == 0 || (removed[0] && removed[1]))
        return;
    const bool actorRemoved = removed[0] || removed[1];
    for (uint32_t i = 0; i < count; ++i)
    {
        const physics3d::ContactPair& pair = pairs[i];
        const int survivor = removed[0] ? 1 : 0;
        const uint16_t survivorShapeRemoved = survivor == 0 ? physics3d::kContactRemovedShape0 : physics3d::kContactRemovedShape1;
        // When one actor is gone, only the survivor's own shape matters. Say actor 1 was removed:
        // survivor is 0 and kContactRemovedShape0 is tested, so a pair flagged only with
        // kContactRemovedShape1 still makes a record. With both actors present, either shape's
        // removal drops the pair.
        if (actorRemoved ? (pair.flags & survivorShapeRemoved) != 0 : (pair.flags & kRemovedShapes) != 0)
            continue;
        // The fields of a removed side are not filled in below, and SendContactMessages finds no
        // receiver for that side.
        CollisionRecord& record = m_CollisionRecords.emplace_back();
        record.events = pair.events;
        if (!removed[0])
        {
            record.rigidbody0 = static_cast<Rigidbody*>(header.actorUserData[0]);
            record.collider0 = static_cast<Collider*>(pair.shapeUserData[0]);
        }
        if (!removed[1])
        {
            record.rigidbody1 = static_cast<Rigidbody*>(header.actorUserData[1]);
            record.collider1 = static_cast<Collider*>(pair.shapeUserData[1]);
        }
        const bool impulses = (pair.flags & physics3d::kContactHasImpulses) != 0;
        // Takes over the storage of a point list that SendContactMessages has emptied, which saves
        // an allocation per contact. The swap leaves the new record's empty list in the spare's
        // place, and pop_back discards it.
        if (!m_SpareContactPoints.empty())
        {
            record.points.swap(m_SpareContactPoints.back());
            m_SpareContactPoints.pop_back();
        }
        record.points.reserve(pair.pointCount);
        // The kit may report a count without point data; the record then has no points and its
        // impulse is not added to.
        for (uint32_t p = 0; pair.points && p < pair.pointCount; ++p)
        {
            const physics3d::ContactPoint& point = pair.points[p];
            record.points.push_back({record.collider0, record.collider1, FromKit(point.position), FromKit(point.normal)});
            if (impulses)
                record.totalImpulse += FromKit(point.impulse);
        }
        // Side 0's velocity minus side 1's. A body moving at (3, 0, 0) into a static collider
        // gives (3, 0, 0). A removed side has no body in the record and so counts as at rest too.
        record.relativeVelocity = VelocityAtStepStart(record.rigidbody0) - VelocityAtStepStart(record.rigidbody1);
    }
}

// The order is visible to handlers. Trigger events are handled before the stay pass, so a pair
// found in this step and put in the stay set gets its enter message and then its first stay
// message within the same call. Joints come last, after the contact messages.
void PhysicsManager::SendCollisionCallbacks()
{
    // Must cover the whole call: the passes below go on using raw collider and body pointers after
    // a handler has returned.
    ForbidImmediateDestruction forbidden;
    ProcessTriggerPairs();
    SendTriggerStay();
    SendContactMessages();
    ProcessJointBreaks();
}

// Tells both sides, each with the other's collider as argument. Take a trigger T without a body
// and a collider O on a child of body B: T's object hears of O, B's object hears of T, and O's own
// object hears of T only if O is a trigger as well. If T has a body on another object, that object
// hears of O too.
void PhysicsManager::SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message)
{
    SendColliderMessage(trigger.GetGameObject(), message, other);
    Kyvex::Component& otherReceiver = BodyOrCollider(other);
    SendColliderMessage(otherReceiver.GetGameObject(), message, trigger);
    if (otherReceiver.GetGameObject() != other.GetGameObject() && other.GetIsTrigger())
        SendColliderMessage(other.GetGameObject(), message, trigger);
    Kyvex::Component& triggerBody = BodyOrCollider(trigger);
    if (triggerBody.GetGameObject() != trigger.GetGameObject())
        SendColliderMessage(triggerBody.GetGameObject(), message, other);
}

void PhysicsManager::ProcessTriggerPairs()
{
    for (size_t i = 0; i < m_TriggerEvents.size(); ++i)
    {
        // Copied, and walked by index with the size read anew, so events appended while a handler
        // runs neither invalidate this one nor go unvisited.
        const TriggerEvent event = m_TriggerEvents[i];
        // A collider may have lost its shape since the event was buffered, and without both shapes
        // there is no key to look up.
        if (!event.trigger || !event.other || !event.trigger->GetShape() || !event.other->GetShape())
            continue;
        const TriggerPairSet::key_type key(event.trigger->GetShape(), event.other->GetShape());
        if (event.status == kTouchLost)
        {
            m_TriggerStayPairs.erase(key);
            m_TriggerQuietPairs.erase(key);
            SendTriggerMessage(*event.trigger, *event.other, kOnTriggerExit);
        }
        else if (event.status == kTouchFound)
        {
            // A pair goes to the stay set if the object of either side's body, or of the collider
            // when it has no body, handles the stay message. Otherwise it is kept in the quiet
            // set, which SendTriggerStay does not walk, until a Promote method copies it over. It
            // is stored before the enter message, so a handler already finds it there.
            const bool stays = HandlesTriggerStay(BodyOrCollider(*event.other)) || HandlesTriggerStay(BodyOrCollider(*event.trigger));
            (stays ? m_TriggerStayPairs : m_TriggerQuietPairs)[key] = TriggerPair{1, event.trigger, event.other};
            SendTriggerMessage(*event.trigger, *event.other, kOnTriggerEnter);
        }
    }
    m_TriggerEvents.clear();
}

void PhysicsManager::SendTriggerStay()
{
    for (auto entry = m_TriggerStayPairs.begin(); entry != m_TriggerStayPairs.end();)
    {
        TriggerPair& pair = entry->second;
        pair.flag = 0;
        // The key holds the shapes the pair was found with. A collider whose shape has since been
        // dropped or replaced no longer matches, and its pair ends here without a message.
        if (pair.trigger->GetShape() != entry->first.first || pair.other->GetShape() != entry->first.second)
        {
            entry = m_TriggerStayPairs.erase(entry);
            continue;
        }
        Collider& trigger = *pair.trigger;
        Collider& other = *pair.other;
        // Both colliders are taken out and the iterator moved on before the message goes out, so
        // nothing afterwards reads this entry.
        ++entry;
        SendTriggerMessage(trigger, other, kOnTriggerStay);
    }
}

void PhysicsManager::SendContactMessages()
{
    struct EventMessage
    {
        int event;
        // A record with both found and lost set sends enter before exit; the array's order decides
        // this, not the bits' values.
        const MessageIdentifier& message;
    } const order[] = {{kTouchFound, kOnCollisionEnter}, {kTouchLost, kOnCollisionExit}, {kTouchPersists, kOnCollisionStay}};
    for (CollisionRecord& record : m_CollisionRecords)
        for (const EventMessage& step : order)
        {
            if (!(record.events & step.event))
                continue;
            for (uint8_t side = 0; side < 2; ++side)
            {
                Rigidbody* body = side == 0 ? record.rigidbody0 : record.rigidbody1;
                Collider* collider = side == 0 ? record.collider0 : record.collider1;
                // The body's object is preferred over the collider's. A removed side has neither
                // and is skipped.
                Kyvex::GameObject* receiver = body ? GameObjectOf(body) : GameObjectOf(collider);
                if (!receiver)
                    continue;
                // Both receivers are given the same record, so the side must be set anew before
                // each send for the handler to tell which half is its own.
                record.side = side;
                MessageData data;
                data.type = kMessageParameterCollision;
                // Points into the buffer that is cleared below; a handler has to copy what it
                // wants to keep.
                data.data.record = &record;
                receiver->SendMessage(step.message, data);
            }
        }
    for (CollisionRecord& record : m_CollisionRecords)
    {
        // Clearing keeps the list's capacity, which is what makes it worth handing back to
        // onContact.
        record.points.clear();
        m_SpareContactPoints.push_back(std::move(record.points));
    }
    m_CollisionRecords.clear();
}

// Each joint is looked up twice by its ID, before the message and again before destruction,
// because the handler may itself have got rid of it. An inactive object gets no message, but its
// joint is destroyed all the same.
void PhysicsManager::ProcessJointBreaks()
{
    auto resolvedJoint = [](int instanceID) -> Kyvex::Joint* {
        Object* object = FindLoadedObject(instanceID);
        return object && IsDerivedFrom(object->GetClassID(), Kyvex::Joint::kClassID) ? static_cast<Kyvex::Joint*>(object)
                                                                                   : nullptr;
    };
    for (size_t i = 0; i < m_BrokenJoints.size(); ++i)
    {
        const int instanceID = m_BrokenJoints[i];
        Kyvex::Joint* joint = resolvedJoint(instanceID);
        if (joint && joint->GetGameObject() && joint->GetGameObject()->IsActive())
        {
            Vector3f force, torque;
            joint->GetCurrentForces(force, torque);
            MessageData data;
            data.type = kMessageParameterFloat;
            // The handler gets the length of the force only: (3, 4, 0) arrives as 5, and the
            // torque is not passed on.
            data.data.floatValue = Magnitude(force);
            joint->GetGameObject()->SendMessage(kOnJointBreak, data);
        }
        joint = resolvedJoint(instanceID);
        if (joint && joint->GetGameObject())
        {
            // Lifted for this one call and set again at once, so the next joint's handler runs
            // under the ban.
            SetDestroyImmediateForbidden(false);
            DestroyObjectWithChecks(joint);
            SetDestroyImmediateForbidden(true);
        }
    }
    m_BrokenJoints.clear();
}
