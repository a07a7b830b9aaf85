/*
 * Turns the manifold points Bullet holds after a step into found, persisting and lost events.
 * ReportingPairs keeps an index, an entry array and two place lists in agreement, so a step visits
 * only pairs that may have points. Collect fills m_Current and m_Points from those pairs and sorts
 * the places by shape pair; Report then walks them against m_PreviousOrder, queues events, calls
 * the callback and swaps the lists. Each Report needs its own Collect first, since an empty
 * current list makes every earlier touch count as lost. Removals between reports move touches to
 * m_RemovedLost, which the next Report sends.
 */
#include "Kits/Physics3D/ContactReporter.h"

#include <algorithm>

#include "BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h"
#include "BulletCollision/BroadphaseCollision/btDispatcher.h"
#include "BulletCollision/BroadphaseCollision/btOverlappingPairCache.h"
#include "BulletCollision/CollisionDispatch/btCollisionObject.h"
#include "BulletCollision/CollisionShapes/btCollisionShape.h"
#include "BulletCollision/NarrowPhaseCollision/btPersistentManifold.h"
#include "LinearMath/btAlignedObjectArray.h"
#include "Kits/Physics3D/BulletConversions.h"
#include "Kits/Physics3D/RigidActor.h"
#include "Kits/Physics3D/Scene.h"
#include "Kits/Physics3D/Shape.h"
#include "Kits/Physics3D/SpanningPoints.h"

namespace physics3d
{
namespace
{
// The cast is unchecked, so every object that reaches it must carry a RigidActor pointer as its
// user pointer.
RigidActor* ActorOf(const btCollisionObject* object)
{
    return static_cast<RigidActor*>(object->getUserPointer());
}

// The actor pair a contact event is grouped by, in the order the header names them.
using ActorPair = std::pair<const RigidActor*, const RigidActor*>;
ActorPair ActorsOf(const ContactPairHeader& header)
{
    return ActorPair(header.actors[0], header.actors[1]);
}

// The event a pair reports for a change, or 0 when it did not ask for it.
uint16_t Requested(uint16_t pairFlags, bool trigger, uint16_t event)
{
    // A trigger pair's own flags are not consulted: found and lost always pass, persisting never
    // does. A result of 0 makes AddEvent queue nothing.
    if (trigger)
        return event == kPairNotifyTouchPersists ? 0 : event;
    return pairFlags & event;
}
} // namespace

// The returned reference points into m_Current and holds only until the next touch is added.
// Collect finishes one pair before it starts another, so it never uses a stale one.
ContactReporter::Touch& ContactReporter::NewTouch(Shape& a, Shape& b, uint16_t pairFlags)
{
    Touch& touch = m_Current.emplace_back();
    // The address order makes the same two shapes give the same key in every step, which the
    // comparison in Report depends on.
    touch.shapes[0] = &a < &b ? &a : &b;
    touch.shapes[1] = &a < &b ? &b : &a;
    for (int i = 0; i < 2; ++i)
    {
        // User data and actors are copied now so that a later lost event can be built without
        // reading a shape or actor that may be gone by then.
        touch.shapeUserData[i] = touch.shapes[i]->userData;
        touch.actors[i] = touch.shapes[i]->getActor();
        touch.actorUserData[i] = touch.actors[i]->userData;
    }
    touch.pairFlags = pairFlags;
    touch.trigger = touch.shapes[0]->isTrigger() || touch.shapes[1]->isTrigger();
    // When both shapes are triggers the first one takes the role. For a pair without a trigger the
    // value is 1 and means nothing, as AddEvent reads it for triggers only.
    touch.triggerIndex = touch.shapes[0]->isTrigger() ? 0 : 1;
    // An index rather than a pointer, because m_Points may reallocate while it grows. The touch
    // owns the run from here on, so its points must all be added before the next touch begins.
    touch.firstPoint = uint32_t(m_Points.size());
    return touch;
}

void ContactReporter::CollectPoints(const btPersistentManifold& manifold, const btCollisionObject& objectA, Shape& first,
                                    Shape& second, uint16_t pairFlags, bool singleShapes, Touch*& touch)
{
    // Normals point from the second shape of the pair to the first:
    // Bullet's run from body 1 to body 0.
    const bool firstIsBody0 = manifold.getBody0() == &objectA;
    for (int p = 0; p < manifold.getNumContacts(); ++p)
    {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        if (!singleShapes)
        {
            // A manifold of a compound can mix points of several child shapes, so each point is
            // traced back to its two shapes and skipped when they are not this pair. Body 0 may be
            // either object, hence the crossed comparison when first belongs to body 1.
            const Shape* shape0 = ActorOf(manifold.getBody0())->shapeOfChild(*manifold.getBody0(), point.m_index0);
            const Shape* shape1 = ActorOf(manifold.getBody1())->shapeOfChild(*manifold.getBody1(), point.m_index1);
            if (firstIsBody0 ? (shape0 != &first || shape1 != &second) : (shape0 != &second || shape1 != &first))
                continue;
        }
        // Creating the touch at the first matching point means a pair without points leaves no
        // touch and so counts as apart. The caller's pointer carries the touch on to the pair's
        // further manifolds.
        if (!touch)
            touch = &NewTouch(first, second, pairFlags);
        const btVector3 normal = firstIsBody0 ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        // Whichever body is first, the position taken is the one on the second shape's surface,
        // matching the normal that leaves that surface.
        const btVector3 position = firstIsBody0 ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
        // The impulse is the normal scaled by the solver's normal impulse, so friction is not part
        // of it.
        m_Points.push_back(
            {FromBullet(position), FromBullet(normal), FromBullet(normal * point.getAppliedImpulse()), point.getDistance()});
        ++touch->pointCount;
        if (!touch->trigger)
            touch->contactFlags |= kContactHasImpulses;
    }
}

void ContactReporter::ReducePoints(Touch& touch)
{
    constexpr float kSamePlace = 0.001f;   // metres
    constexpr float kSameNormal = 0.999f;  // cosine: within about 2.5 degrees
    ContactPoint* points = m_Points.data() + touch.firstPoint;
    // Each place once.
    uint32_t places = 0;
    for (uint32_t i = 0; i < touch.pointCount; ++i)
    {
        // The unique points are compacted in place at the front of the run. This cannot overwrite
        // an unread point, because places never exceeds i.
        const ContactPoint& point = points[i];
        uint32_t same = 0;
        while (same < places && !((ToBullet(points[same].position) - ToBullet(point.position)).length2() <= kSamePlace * kSamePlace &&
                                  ToBullet(points[same].normal).dot(ToBullet(point.normal)) >= kSameNormal))
            ++same;
        if (same == places)
        {
            points[places++] = point;
            continue;
        }
        // The first point of a place keeps its position and normal. Merging impulses of 1 and 2
        // along one normal gives 3, and separations of -0.002 and -0.005 give -0.005, as negative
        // means penetrating.
        points[same].impulse = FromBullet(ToBullet(points[same].impulse) + ToBullet(point.impulse));
        points[same].separation = std::min(points[same].separation, point.separation);
    }
    // Each face by the points that span it, faces in the order of their first point.
    btAlignedObjectArray<btVector3> positions;
    m_Reduced.clear();
    m_OnAFace.assign(places, false);
    // Every later point is measured against the normal of the face's first point, not against its
    // neighbour's, so a gently curving row of normals cannot chain into one face. With unit
    // normals the start point matches itself, so the face has at least one point.
    for (uint32_t start = 0; start < places; ++start)
    {
        if (m_OnAFace[start])
            continue;
        const btVector3 normal = ToBullet(points[start].normal);
        m_FacePoints.clear();
        positions.resize(0);
        m_FaceDepths.clear();
        for (uint32_t i = start; i < places; ++i)
            if (!m_OnAFace[i] && ToBullet(points[i].normal).dot(normal) >= kSameNormal)
            {
                m_OnAFace[i] = true;
                m_FacePoints.push_back(i);
                positions.push_back(ToBullet(points[i].position));
                m_FaceDepths.push_back(points[i].separation);
            }
        // These are positions in the face's own arrays, not in the touch's points. With
        // m_FacePoints holding 2, 5 and 7, a chosen 1 means point 5.
        int chosen[kMostSpanningPoints];
        const int count = ChooseSpanningPoints(&positions[0], m_FaceDepths.data(), int(m_FacePoints.size()), normal, chosen);
        const size_t first = m_Reduced.size();
        for (int c = 0; c < count; ++c)
            m_Reduced.push_back(points[m_FacePoints[chosen[c]]]);
        if (size_t(count) == m_FacePoints.size())
            continue;
        for (size_t i = 0; i < m_FacePoints.size(); ++i)
        {
            if (std::find(chosen, chosen + count, int(i)) != chosen + count)
                continue;
            // The search starts at this face's first kept point, so an impulse never crosses to a
            // face with another normal. With points kept at x = 0 and x = 1, the impulse of one
            // dropped at x = 0.3 goes to x = 0.
            size_t nearest = first;
            for (size_t k = first + 1; k < m_Reduced.size(); ++k)
                if ((ToBullet(m_Reduced[k].position) - positions[int(i)]).length2() <
                    (ToBullet(m_Reduced[nearest].position) - positions[int(i)]).length2())
                    nearest = k;
            m_Reduced[nearest].impulse = FromBullet(ToBullet(m_Reduced[nearest].impulse) + ToBullet(points[m_FacePoints[i]].impulse));
        }
    }
    // There are never more reduced points than collected ones, so the copy fits in the touch's
    // run.
    std::copy(m_Reduced.begin(), m_Reduced.end(), points);
    touch.pointCount = uint32_t(m_Reduced.size());
    // Cutting the tail is correct only while this touch's run is the last in m_Points; with
    // another touch behind it, that one's points would be lost.
    m_Points.resize(touch.firstPoint + touch.pointCount);
}

ContactReporter::ReportingPairs::ObjectKey ContactReporter::ReportingPairs::ObjectsOf(const btCollisionObject* a,
                                                                                   const btCollisionObject* b)
{
    return a < b ? ObjectKey(a, b) : ObjectKey(b, a);
}

std::vector<uint32_t>* ContactReporter::ReportingPairs::listOf(const Entry& entry)
{
    // The answer depends on touching, so an entry of single shapes must be unlisted before that
    // field is cleared, or its list can no longer be found.
    if (!entry.singleShapes())
        return &m_Compound;
    return entry.touching ? &m_Touching : nullptr;
}

void ContactReporter::ReportingPairs::Unlist(std::vector<uint32_t>& list, std::vector<Entry>& entries, uint32_t slot)
{
    // The last place fills the gap and its entry learns the new slot. Taking slot 0 out of 4, 7, 9
    // leaves 9, 7 and sets the slot of entry 9 to 0. If slot is already the last, the assignments
    // change nothing.
    list[slot] = list.back();
    entries[list[slot]].slot = slot;
    list.pop_back();
}

void ContactReporter::ReportingPairs::add(const Entry& entry)
{
    const uint32_t place = uint32_t(m_Entries.size());
    // The index is tried first, so a duplicate key returns before any other container has changed.
    if (!m_Index.emplace(entry.key, place).second)
        return;
    Entry& added = m_Entries.emplace_back(entry);
    // The new entry is not in m_Touching yet. A pointer copied from the argument would make listOf
    // claim that it is, and erase would then unlist some other entry's slot.
    added.touching = nullptr;
    const ObjectKey objectKey = ObjectsOf(entry.objects[0], entry.objects[1]);
    ObjectPair& objects = m_ObjectPairs[objectKey];
    uint8_t& count = m_ObjectPairsPerSlot[SlotOf(objectKey)];
    // The slot counts object pairs, not entries, so only the first entry of two objects raises it.
    if (objects.entries++ == 0 && count != kStuckCount)
        ++count;
    if (added.singleShapes())
        objects.singleShapes = place;
    else
    {
        added.slot = uint32_t(m_Compound.size());
        m_Compound.push_back(place);
    }
}

void ContactReporter::ReportingPairs::erase(const Key& key)
{
    const auto found = m_Index.find(key);
    if (found == m_Index.end())
        return;
    const uint32_t place = uint32_t(found->second);
    m_Index.erase(found);
    // Unlisting must come before the entries are moved below, because Unlist writes through the
    // places in the list, which still refer to the old layout.
    if (std::vector<uint32_t>* list = listOf(m_Entries[place]))
        Unlist(*list, m_Entries, m_Entries[place].slot);
    const auto objects = m_ObjectPairs.find(ObjectsOf(m_Entries[place].objects[0], m_Entries[place].objects[1]));
    if (objects->second.singleShapes == place)
        objects->second.singleShapes = kNoEntry;
    if (--objects->second.entries == 0)
    {
        // A stuck count no longer knows how many pairs it stands for. If 300 pairs shared the
        // slot, counting down from 255 would reach 0 with 45 of them left, and findObjects would
        // deny that they exist.
        if (uint8_t& count = m_ObjectPairsPerSlot[SlotOf(objects->first)]; count != kStuckCount)
            --count;
        m_ObjectPairs.erase(objects);
    }
    const uint32_t last = uint32_t(m_Entries.size() - 1);
    if (place != last)
    {
        // The last entry moves into the place: whatever names it by place follows.
        Entry& moved = m_Entries[place] = m_Entries[last];
        m_Index[moved.key] = place;
        if (moved.singleShapes())
        {
            ObjectPair& movedObjects = m_ObjectPairs[ObjectsOf(moved.objects[0], moved.objects[1])];
            if (movedObjects.singleShapes == last)
                movedObjects.singleShapes = place;
        }
        if (std::vector<uint32_t>* list = listOf(moved))
            (*list)[moved.slot] = place;
    }
    m_Entries.pop_back();
}

size_t ContactReporter::ReportingPairs::SlotOf(const ObjectKey& key)
{
    // Both addresses mixed into the top bits: heap addresses share their
    // high bits and their lowest ones.
    const uint64_t a = reinterpret_cast<uintptr_t>(key.first), b = reinterpret_cast<uintptr_t>(key.second);
    // Keeping the top kSlotBits bits yields 0 to 4095, exactly the range of m_ObjectPairsPerSlot.
    return size_t(((a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full) >> (64 - kSlotBits));
}

const ContactReporter::ReportingPairs::ObjectPair* ContactReporter::ReportingPairs::findObjects(const btCollisionObject* a,
                                                                                              const btCollisionObject* b) const
{
    const ObjectKey key = ObjectsOf(a, b);
    // Zero proves that the objects have no entry. Any other count may belong to different objects
    // sharing the slot, so the map decides.
    if (m_ObjectPairsPerSlot[SlotOf(key)] == 0)
        return nullptr;
    const auto found = m_ObjectPairs.find(key);
    return found != m_ObjectPairs.end() ? &found->second : nullptr;
}

ContactReporter::ReportingPairs::Kind ContactReporter::ReportingPairs::kindOf(const btCollisionObject& a,
                                                                            const btCollisionObject& b) const
{
    const ObjectPair* objects = findObjects(&a, &b);
    if (!objects)
        return Kind::kNone;
    return objects->singleShapes != kNoEntry ? Kind::kSingleShapes : Kind::kCompound;
}

void ContactReporter::ReportingPairs::markLive(const Key& key)
{
    const auto found = m_Index.find(key);
    if (found != m_Index.end())
        m_Entries[found->second].live = true;
}

void ContactReporter::ReportingPairs::forgetAlgorithm(const Key& key)
{
    const auto found = m_Index.find(key);
    // Collect calls through this pointer without checking it against the broadphase, so it must be
    // cleared before the next Collect once the algorithm is freed.
    if (found != m_Index.end())
        m_Entries[found->second].algorithm = nullptr;
}

ContactReporter::ReportingPairs::Entry* ContactReporter::ReportingPairs::singleShapesEntry(const btCollisionObject* a,
                                                                                         const btCollisionObject* b)
{
    const ObjectPair* objects = findObjects(a, b);
    if (!objects || objects->singleShapes == kNoEntry)
        return nullptr;
    // The pointer goes into m_Entries, so it must not be held across add or erase.
    return &m_Entries[objects->singleShapes];
}

void ContactReporter::ReportingPairs::manifoldTouched(const btPersistentManifold& manifold)
{
    Entry* entry = singleShapesEntry(manifold.getBody0(), manifold.getBody1());
    if (!entry)
        return;
    // Only an entry that was apart joins the list. One already touching just takes the new
    // manifold and keeps its slot, so no place is listed twice.
    if (!entry->touching)
    {
        entry->slot = uint32_t(m_Touching.size());
        m_Touching.push_back(uint32_t(entry - m_Entries.data()));
    }
    entry->touching = &manifold;
}

void ContactReporter::ReportingPairs::manifoldEmptied(const btPersistentManifold& manifold)
{
    Entry* entry = singleShapesEntry(manifold.getBody0(), manifold.getBody1());
    // An emptied manifold other than the recorded one is ignored. An entry already apart has a
    // null pointer and cannot match, so it is never unlisted twice.
    if (entry && entry->touching == &manifold)
        stopTouching(*entry);
}

void ContactReporter::ReportingPairs::objectsParted(const btCollisionObject& a, const btCollisionObject& b)
{
    if (Entry* entry = singleShapesEntry(&a, &b); entry && entry->touching)
        stopTouching(*entry);
}

void ContactReporter::ReportingPairs::stopTouching(Entry& entry)
{
    Unlist(m_Touching, m_Entries, entry.slot);
    entry.touching = nullptr;
}

void ContactReporter::Collect(btDispatcher& dispatcher, btOverlappingPairCache& pairCache, ReportingPairs& pairs)
{
    m_Current.clear();
    m_Points.clear();
    btManifoldArray manifolds;
    // Pairs of two compounds: Bullet does not hand their manifolds out per
    // pair; they are found in the dispatcher's list instead.
    struct CompoundPair
    {
        const btCollisionObject* objectA;
        const btCollisionObject* objectB;
        Shape* first;
        Shape* second;
        uint16_t pairFlags;
    };
    std::vector<CompoundPair> compoundPairs;
    for (uint32_t place : pairs.touchingPairs())
    {
        const ReportingPairs::Entry& entry = pairs.entries()[place];
        Touch* touch = nullptr;
        // Neither object holds a compound, so the points come from one manifold and go through
        // without ReducePoints.
        CollectPoints(*entry.touching, *entry.objects[0], const_cast<Shape&>(*entry.key.first),
                      const_cast<Shape&>(*entry.key.second), entry.pairFlags, true, touch);
    }
    for (uint32_t place : pairs.compoundPairs())
    {
        ReportingPairs::Entry& entry = pairs.entries()[place];
        // A pair without a broadphase pair has no manifold until the pair
        // cache adds its objects' pair again, which marks it live.
        if (!entry.live)
            continue;
        Shape& first = const_cast<Shape&>(*entry.key.first);
        Shape& second = const_cast<Shape&>(*entry.key.second);
        const btCollisionObject& objectA = *entry.objects[0];
        const btCollisionObject& objectB = *entry.objects[1];
        // A kept algorithm says the pair is there: an object leaving the
        // world has its pairs' algorithms freed first. Without one the
        // objects are read.
        if (!entry.algorithm)
        {
            // Without both broadphase handles there are no proxies to look a pair up by, so the
            // entry sleeps until markLive wakes it.
            if (!objectA.getBroadphaseHandle() || !objectB.getBroadphaseHandle())
            {
                entry.live = false;
                continue;
            }
            if (entry.compound[0] && entry.compound[1])
            {
                // These entries never get a kept algorithm, so they come through here in every
                // step they are live. The scan of the dispatcher's list waits until after this
                // loop.
                compoundPairs.push_back({&objectA, &objectB, &first, &second, entry.pairFlags});
                continue;
            }
            btBroadphasePair* pair = pairCache.findPair(const_cast<btBroadphaseProxy*>(objectA.getBroadphaseHandle()),
                                                        const_cast<btBroadphaseProxy*>(objectB.getBroadphaseHandle()));
            // A missing pair puts the entry to sleep, while a pair that merely has no algorithm
            // yet stays live and is tried again next step.
            if (!pair)
                entry.live = false;
            if (!pair || !pair->m_algorithm)
                continue;
            entry.algorithm = pair->m_algorithm;
        }
        manifolds.resizeNoInitialize(0);
        entry.algorithm->getAllContactManifolds(manifolds);
        Touch* touch = nullptr;
        for (int m = 0; m < manifolds.size(); ++m)
            CollectPoints(*manifolds[m], objectA, first, second, entry.pairFlags, false, touch);
        if (touch)
            ReducePoints(*touch);
    }
    // A pair's points go into one touch, from however many manifolds.
    for (const CompoundPair& pair : compoundPairs)
    {
        Touch* touch = nullptr;
        // Every such pair walks the whole manifold list, so the cost is their number times the
        // number of manifolds. Either object may be body 0.
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
        {
            const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
            if ((manifold.getBody0() == pair.objectA && manifold.getBody1() == pair.objectB) ||
                (manifold.getBody0() == pair.objectB && manifold.getBody1() == pair.objectA))
                CollectPoints(manifold, *pair.objectA, *pair.first, *pair.second, pair.pairFlags, false, touch);
        }
        if (touch)
            ReducePoints(*touch);
    }
    m_CurrentOrder.clear();
    for (uint32_t i = 0; i < m_Current.size(); ++i)
        m_CurrentOrder.push_back({m_Current[i].Of(), i});
    // Only the small places are sorted; the touches stay where they are and are reached by index.
    // Keys are unique, since each entry makes at most one touch.
    std::sort(m_CurrentOrder.begin(), m_CurrentOrder.end(),
              [](const TouchPlace& a, const TouchPlace& b) { return a.key < b.key; });
}

template<class Removed>
void ContactReporter::MoveToLost(Removed isRemoved)
{
    // The predicate marks the touch in m_Previous before it is copied, so the copy carries the
    // removed bits. erase_if keeps the order of the rest, which Report's walk needs. With the
    // place gone, a new shape at the same address counts as found, not as persisting.
    std::erase_if(m_PreviousOrder, [&](const TouchPlace& place) {
        Touch& touch = m_Previous[place.index];
        if (!isRemoved(touch))
            return false;
        m_RemovedLost.push_back(touch);
        return true;
    });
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

void ContactReporter::AddEvent(const Touch& touch, uint16_t event, bool withPoints)
{
    if (!event)
        return;
    if (touch.trigger)
    {
        const int t = touch.triggerIndex;
        // The trigger shape always goes first and the other second, whatever their address order:
        // with a triggerIndex of 1, shape 1 leads and shape 0 follows.
        m_TriggerEvents.push_back(
            {touch.shapes[t], touch.shapeUserData[t], touch.shapes[1 - t], touch.shapeUserData[1 - t], event, touch.triggerFlags});
        return;
    }
    // Header and pair are pushed together, so one index names both halves of an event;
    // SendContacts relies on the two arrays having equal length.
    m_ContactHeaders.push_back({{touch.actors[0], touch.actors[1]}, {touch.actorUserData[0], touch.actorUserData[1]}, touch.headerFlags});
    m_ContactPairs.push_back({{touch.shapes[0], touch.shapes[1]},
                              {touch.shapeUserData[0], touch.shapeUserData[1]},
                              event,
                              touch.contactFlags,
                              withPoints ? m_Points.data() + touch.firstPoint : nullptr,
                              withPoints ? touch.pointCount : 0});
}

bool ContactReporter::ContactEventsByActorPair() const
{
    // Falling order is refused even if each group is contiguous, which costs only the sort. No
    // events or a single one pass at once.
    for (size_t i = 1; i < m_ContactHeaders.size(); ++i)
        if (ActorsOf(m_ContactHeaders[i]) < ActorsOf(m_ContactHeaders[i - 1]))
            return false;
    return true;
}

void ContactReporter::SendContacts(SimulationEventCallback& callback)
{
    const size_t count = m_ContactHeaders.size();
    if (ContactEventsByActorPair())
    {
        for (size_t start = 0, end; start < count; start = end)
        {
            const ActorPair actors = ActorsOf(m_ContactHeaders[start]);
            end = start + 1;
            while (end < count && ActorsOf(m_ContactHeaders[end]) == actors)
                ++end;
            // For events of actor pairs A, A, B, B, B the calls cover 0 to 2 and 2 to 5. Report
            // queues the touches of removed shapes and actors last, so a group's last header is
            // the one that can carry removed actor bits.
            callback.onContact(m_ContactHeaders[end - 1], m_ContactPairs.data() + start, uint32_t(end - start));
        }
        return;
    }
    m_SortedEvents.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_SortedEvents[i] = uint32_t(i);
    std::sort(m_SortedEvents.begin(), m_SortedEvents.end(), [this](uint32_t a, uint32_t b) {
        const ActorPair first = ActorsOf(m_ContactHeaders[a]), second = ActorsOf(m_ContactHeaders[b]);
        // std::sort is not stable, so the queue position breaks ties and keeps each group's events
        // in arrival order.
        return first != second ? first < second : a < b;
    });
    for (size_t start = 0, end; start < count; start = end)
    {
        const ActorPair actors = ActorsOf(m_ContactHeaders[m_SortedEvents[start]]);
        m_GroupPairs.clear();
        for (end = start; end < count && ActorsOf(m_ContactHeaders[m_SortedEvents[end]]) == actors; ++end)
            m_GroupPairs.push_back(m_ContactPairs[m_SortedEvents[end]]);
        // m_GroupPairs is refilled for the next group, so the pairs passed here last only for the
        // duration of the call.
        callback.onContact(m_ContactHeaders[m_SortedEvents[end - 1]], m_GroupPairs.data(), uint32_t(m_GroupPairs.size()));
    }
}

void ContactReporter::Report(SimulationEventCallback* callback)
{
    m_TriggerEvents.clear();
    m_ContactHeaders.clear();
    m_ContactPairs.clear();
    // Both steps' places are sorted by shape pair: one walk finds what is
    // new, what persists and what was lost.
    auto addLost = [this](const TouchPlace& place) {
        const Touch& lost = m_Previous[place.index];
        AddEvent(lost, Requested(lost.pairFlags, lost.trigger, kPairNotifyTouchLost), false);
    };
    auto previous = m_PreviousOrder.begin();
    // With sorted keys 1 and 3 before and 2 and 3 now, 1 is lost, 2 is found and 3 persists.
    // Whatever is left of the previous places after the loop was lost too.
    for (const TouchPlace& current : m_CurrentOrder)
    {
        for (; previous != m_PreviousOrder.end() && previous->key < current.key; ++previous)
            addLost(*previous);
        const bool persists = previous != m_PreviousOrder.end() && previous->key == current.key;
        if (persists)
            ++previous;
        const Touch& touch = m_Current[current.index];
        AddEvent(touch, Requested(touch.pairFlags, touch.trigger, persists ? kPairNotifyTouchPersists : kPairNotifyTouchFound),
                 true);
    }
    for (; previous != m_PreviousOrder.end(); ++previous)
        addLost(*previous);
    for (Touch& touch : m_RemovedLost)
        AddEvent(touch, Requested(touch.pairFlags, touch.trigger, kPairNotifyTouchLost), false);
    // Without a callback nothing is sent, but the lists below still advance, so a callback given
    // later sees changes from the latest step only.
    if (callback)
    {
        SendContacts(*callback);
        if (!m_TriggerEvents.empty())
            callback->onTrigger(m_TriggerEvents.data(), uint32_t(m_TriggerEvents.size()));
    }
    m_RemovedLost.clear();
    // The step just reported becomes the previous one. Swapping and then clearing hands the old
    // buffers back empty but with their capacity.
    m_Previous.swap(m_Current);
    m_PreviousOrder.swap(m_CurrentOrder);
    m_Current.clear();
    m_CurrentOrder.clear();
}
} // namespace physics3d
