#pragma once
// The system heap under the engine's allocators. Every byte the allocators
// hand out ultimately comes from here.
// Threading: as the system heap (any thread).
#include <cstdlib>
#include <cstring>

struct LowLevelAllocator
{
  static void* Malloc(size_t size) { return std::malloc(size); }
  static void* Realloc(void* pointer, size_t size) { return std::realloc(pointer, size); }
  static void Free(void* pointer) { std::free(pointer); }
  // count * size bytes, zero-filled.
  static void* Calloc(size_t count, size_t size)
  {
    void* block = std::malloc(count * size);
    if (block != nullptr)
      std::memset(block, 0, count * size);
    return block;
  }
};
