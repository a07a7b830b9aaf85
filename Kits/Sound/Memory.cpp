/*
 * Sends each allocation and free either to the caller's callbacks or to malloc and free, decided
 * by the block's type bits. The choice is made afresh on both calls, so a block must be freed with
 * the type it was allocated with.
 */
#include "Kits/Sound/Memory.h"

#include <atomic>
#include <cstdlib>

namespace ksound {
namespace {

struct MemoryCallbacks
{
  MemoryAllocCallback allocate = nullptr;
  MemoryFreeCallback free = nullptr;
  unsigned types = 0;   // type bits routed to the callbacks
};

MemoryCallbacks gCallbacks;
std::atomic<bool> gSystemCreated{false};

bool routed(unsigned type)
{
  return gCallbacks.allocate && (gCallbacks.types & type) != 0;
}

}  // namespace

Result Memory_Initialize(void* poolmem, int, MemoryAllocCallback useralloc, MemoryReallocCallback userrealloc,
                         MemoryFreeCallback userfree, unsigned memtypeflags)
{
  if (poolmem)
    return ERR_UNSUPPORTED;
  if (gSystemCreated || !useralloc || !userrealloc || !userfree)
    return ERR_INVALID_PARAM;
  // Zero flags route every type to the callbacks.
  gCallbacks = MemoryCallbacks{useralloc, userfree, memtypeflags ? memtypeflags : ~0u};
  return OK;
}

void* allocateKitMemory(size_t bytes, unsigned type)
{
  void* block = routed(type) ? gCallbacks.allocate(unsigned(bytes), type, nullptr) : std::malloc(bytes);
  // A null result for zero bytes is passed on as valid; for any other size it becomes an
  // exception.
  if (!block && bytes)
    throw std::bad_alloc();
  return block;
}

void freeKitMemory(void* block, unsigned type)
{
  if (routed(type))
    gCallbacks.free(block, type, nullptr);
  else
    std::free(block);
}

void noteSystemCreated()
{
  gSystemCreated = true;
}

}  // namespace ksound
