#pragma once
// The system memory under the engine's allocators. Every byte the allocators
// hand out ultimately comes from here: requests of at least one huge page
// (2 MB) are regions mapped on a 2 MB boundary and advised for huge pages
// (HugePageRegions.h), everything smaller comes from the system heap. A
// region that cannot be mapped is asked of the system heap instead; Free
// and Realloc tell the two apart by the pointer alone.
// Threading: any thread.
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "Runtime/Foundation/Memory/HugePageRegions.h"

struct LowLevelAllocator
{
  static constexpr size_t kRegionBytes = HugePageRegions::kAlignment; // smallest request given a region

  static void* Malloc(size_t size)
  {
    if (size >= kRegionBytes)
      if (void* region = HugePageRegions::Map(size))
        return region;
    return std::malloc(size);
  }
  // As std::realloc; a block moves between the system heap and a region
  // when its new size crosses kRegionBytes. On failure the block stays.
  static void* Realloc(void* pointer, size_t size)
  {
    const size_t regionBytes = HugePageRegions::SizeOf(pointer);
    if (regionBytes == 0 && (size < kRegionBytes || pointer == nullptr))
      return std::realloc(pointer, size);
    if (regionBytes == 0)
      return MoveTo(HugePageRegions::Map(size), pointer, malloc_usable_size(pointer), size);
    if (size == 0)
    {
      HugePageRegions::Release(pointer);
      return nullptr;
    }
    return MoveTo(Malloc(size), pointer, regionBytes, size);
  }
  static void Free(void* pointer)
  {
    if (!HugePageRegions::Release(pointer))
      std::free(pointer);
  }
  // count * size bytes, zero-filled (a fresh region already is).
  static void* Calloc(size_t count, size_t size)
  {
    void* block = Malloc(count * size);
    if (block != nullptr && HugePageRegions::SizeOf(block) == 0)
      std::memset(block, 0, count * size);
    return block;
  }

private:
  // Copies the first min(oldBytes, size) bytes into `fresh` and frees the
  // old block; with no fresh block (none could be had) the old one stays,
  // except that a system block that could not get a region is resized in
  // the system heap.
  static void* MoveTo(void* fresh, void* pointer, size_t oldBytes, size_t size)
  {
    if (fresh == nullptr)
      return HugePageRegions::SizeOf(pointer) == 0 ? std::realloc(pointer, size) : nullptr;
    std::memcpy(fresh, pointer, oldBytes < size ? oldBytes : size);
    Free(pointer);
    return fresh;
  }
};
