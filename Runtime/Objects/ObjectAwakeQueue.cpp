#include "Runtime/Objects/ObjectAwakeQueue.h"

#include <algorithm>
#include <limits>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
// Buckets in wake order.
enum AwakeBucket
{
    kManagerBucket = 0,
    kAssetBucket = 1,
    kRigidbodyBucket = 2,
    kCollider2DBucket = 3,
    kCanvasBucket = 4,
    kGameObjectAndComponentBucket = 5,
    kRootTransformBucket = 6,
    kAnimatorBucket = 7,
    kTerrainDataBucket = 8,
    kScriptBucket = 9,
};

// Game objects and transforms: the game objects' repair settles which
// Transform each one has, the transforms' repair breaks parent loops and
// mends child lists.
bool IsHierarchyClass(int classID)
{
    return classID == kClassID_GameObject || IsDerivedFrom(classID, kClassID_Transform);
}

bool IsRootTransform(Object& transform)
{
    const HierarchyServices& hierarchy = GetHierarchyServices();
    return !hierarchy.getParent || !hierarchy.getParent(static_cast<Kyvex::Component&>(transform));
}

// The queue's passes walk items in order and each touches its object, which
// after a load of many objects is seldom still in the cache: the object a few
// items ahead is prefetched meanwhile. A prefetch never faults, so the
// pointer of an object destroyed since it was added is harmless. (The
// prefetch is written in each loop: the compiler drops a call to a helper
// whose only effect is a prefetch.)
const size_t kPrefetchDistance = 8;

const void* ObjectAhead(const std::vector<ObjectAwakeQueue::Item>& items, size_t index)
{
    return items[std::min(index + kPrefetchDistance, items.size() - 1)].object;
}

int ScriptExecutionOrder(int instanceID)
{
    Object* object = FindLoadedObject(instanceID);
    const ScriptingServices& scripting = GetScriptingServices();
    if (!object || !object->IsDerivedFromClassID(kClassID_MonoBehaviour) || !scripting.getScriptExecutionOrder)
        return 0;
    return scripting.getScriptExecutionOrder(*object);
}
}

inline bool ObjectAwakeQueue::ItemsAreStillMapEntries() const
{
    return m_ItemsAreMapEntries && GetInstanceIDMapRemovals() == m_MapRemovalsAtRegistration;
}

int ObjectAwakeQueue::BucketForObject(Object& object)
{
    const int bucket = BucketForClassAlone(object.GetCachedClassID());
    return bucket == kBucketDependsOnObject ? TransformBucket(object) : bucket;
}

int ObjectAwakeQueue::BucketForClassAlone(int classID)
{
    if (classID == kClassID_Animator)
        return kAnimatorBucket;
    if (classID == kClassID_MonoBehaviour)
        return kScriptBucket;
    if (classID == kClassID_TerrainData)
        return kTerrainDataBucket;
    if (classID == kClassID_Rigidbody2D || classID == kClassID_Rigidbody)
        return kRigidbodyBucket;
    if (IsDerivedFrom(classID, kClassID_Collider2D))
        return kCollider2DBucket;
    if (classID == kClassID_Canvas)
        return kCanvasBucket;
    if (IsDerivedFrom(classID, kClassID_Transform))
        return kBucketDependsOnObject;
    if (classID == kClassID_GameObject || IsDerivedFrom(classID, kClassID_Component))
        return kGameObjectAndComponentBucket;
    if (IsDerivedFrom(classID, kClassID_GameManager))
        return kManagerBucket;
    return kAssetBucket;
}

int ObjectAwakeQueue::TransformBucket(Object& object)
{
    return IsRootTransform(object) ? kRootTransformBucket : kGameObjectAndComponentBucket;
}

ObjectAwakeQueue::BulkAdder::BulkAdder(ObjectAwakeQueue& queue)
    : m_Queue(queue), m_BucketOfClass(&BucketForClassAlone)
{
}

void ObjectAwakeQueue::Reserve(size_t n)
{
    for (int bucket = 1; bucket < kBucketCount; ++bucket)
        m_Buckets[bucket].reserve(n);
}

void ObjectAwakeQueue::Add(Object& object)
{
    Push(BucketForObject(object), Item{&object, object.GetInstanceID(), object.GetCachedClassID()});
}

void ObjectAwakeQueue::RegisterObjects()
{
    // A file's objects arrive in each bucket mostly in ID order, so the
    // buckets' ends bound the run most IDs lie in; the map decides whether
    // the batch fills it densely enough to be entered as one range.
    size_t count = 0;
    int32_t first = std::numeric_limits<int32_t>::max();
    int32_t last = std::numeric_limits<int32_t>::min();
    for (const std::vector<Item>& bucket : m_Buckets)
    {
        count += bucket.size();
        if (!bucket.empty())
        {
            first = std::min(first, bucket.front().instanceID);
            last = std::max(last, bucket.back().instanceID);
        }
    }
    Object::LockInstanceIDMap();
    if (InstanceIDMap* map = GetInstanceIDMap())
    {
        const size_t sizeBefore = map->Size();
        map->BeginBatch(count, first, last);
        for (const std::vector<Item>& bucket : m_Buckets)
        {
            for (const Item& item : bucket)
                Object::RegisterLoadedObjectNoLock(item.object, item.instanceID);
        }
        map->EndBatch();
        m_ItemsAreMapEntries = map->Size() - sizeBefore == count;
        if (!m_ItemsAreMapEntries)
            FreeCopiesOfRegisteredObjects(*map);
        m_MapRemovalsAtRegistration = GetInstanceIDMapRemovals();
    }
    Object::UnlockInstanceIDMap();

    // Repair runs once everything is findable, and before any awake. The
    // hierarchy goes first: other classes' repairs walk it (a canvas tells
    // its whole hierarchy, whose scripts look for the canvas above them),
    // and a walk over a loop that is not yet broken never ends.
    RepairItems(true);
    RepairItems(false);
}

// An object deleted by an earlier repair is no longer in the map. Every
// component ends its repair listed by the game object it names (or
// detached), however its class's own repair goes.
void ObjectAwakeQueue::RepairItems(bool hierarchy)
{
    for (const std::vector<Item>& bucket : m_Buckets)
    {
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            __builtin_prefetch(ObjectAhead(bucket, i));
            if (IsHierarchyClass(bucket[i].classID) != hierarchy)
                continue;
            Object* object = ItemsAreStillMapEntries() ? bucket[i].object : FindLoadedObject(bucket[i].instanceID);
            if (!object)
                continue;
            object->CheckConsistency();
            if (IsDerivedFrom(bucket[i].classID, kClassID_Component))
                static_cast<Kyvex::Component*>(object)->RepairOwnerListing();
        }
    }
}

void ObjectAwakeQueue::FreeCopiesOfRegisteredObjects(const InstanceIDMap& map)
{
    for (std::vector<Item>& bucket : m_Buckets)
    {
        for (Item& item : bucket)
        {
            Object* registered = map.Find(item.instanceID);
            if (!registered || registered == item.object)
                continue;
            ObjectLogError(ObjectFormat("An object was produced twice while loading (instance ID %d, class %s), "
                                        "likely from a damaged file; the copy the instance-ID map does not hold is freed.",
                                        item.instanceID, ClassIDToName(item.classID)),
                           item.instanceID);
            DeleteObjectNoLock(item.object);
            item.object = registered;  // the ID stands for the object that holds it, as before
        }
    }
}

void ObjectAwakeQueue::AwakeItems(const std::vector<Item>& items, int mode)
{
    for (size_t i = 0; i < items.size(); ++i)
    {
        __builtin_prefetch(ObjectAhead(items, i));
        Object* object = ItemsAreStillMapEntries() ? items[i].object : InstanceIDToObject(items[i].instanceID);
        if (object)
            object->AwakeAfterLoad(mode);
    }
}

void ObjectAwakeQueue::AwakeBucket(int bucket, int mode)
{
    std::vector<Item>& items = m_Buckets[bucket];
    if (m_NotInIDOrder[bucket])
    {
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
        m_NotInIDOrder[bucket] = false;
    }
    AwakeItems(items, mode);
}

void ObjectAwakeQueue::AwakeAllLoaded()
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        AwakeBucket(bucket, kDidLoadFromFile);
}

void ObjectAwakeQueue::AwakeInBucketOrder(int mode)
{
    std::vector<Item>& scripts = m_Buckets[kScriptBucket];
    std::sort(scripts.begin(), scripts.end(), [](const Item& a, const Item& b) {
        int orderA = ScriptExecutionOrder(a.instanceID);
        int orderB = ScriptExecutionOrder(b.instanceID);
        return orderA != orderB ? orderA < orderB : a.instanceID > b.instanceID;
    });
    m_NotInIDOrder[kScriptBucket] = true;
    for (const std::vector<Item>& bucket : m_Buckets)
        AwakeItems(bucket, mode);
}

void ObjectAwakeQueue::ClearBucket(int bucket)
{
    std::vector<Item>().swap(m_Buckets[bucket]);
    m_NotInIDOrder[bucket] = false;
}

void ObjectAwakeQueue::Clear()
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        ClearBucket(bucket);
}
