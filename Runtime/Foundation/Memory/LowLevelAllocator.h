#pragma once
// The system memory under the engine's allocators. Every byte the allocators
// hand out ultimately comes from here: blocks from the system heap, and, for
// the heaps that are dense and long-lived (pools, blocks aligned to a huge
// page), regions mapped on a 2 MB boundary and advised for huge pages
// (HugePageRegions.h). A region that cannot be mapped is asked of the system
// heap instead; Free and Realloc tell the two apart by the pointer alone.
// Threading: any thread.
#include <cstdlib>
#include <cstring>

#include "Runtime/Foundation/Memory/HugePageRegions.h"

struct LowLevelAllocator
{
  static constexpr size_t kRegionBytes = HugePageRegions::kAlignment; // smallest size worth a region

  static void* Malloc(size_t size) { return std::malloc(size); }
  // A block of `size` bytes on huge pages when the size is worth a region,
  // else (or when none can be mapped) a system heap block.
  static void* MallocRegion(size_t size)
  {
    if (size >= kRegionBytes)
      if (void* region = HugePageRegions::Map(size))
        return region;
    return std::malloc(size);
  }
  // As std::realloc; a region's contents move to a system heap block. On
  // failure the block stays.
  static void* Realloc(void* pointer, size_t size)
  {
    const size_t regionBytes = HugePageRegions::SizeOf(pointer);
    if (regionBytes == 0)
      return std::realloc(pointer, size);
    if (size == 0)
    {
      HugePageRegions::Release(pointer);
      return nullptr;
    }
    void* moved = std::malloc(size);
    if (moved == nullptr)
      return nullptr;
    std::memcpy(moved, pointer, regionBytes < size ? regionBytes : size);
    HugePageRegions::Release(pointer);
    return moved;
  }
  static void Free(void* pointer)
  {
    if (!HugePageRegions::Release(pointer))
      std::free(pointer);
  }
  // count * size bytes, zero-filled.
  static void* Calloc(size_t count, size_t size)
  {
    void* block = std::malloc(count * size);
    if (block != nullptr)
      std::memset(block, 0, count * size);
    return block;
  }
};
