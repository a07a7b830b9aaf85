#include "Runtime/Objects/InstanceIDMap.h"

InstanceIDMap* gInstanceIDMap = nullptr;
std::atomic<uint32_t> gInstanceIDMapRemovals{0};

void InitializeInstanceIDMap()
{
    if (gInstanceIDMap)
        return;
    // Sized for the initial bucket count at the map's half-full growth limit
    // (shrinking after deletions, down to 32 buckets, is the map's default).
    gInstanceIDMap = KYVEX_NEW(InstanceIDMap, kMemBaseObject)(kInstanceIDMapInitialBuckets / 2 - 1);
    gInstanceIDMap->set_empty_key(kInstanceIDMapEmptyKey);
    gInstanceIDMap->set_deleted_key(kInstanceIDMapDeletedKey);
    CountInstanceIDMapRemoval();
}

void CleanupInstanceIDMap()
{
    KYVEX_DELETE(gInstanceIDMap, kMemBaseObject);
    gInstanceIDMap = nullptr;
    CountInstanceIDMapRemoval();
}
