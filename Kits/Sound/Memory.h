#pragma once
// Where the kit's large buffers come from. By default the C++ heap; after
// Memory_Initialize, the caller's allocate / reallocate / free callbacks,
// told what each block is for (type bits: MEMORY_STREAM_DECODE for stream
// rings, MEMORY_SAMPLEDATA for decoded samples, MEMORY_DSP_BUFFER for unit
// blocks). Small bookkeeping stays on the C++ heap.
//
// Threading: the callbacks are called from any kit thread. They are set
// once, before the first System_Create: blocks must be freed by the
// callbacks that allocated them.
#include "Kits/Sound/Types.h"

#include <cstddef>
#include <deque>
#include <new>
#include <vector>

namespace ksound {

using MemoryAllocCallback = void* (*)(unsigned size, unsigned type, const char* sourcestr);
using MemoryReallocCallback = void* (*)(void* ptr, unsigned size, unsigned type, const char* sourcestr);
using MemoryFreeCallback = void (*)(void* ptr, unsigned type, const char* sourcestr);

// ERR_INVALID_PARAM once a system exists or when the callbacks are
// incomplete; ERR_UNSUPPORTED for a fixed pool (poolmem).
Result Memory_Initialize(void* poolmem, int poollen, MemoryAllocCallback useralloc, MemoryReallocCallback userrealloc,
                         MemoryFreeCallback userfree, unsigned memtypeflags);

void* allocateKitMemory(size_t bytes, unsigned type);   // throws std::bad_alloc
void freeKitMemory(void* block, unsigned type);
void noteSystemCreated();   // after this, Memory_Initialize is refused

// A standard allocator over the kit's memory, tagged with a type bit.
template <typename T>
struct KitAllocator
{
  using value_type = T;
  unsigned type = MEMORY_NORMAL;

  KitAllocator() = default;
  explicit KitAllocator(unsigned memoryType) : type(memoryType) {}
  template <typename U>
  KitAllocator(const KitAllocator<U>& other) : type(other.type) {}

  T* allocate(size_t count) { return static_cast<T*>(allocateKitMemory(count * sizeof(T), type)); }
  void deallocate(T* block, size_t) { freeKitMemory(block, type); }
  template <typename U>
  bool operator==(const KitAllocator<U>& other) const { return type == other.type; }
};

using SampleBuffer = std::vector<float, KitAllocator<float>>;
using SampleQueue = std::deque<float, KitAllocator<float>>;

}  // namespace ksound
