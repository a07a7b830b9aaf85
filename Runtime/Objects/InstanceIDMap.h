#pragma once
// The global map from instance ID to live object: an open-addressing dense
// hash map keyed by the signed 32-bit ID (see InstanceIDHash). -1 and -2 are
// the map's empty and deleted keys and are never valid instance IDs (valid
// IDs are even).
//
// Threading: writers hold the recursive instance-ID map lock
// (Object::LockInstanceIDMap); plain lookups from the main thread read
// without it. The map owns no objects.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <google/dense_hash_map>

#include "Runtime/Foundation/Memory/STLAllocator.h"

class Object;

// Instance IDs are handed out in steps of two, so half the ID is a perfect
// hash: objects made together sit in neighbouring buckets and a lookup
// touches one cache line instead of a scattered one. The hash decides only
// the map's internal order; nothing stored or shown depends on it.
struct InstanceIDHash
{
    size_t operator()(int32_t instanceID) const { return uint32_t(instanceID) >> 1; }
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
// Inline: every instance-ID lookup starts here.
extern InstanceIDMap* gInstanceIDMap;
inline InstanceIDMap* GetInstanceIDMap()
{
    return gInstanceIDMap;
}
void InitializeInstanceIDMap();
void CleanupInstanceIDMap();

// Grows whenever an entry leaves the map or loses its object (and when the
// map is made or cleaned up): a pointer found for an ID stays the ID's
// object while this count is unchanged, so a hot caller may keep it.
// Written under the map lock.
extern std::atomic<uint32_t> gInstanceIDMapRemovals;
inline uint32_t GetInstanceIDMapRemovals()
{
    return gInstanceIDMapRemovals.load(std::memory_order_acquire);
}
inline void CountInstanceIDMapRemoval()
{
    gInstanceIDMapRemovals.fetch_add(1, std::memory_order_acq_rel);
}
