#include "Kits/Physics3D/ContactReporter.h"

#include "BulletCollision/BroadphaseCollision/btDispatcher.h"
#include "BulletCollision/CollisionDispatch/btCollisionObject.h"
#include "BulletCollision/NarrowPhaseCollision/btPersistentManifold.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"

namespace physics3d
{
namespace
{
RigidActor* ActorOf(const btCollisionObject* object)
{
    return static_cast<RigidActor*>(object->getUserPointer());
}

// The event a pair reports for a change, or 0 when it did not ask for it.
uint16_t Requested(uint16_t pairFlags, bool trigger, uint16_t event)
{
    if (trigger)
        return event == kPairNotifyTouchPersists ? 0 : event;
    return pairFlags & event;
}

struct ActorPairEvents
{
    ContactPairHeader header;
    std::vector<ContactPair> pairs;
};
} // namespace

ContactReporter::Touch& ContactReporter::TouchOf(std::map<Key, Touch>& touches, Shape& a, Shape& b, uint16_t pairFlags)
{
    Shape* first = &a < &b ? &a : &b;
    Shape* second = &a < &b ? &b : &a;
    auto [entry, added] = touches.try_emplace(Key(first, second));
    Touch& touch = entry->second;
    if (added)
    {
        touch.shapes[0] = first;
        touch.shapes[1] = second;
        for (int i = 0; i < 2; ++i)
        {
            touch.shapeUserData[i] = touch.shapes[i]->userData;
            touch.actors[i] = touch.shapes[i]->getActor();
            touch.actorUserData[i] = touch.actors[i]->userData;
        }
        touch.pairFlags = pairFlags;
        touch.trigger = first->isTrigger() || second->isTrigger();
        touch.triggerIndex = first->isTrigger() ? 0 : 1;
    }
    return touch;
}

void ContactReporter::Collect(btDispatcher& dispatcher, const Scene& scene)
{
    m_Current.clear();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        const RigidActor& actorA = *ActorOf(manifold.getBody0());
        const RigidActor& actorB = *ActorOf(manifold.getBody1());
        for (int p = 0; p < manifold.getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            Shape* shapeA = actorA.shapeOfChild(*manifold.getBody0(), point.m_index0);
            Shape* shapeB = actorB.shapeOfChild(*manifold.getBody1(), point.m_index1);
            uint16_t pairFlags = 0;
            if (!shapeA || !shapeB || !scene.getPairFlags(*shapeA, *shapeB, pairFlags))
                continue;
            Touch& touch = TouchOf(m_Current, *shapeA, *shapeB, pairFlags);
            // Normals point from the second shape of the pair to the first.
            const bool bIsSecond = touch.shapes[1] == shapeB;
            const btVector3 normal = bIsSecond ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
            const btVector3 position = bIsSecond ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
            touch.points.push_back(
                {FromBullet(position), FromBullet(normal), FromBullet(normal * point.getAppliedImpulse()), point.getDistance()});
            if (!touch.trigger)
                touch.contactFlags |= kContactHasImpulses;
        }
    }
}

template<class Removed>
void ContactReporter::MoveToLost(Removed isRemoved)
{
    for (auto entry = m_Previous.begin(); entry != m_Previous.end();)
    {
        Touch& touch = entry->second;
        if (!isRemoved(touch))
        {
            ++entry;
            continue;
        }
        m_RemovedLost.push_back(std::move(touch));
        entry = m_Previous.erase(entry);
    }
}

void ContactReporter::ShapeRemoved(const Shape& shape)
{
    MoveToLost([&shape](Touch& touch) {
        for (int i = 0; i < 2; ++i)
            if (touch.shapes[i] == &shape)
            {
                touch.contactFlags |= i == 0 ? kContactRemovedShape0 : kContactRemovedShape1;
                touch.triggerFlags |= i == touch.triggerIndex ? kTriggerRemovedShapeTrigger : kTriggerRemovedShapeOther;
                return true;
            }
        return false;
    });
}

void ContactReporter::ActorRemoved(const RigidActor& actor)
{
    auto markRemoved = [&actor](Touch& touch) {
        bool removed = false;
        for (int i = 0; i < 2; ++i)
            if (touch.actors[i] == &actor)
            {
                touch.headerFlags |= i == 0 ? kContactRemovedActor0 : kContactRemovedActor1;
                touch.contactFlags |= i == 0 ? kContactRemovedShape0 : kContactRemovedShape1;
                touch.triggerFlags |= i == touch.triggerIndex ? kTriggerRemovedShapeTrigger : kTriggerRemovedShapeOther;
                removed = true;
            }
        return removed;
    };
    // Touches whose shape left the actor first go with the actor too.
    for (Touch& touch : m_RemovedLost)
        markRemoved(touch);
    MoveToLost(markRemoved);
}

void ContactReporter::Report(SimulationEventCallback* callback)
{
    std::vector<TriggerPair> triggers;
    std::map<std::pair<RigidActor*, RigidActor*>, ActorPairEvents> contacts;
    auto add = [&](Touch& touch, uint16_t event, bool withPoints) {
        if (!event)
            return;
        if (touch.trigger)
        {
            const int t = touch.triggerIndex;
            triggers.push_back({touch.shapes[t], touch.shapeUserData[t], touch.shapes[1 - t], touch.shapeUserData[1 - t],
                                event, touch.triggerFlags});
            return;
        }
        ActorPairEvents& group = contacts[{touch.actors[0], touch.actors[1]}];
        group.header = {{touch.actors[0], touch.actors[1]}, {touch.actorUserData[0], touch.actorUserData[1]}, touch.headerFlags};
        group.pairs.push_back({{touch.shapes[0], touch.shapes[1]},
                               {touch.shapeUserData[0], touch.shapeUserData[1]},
                               event,
                               touch.contactFlags,
                               withPoints ? touch.points.data() : nullptr,
                               withPoints ? uint32_t(touch.points.size()) : 0});
    };
    for (auto& [key, touch] : m_Current)
    {
        const bool persists = m_Previous.count(key) != 0;
        add(touch, Requested(touch.pairFlags, touch.trigger, persists ? kPairNotifyTouchPersists : kPairNotifyTouchFound), true);
    }
    for (auto& [key, touch] : m_Previous)
        if (!m_Current.count(key))
            add(touch, Requested(touch.pairFlags, touch.trigger, kPairNotifyTouchLost), false);
    for (Touch& touch : m_RemovedLost)
        add(touch, Requested(touch.pairFlags, touch.trigger, kPairNotifyTouchLost), false);
    if (callback)
    {
        for (auto& [actors, group] : contacts)
            callback->onContact(group.header, group.pairs.data(), uint32_t(group.pairs.size()));
        if (!triggers.empty())
            callback->onTrigger(triggers.data(), uint32_t(triggers.size()));
    }
    m_RemovedLost.clear();
    m_Previous.swap(m_Current);
    m_Current.clear();
}
} // namespace physics3d
