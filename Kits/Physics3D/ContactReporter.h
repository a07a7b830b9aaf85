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
    // The pairs to read, with their pair flags, indexed by pair for adding
    // and forgetting one. Their order is not kept (Collect sorts what it
    // finds). A pair of two single shapes (neither Bullet object a
    // compound) is read only while its objects' manifold holds points: Bullet
    // tells the scene when a manifold gains its first point and loses its
    // last, and most pairs that met are apart at any one step. A pair with
    // a compound is read every step it is live. Here a mesh or height field
    // counts as a compound: its contacts come in a manifold per triangle.
    class ReportingPairs
    {
    public:
        struct Entry
        {
            Key key;
            uint16_t pairFlags = 0;
            // The Bullet objects of key's shapes and whether each holds a
            // compound, as they were when the pair met. They stay so while
            // the pair is known: a change of an actor's shapes takes it out
            // of the world and back, which forgets its pairs. A step's read
            // of the pairs then fetches no shape or actor.
            const btCollisionObject* objects[2] = {};
            // Pairs with a compound: the objects' manifold algorithm as a
            // step found it in their broadphase pair, kept so that later
            // steps need not look the pair up again; null until found, and
            // again once the pair cache frees it (the pair parted or was
            // cleaned).
            btCollisionAlgorithm* algorithm = nullptr;
            // Pairs of two single shapes: the objects' manifold while it
            // holds points, else null.
            const btPersistentManifold* touching = nullptr;
            // The entry's place in touchingPairs (while touching is set) or
            // in compoundPairs.
            uint32_t slot = 0;
            bool compound[2] = {};
            // Pairs with a compound: false once a step found the objects
            // without a broadphase pair; true again when the pair cache adds
            // theirs.
            bool live = true;
            bool singleShapes() const { return !compound[0] && !compound[1]; }
        };
        // A pair already there keeps what it has. A new pair of single
        // shapes starts apart: the objects it names have no manifold yet.
        void add(const Entry& entry);
        void erase(const Key& key);
        // What the pairs here are of two Bullet objects (either order).
        enum class Kind
        {
            kNone,          // no pair here is of these objects
            kSingleShapes,  // their one pair, of two single shapes
            kCompound       // pairs of their shapes, at least one a compound's
        };
        Kind kindOf(const btCollisionObject& a, const btCollisionObject& b) const;
        // The broadphase met the pair's objects again (nothing for a pair
        // that does not report).
        void markLive(const Key& key);
        // The pair cache freed the algorithm of the pair's objects (nothing
        // for a pair that does not report).
        void forgetAlgorithm(const Key& key);
        // A manifold gained its first point, or lost its last one; the pair
        // cache is freeing the manifold algorithm of two objects' pair.
        // Nothing for objects without a pair of single shapes here.
        void manifoldTouched(const btPersistentManifold& manifold);
        void manifoldEmptied(const btPersistentManifold& manifold);
        void objectsParted(const btCollisionObject& a, const btCollisionObject& b);
        const std::vector<Entry>& entries() const { return m_Entries; }
        std::vector<Entry>& entries() { return m_Entries; }
        // Places in entries(): the pairs of single shapes whose manifold
        // holds points, and the pairs with a compound.
        const std::vector<uint32_t>& touchingPairs() const { return m_Touching; }
        const std::vector<uint32_t>& compoundPairs() const { return m_Compound; }

    private:
        // Two Bullet objects, the lower address first.
        using ObjectKey = std::pair<const btCollisionObject*, const btCollisionObject*>;
        static ObjectKey ObjectsOf(const btCollisionObject* a, const btCollisionObject* b);
        static constexpr uint32_t kNoEntry = ~0u;
        struct ObjectPair
        {
            uint32_t entries = 0;              // how many entries are of the two objects
            uint32_t singleShapes = kNoEntry;  // the place of their pair of single shapes
        };
        // The entries of two objects, or null. Most objects the pair cache
        // and the manifolds name have none: a count of object pairs per
        // slot of a small table answers for them without the map. A count
        // that reaches its top stays there (its slot always asks the map).
        const ObjectPair* findObjects(const btCollisionObject* a, const btCollisionObject* b) const;
        static size_t SlotOf(const ObjectKey& key);
        // The entry of two objects' pair of single shapes, or null.
        Entry* singleShapesEntry(const btCollisionObject* a, const btCollisionObject* b);
        // Takes the entry at slot out of list (the last one takes its slot).
        static void Unlist(std::vector<uint32_t>& list, std::vector<Entry>& entries, uint32_t slot);
        void stopTouching(Entry& entry);
        std::vector<uint32_t>* listOf(const Entry& entry);

        std::vector<Entry> m_Entries;
        std::unordered_map<Key, size_t, KeyHash> m_Index;  // key -> its place in m_Entries
        // Per pair of objects: the pair cache's add or release of any other
        // pair of objects, and the manifold changes of pairs that do not
        // report, need no shape look-up.
        std::unordered_map<ObjectKey, ObjectPair, KeyHash> m_ObjectPairs;
        static constexpr int kSlotBits = 12;
        static constexpr uint8_t kStuckCount = 255;
        std::vector<uint8_t> m_ObjectPairsPerSlot = std::vector<uint8_t>(size_t(1) << kSlotBits);
        std::vector<uint32_t> m_Touching;
        std::vector<uint32_t> m_Compound;
    };

    // Reads the manifolds of the reporting pairs after the step that just
    // ended: the touching pairs of single shapes, and every live pair with
    // a compound (marking those it finds parted as not live and keeping the
    // algorithm of each it found).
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

    Touch& NewTouch(Shape& a, Shape& b, uint16_t pairFlags);
    // Adds the manifold's points of the shape pair to its touch (made at the
    // first point); with singleShapes (neither object a compound) every
    // point is the pair's.
    void CollectPoints(const btPersistentManifold& manifold, const btCollisionObject& objectA, Shape& first, Shape& second,
                       uint16_t pairFlags, bool singleShapes, Touch*& touch);
    // The points of a touch gathered from several manifolds (a compound's
    // children, a mesh's or height field's triangles) as the same touch
    // between two single shapes would give them: each place once (its
    // impulses summed, its deepest separation), and each face (points of
    // one normal) by at most four points that span it (SpanningPoints.h),
    // every dropped point's impulse going to the nearest kept one, so the
    // pair's total impulse stays. A box resting on a mesh reported a point
    // for each corner of every triangle under it or beside it, up to 25,
    // several at one place, where on a box it reports four. Call right
    // after the touch's points were collected (they are m_Points' last).
    void ReducePoints(Touch& touch);
    template<class Removed>
    void MoveToLost(Removed isRemoved);
    // Queues the event of a touch for Report's callback (nothing when event is 0).
    void AddEvent(const Touch& touch, uint16_t event, bool withPoints);
    // Sends the queued contact events, one call per actor pair: the pairs
    // by actor pair, each pair's events in the order they came, with the
    // header of its last event.
    void SendContacts(SimulationEventCallback& callback);
    // Whether the queued events already come by actor pair.
    bool ContactEventsByActorPair() const;

    // A touch's shape pair and its place in its list.
    struct TouchPlace
    {
        Key key;
        uint32_t index;
    };
    // The touches of the last report and of the step just collected, in the
    // order they were collected, each with its places sorted by shape pair
    // beside it: the comparison of the two steps walks the places and reads
    // a touch of the last report only when its pair was lost. A touch moved
    // to m_RemovedLost loses its place and stays behind unread. Reused step
    // after step.
    std::vector<Touch> m_Previous;
    std::vector<Touch> m_Current;
    std::vector<TouchPlace> m_PreviousOrder;
    std::vector<TouchPlace> m_CurrentOrder;
    std::vector<Touch> m_RemovedLost;
    std::vector<ContactPoint> m_Points;  // the points of m_Current's touches
    // ReducePoints' buffers, kept for their capacity.
    std::vector<ContactPoint> m_Reduced;
    std::vector<float> m_FaceDepths;
    std::vector<uint32_t> m_FacePoints;  // indices into the touch's points
    std::vector<bool> m_OnAFace;
    // Report's buffers, kept for their capacity. The queued contact events
    // are a header and a pair each, side by side in the order they came:
    // when they come by actor pair (most steps) each group's pairs go to the
    // callback where they are; otherwise they are gathered into m_GroupPairs
    // through m_SortedEvents (places in the queue, by actor pair).
    std::vector<TriggerPair> m_TriggerEvents;
    std::vector<ContactPairHeader> m_ContactHeaders;
    std::vector<ContactPair> m_ContactPairs;
    std::vector<uint32_t> m_SortedEvents;
    std::vector<ContactPair> m_GroupPairs;
};
} // namespace physics3d
