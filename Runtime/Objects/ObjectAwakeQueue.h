#pragma once
// ObjectAwakeQueue: collects objects that come into being together (read
// from files, cloned, or activated with their game object) and wakes them in
// a fixed class order, so that a component's awake finds the managers,
// bodies, colliders and hierarchy it relies on already awake.
//
// Objects go into ten buckets by class (see BucketForObject); buckets are
// woken from 0 to 9. Items keep the object's instance ID and are resolved
// again when woken, so an object destroyed by an earlier awake is skipped
// (after RegisterObjects the item's own pointer serves while nothing has
// left the instance-ID map).
// For loaded objects, RegisterObjects also runs each object's consistency
// repair before anything is woken.
//
// Threading: one thread at a time (a scene load fills it on the loading
// thread and wakes it on the main thread). The queue does not own objects.

#include <cstdint>
#include <vector>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectMemory.h"

class InstanceIDMap;

class Object;

class ObjectAwakeQueue
{
public:
    enum { kBucketCount = 10 };

    struct Item
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };

    explicit ObjectAwakeQueue(MemLabelIdentifier label) : m_Label(label) {}

    // Room for n items in each of buckets 1 to 9.
    void Reserve(size_t n);
    void Add(Object& object);

    // Adds objects one after another as Add does, for a caller that knows
    // each object's instance ID and cached class ID and adds thousands of
    // them of a few classes (a load's extraction): the part of the bucket
    // choice that depends on the class alone is worked out once per class,
    // and only a transform is read (whether it is a root). Lives on the
    // caller's stack for one run of adds; the queue must outlive it.
    class BulkAdder
    {
    public:
        explicit BulkAdder(ObjectAwakeQueue& queue);
        // Inline, and Push with it: a load's extraction calls it for every
        // object, and the two calls were a third of the extraction's instructions.
        __attribute__((always_inline)) void Add(Object& object, int32_t instanceID, int32_t classID)
        {
            int bucket = m_BucketOfClass(classID);
            if (bucket == kBucketDependsOnObject)
                bucket = TransformBucket(object);
            m_Queue.Push(bucket, Item{&object, instanceID, classID});
        }
        // Starts fetching what Add will read of an object that is added a
        // little later (a prefetch: harmless for any pointer).
        void FetchAhead(const Object& object, int32_t classID)
        {
            if (m_BucketOfClass(classID) == kBucketDependsOnObject)
                __builtin_prefetch(&object);
        }

    private:
        ObjectAwakeQueue& m_Queue;
        PerClassAnswers<int (*)(int)> m_BucketOfClass;  // a bucket or kBucketDependsOnObject
    };

    // Enters every object into the instance-ID map in one locked pass, then
    // repairs each (Object::CheckConsistency, and for a component
    // Component::RepairOwnerListing) before any of them is woken: first the
    // game objects and transforms, bucket by bucket, so that the hierarchy
    // has no loop by the time other repairs walk it, then the rest, bucket
    // by bucket.
    // An object whose ID the map already holds for another is a copy: it is
    // logged and freed, and its item stands for the map's object.
    void RegisterObjects();
    // Sorts the bucket by instance ID, then wakes it with the mode.
    void AwakeBucket(int bucket, int mode);
    // Every bucket in order with the loaded-from-file mode.
    void AwakeAllLoaded();
    // Every bucket in order, keeping the order of adding (scripts by their
    // execution order), with the given mode.
    void AwakeInBucketOrder(int mode);
    void ClearBucket(int bucket);
    void Clear();

    const std::vector<Item>& GetBucket(int bucket) const { return m_Buckets[bucket]; }
    static int BucketForObject(Object& object);

private:
    enum { kBucketDependsOnObject = -2 };
    // The bucket of every object of the class, or kBucketDependsOnObject.
    static int BucketForClassAlone(int classID);
    // A transform's: whether it is a root.
    static int TransformBucket(Object& object);
    // Frees the items' objects whose ID the map holds for another object:
    // copies a damaged file made a load produce again after the first had
    // gone on (nothing refers to them); the item then stands for the map's
    // object. Map lock held.
    void FreeCopiesOfRegisteredObjects(const InstanceIDMap& map);
    __attribute__((always_inline)) void Push(int bucket, const Item& item)
    {
        m_ItemsAreMapEntries = false;
        std::vector<Item>& items = m_Buckets[bucket];
        m_NotInIDOrder[bucket] |= !items.empty() && item.instanceID < items.back().instanceID;
        items.push_back(item);
    }
    void AwakeItems(const std::vector<Item>& items, int mode);
    // Repairs the items of the hierarchy's classes (hierarchy true) or of
    // every other class, bucket by bucket in each bucket's order.
    void RepairItems(bool hierarchy);
    // Whether each item's own pointer is still its ID's object in the
    // instance-ID map, so the passes need not look it up.
    bool ItemsAreStillMapEntries() const;

    MemLabelIdentifier m_Label;  // label of the buckets' storage
    std::vector<Item> m_Buckets[kBucketCount];
    // Whether the bucket may not be in instance-ID order (objects of one
    // file are mostly added in that order, and then need no sorting).
    bool m_NotInIDOrder[kBucketCount] = {};
    // Set by RegisterObjects when it entered every item into the map (none
    // was there before it), with the map's removal count at that moment:
    // while the count is unchanged no item's entry has left or changed.
    // Adding an item clears it.
    bool m_ItemsAreMapEntries = false;
    uint32_t m_MapRemovalsAtRegistration = 0;
};
