/*
 * Builds the shared medium pools on the first call and instantiates the default allocator.
 */
#include "Runtime/Foundation/Memory/Heap/KyvexDefaultAllocator.h"

#include <new>

DynamicHeapAllocator<LowLevelAllocator>& SharedMediumPools()
{
  using Pools = DynamicHeapAllocator<LowLevelAllocator>;
  // Placement new into raw static bytes registers no destructor to run at exit.
  alignas(Pools) static unsigned char storage[sizeof(Pools)];
  static Pools* pools = new (storage) Pools(KyvexDefaultAllocator<LowLevelAllocator>::kMediumPoolBytes, 0, true,
                                            "ALLOC_DEFAULT_MEDIUM", Pools::kKeepOneEmptyPool);
  return *pools;
}

template class KyvexDefaultAllocator<LowLevelAllocator>;
