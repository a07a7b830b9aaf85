#include "Runtime/Objects/ObjectAwakeQueue.h"

#include <algorithm>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/Object.h"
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

bool IsRootTransform(Object& object, int classID)
{
    if (!IsDerivedFrom(classID, kClassID_Transform))
        return false;
    const HierarchyServices& hierarchy = GetHierarchyServices();
    return !hierarchy.getParent || !hierarchy.getParent(static_cast<Kyvex::Component&>(object));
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

int ObjectAwakeQueue::BucketForObject(Object& object)
{
    int classID = object.GetCachedClassID();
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
    if (IsRootTransform(object, classID))
        return kRootTransformBucket;
    if (classID == kClassID_GameObject || IsDerivedFrom(classID, kClassID_Component))
        return kGameObjectAndComponentBucket;
    if (IsDerivedFrom(classID, kClassID_GameManager))
        return kManagerBucket;
    return kAssetBucket;
}

void ObjectAwakeQueue::Reserve(size_t n)
{
    for (int bucket = 1; bucket < kBucketCount; ++bucket)
        m_Buckets[bucket].reserve(n);
}

void ObjectAwakeQueue::Add(Object& object)
{
    m_Buckets[BucketForObject(object)].push_back(Item{&object, object.GetInstanceID(), object.GetCachedClassID()});
}

void ObjectAwakeQueue::RegisterObjects()
{
    Object::LockInstanceIDMap();
    for (const std::vector<Item>& bucket : m_Buckets)
    {
        for (const Item& item : bucket)
            Object::RegisterLoadedObjectNoLock(item.object);
    }
    Object::UnlockInstanceIDMap();

    // Repair runs once everything is findable, and before any awake. An
    // object deleted by an earlier repair is no longer in the map.
    for (const std::vector<Item>& bucket : m_Buckets)
    {
        for (const Item& item : bucket)
        {
            if (Object* object = FindLoadedObject(item.instanceID))
                object->CheckConsistency();
        }
    }
}

void ObjectAwakeQueue::AwakeItems(const std::vector<Item>& items, int mode)
{
    for (const Item& item : items)
    {
        if (Object* object = InstanceIDToObject(item.instanceID))
            object->AwakeAfterLoad(mode);
    }
}

void ObjectAwakeQueue::AwakeBucket(int bucket, int mode)
{
    std::vector<Item>& items = m_Buckets[bucket];
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; });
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
    for (const std::vector<Item>& bucket : m_Buckets)
        AwakeItems(bucket, mode);
}

void ObjectAwakeQueue::ClearBucket(int bucket)
{
    std::vector<Item>().swap(m_Buckets[bucket]);
}

void ObjectAwakeQueue::Clear()
{
    for (int bucket = 0; bucket < kBucketCount; ++bucket)
        ClearBucket(bucket);
}
