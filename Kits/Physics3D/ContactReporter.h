#pragma once
// The scene's contact and trigger bookkeeping (kit internal): after each
// step it collects the touching shape pairs among the pairs that report
// (what the scene's filter asked for) from Bullet's contact manifolds,
// compares them with the previous step's and hands the found, persisting
// and lost pairs to the event callback. Pairs of a released shape or actor
// become lost events with their removed bits.
// Threading: the thread that fetches the scene's results.
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Kits/Physics3D/SimulationEvents.h"

class btCollisionAlgorithm;
class btCollisionObject;
class btDispatcher;
class btOverlappingPairCache;
class btPersistentManifold;

namespace physics3d
{
class Scene;

class ContactReporter
{
public:
    // A shape pair, the lower address first.
    using Key = std::pair<const Shape*, const Shape*>;
    // Hashes a pair of pointers (shapes or Bullet objects).
    struct KeyHash
    {
        template<class T>
        size_t operator()(const std::pair<const T*, const T*>& key) const
        {
            const size_t a = reinterpret_cast<uintptr_t>(key.first), b = reinterpret_cast<uintptr_t>(key.second);
            return a * 0x9E3779B97F4A7C15ull ^ (b + (a << 6) + (a >> 2));
        }
    };
    // The pairs to read, with their pair flags: packed, since every step
    // reads them all, and indexed by pair for adding and forgetting one.
    // Their order is not kept (Collect sorts what it finds).
    class ReportingPairs
    {
    public:
        struct Entry
        {
            Key key;
            uint16_t pairFlags;
            // The Bullet objects of key's shapes and whether each holds a
            // compound, as they were when the pair met. They stay so while
            // the pair is known: a change of an actor's shapes takes it out
            // of the world and back, which forgets its pairs. A step's read
            // of the pairs then fetches no shape or actor.
            const btCollisionObject* objects[2] = {};
            bool compound[2] = {};
            // False once a step found the objects without a broadphase pair;
            // true again when the pair cache adds theirs. Most pairs that
            // met have parted again: a step reads only the others.
            bool live = true;
            // The objects' manifold algorithm as a step found it in their
            // broadphase pair, kept so that later steps need not look the
            // pair up again; null until found, and again once the pair
            // cache frees it (the pair parted or was cleaned).
            btCollisionAlgorithm* algorithm = nullptr;
        };
        // A pair already there keeps what it has.
        void add(const Entry& entry);
        void erase(const Key& key);
        // The broadphase met the pair's objects again (nothing for a pair
        // that does not report).
        void markLive(const Key& key);
        // Whether some pair here is of these two Bullet objects (either order).
        bool involves(const btCollisionObject& a, const btCollisionObject& b) const;
        // The pair cache freed the algorithm of the pair's objects (nothing
        // for a pair that does not report).
        void forgetAlgorithm(const Key& key);
        const std::vector<Entry>& entries() const { return m_Entries; }
        std::vector<Entry>& entries() { return m_Entries; }

    private:
        // Two Bullet objects, the lower address first.
        using ObjectKey = std::pair<const btCollisionObject*, const btCollisionObject*>;
        static ObjectKey ObjectsOf(const btCollisionObject* a, const btCollisionObject* b);

        std::vector<Entry> m_Entries;
        std::unordered_map<Key, size_t, KeyHash> m_Index;  // key -> its place in m_Entries
        // How many entries each pair of objects has: the pair cache's
        // release of any other pair of objects needs no shape look-up.
        std::unordered_map<ObjectKey, uint32_t, KeyHash> m_ObjectPairs;
    };

    // Reads the manifolds of the reporting pairs after the step that just
    // ended; marks the pairs it finds parted as not live and keeps the
    // algorithm of each pair it found.
    void Collect(btDispatcher& dispatcher, btOverlappingPairCache& pairCache, ReportingPairs& pairs);
    // Sends the differences to callback (when not null) and keeps the
    // step's pairs for the next comparison.
    void Report(SimulationEventCallback* callback);
    void ShapeRemoved(const Shape& shape);
    void ActorRemoved(const RigidActor& actor);

private:
    struct Touch
    {
        Key Of() const { return Key(shapes[0], shapes[1]); }  // the shape pair, lower address first
        Shape* shapes[2];
        void* shapeUserData[2];
        RigidActor* actors[2];
        void* actorUserData[2];
        uint16_t pairFlags;
        bool trigger;
        int triggerIndex;  // which shape is the trigger, for trigger pairs
        uint16_t contactFlags = 0;
        uint16_t headerFlags = 0;
        uint8_t triggerFlags = 0;
        // The touch's points in m_Points, for the step just collected only.
        uint32_t firstPoint = 0;
        uint32_t pointCount = 0;
    };
    // A contact event on its way to the callback, grouped by actor pair
    // (in the order the events came) before it is sent.
    struct ContactEvent
    {
        std::pair<RigidActor*, RigidActor*> actors;
        uint32_t order;
        ContactPairHeader header;
        ContactPair pair;
    };

    Touch& NewTouch(Shape& a, Shape& b, uint16_t pairFlags);
    // Adds the manifold's points of the shape pair to its touch (made at the
    // first point); with singleShapes (neither object a compound) every
    // point is the pair's.
    void CollectPoints(const btPersistentManifold& manifold, const btCollisionObject& objectA, Shape& first, Shape& second,
                       uint16_t pairFlags, bool singleShapes, Touch*& touch);
    template<class Removed>
    void MoveToLost(Removed isRemoved);
    // Queues the event of a touch for Report's callback (nothing when event is 0).
    void AddEvent(const Touch& touch, uint16_t event, bool withPoints);
    // Sends the queued contact events, one call per actor pair.
    void SendContacts(SimulationEventCallback& callback);

    // Sorted by shape pair (m_Current once collected); reused step after step.
    std::vector<Touch> m_Previous;
    std::vector<Touch> m_Current;
    std::vector<Touch> m_RemovedLost;
    std::vector<ContactPoint> m_Points;  // the points of m_Current's touches
    // Report's buffers, kept for their capacity.
    std::vector<TriggerPair> m_TriggerEvents;
    std::vector<ContactEvent> m_ContactEvents;
    std::vector<ContactPair> m_GroupPairs;
};
} // namespace physics3d
