#pragma once
// The global map from instance ID to live object: an open-addressing dense
// hash map keyed by the signed 32-bit ID, hashed with Robert Jenkins' 32-bit
// integer hash. -1 and -2 are the map's empty and deleted keys and are never
// valid instance IDs (valid IDs are even).
//
// Threading: writers hold the recursive instance-ID map lock
// (Object::LockInstanceIDMap); plain lookups from the main thread read
// without it. The map owns no objects.

#include <cstddef>
#include <cstdint>

#include <google/dense_hash_map>

#include "Runtime/Foundation/Memory/STLAllocator.h"

class Object;

struct InstanceIDHash
{
    size_t operator()(int32_t instanceID) const
    {
        uint32_t a = uint32_t(instanceID);
        a = (a + 0x7ed55d16u) + (a << 12);
        a = (a ^ 0xc761c23cu) ^ (a >> 19);
        a = (a + 0x165667b1u) + (a << 5);
        a = (a + 0xd3a2646cu) ^ (a << 9);
        a = (a + 0xfd7046c5u) + (a << 3);
        a = (a ^ 0xb55a4f09u) ^ (a >> 16);
        return a;
    }
};

// The map's storage is charged to the "BaseObject" label.
typedef google::dense_hash_map<int32_t, Object*, InstanceIDHash, std::equal_to<int32_t>,
                               stl_allocator<std::pair<const int32_t, Object*>, kMemBaseObject>>
    InstanceIDMap;

enum : int32_t
{
    kInstanceIDMapEmptyKey = -1,
    kInstanceIDMapDeletedKey = -2,
    kInstanceIDMapInitialBuckets = 131072,
};

// Whether an ID may be used as a key (not the empty or deleted marker).
inline bool IsInstanceIDMapKey(int32_t instanceID)
{
    return instanceID != kInstanceIDMapEmptyKey && instanceID != kInstanceIDMapDeletedKey;
}

// The global map; null before InitializeInstanceIDMap and after its clean-up.
InstanceIDMap* GetInstanceIDMap();
void InitializeInstanceIDMap();
void CleanupInstanceIDMap();
