/*
 * Keeps the table of owners and each thread's open and closed state: registration hands out slot
 * ranges, opening gives every class its room, and thread exit drains the cached blocks through the
 * owners' callbacks.
 */
#include "Runtime/Foundation/Memory/Heap/SmallBlockCache.h"

#include <atomic>

namespace SmallBlockCache
{
namespace
{
struct Owner
{
  void* owner;
  ReleaseFunction release;
};
Owner gOwners[kMaxOwners];
std::atomic<int> gOwnerCount{0};

void Flush(ThreadCaches& caches)
{
  // Set before any block is released, so that a later Open on this thread answers false and cannot
  // give a class room again.
  caches.closed = true;
  const int owners = gOwnerCount.load(std::memory_order_acquire);
  for (int owner = 0; owner < owners; ++owner)
  {
    for (size_t classIndex = 0; classIndex < kClassCount; ++classIndex)
    {
      Class& cached = caches.slots[owner * kClassCount + classIndex];
      cached.room = 0;
      while (void* block = cached.head)
      {
        cached.head = *static_cast<void**>(block);
        gOwners[owner].release(gOwners[owner].owner, block);
      }
    }
  }
}

struct FlushAtThreadExit
{
  ~FlushAtThreadExit() { Flush(CurrentThreadCaches()); }
};
} // namespace

int Register(void* owner, ReleaseFunction release)
{
  // Owners register on the main thread while the memory manager is set up.
  const int index = gOwnerCount.load(std::memory_order_relaxed);
  if (index >= kMaxOwners)
    return -1;
  gOwners[index] = Owner{owner, release};
  // Pairs with the acquire load in Flush: a thread that sees the new count also sees the filled
  // entry.
  gOwnerCount.store(index + 1, std::memory_order_release);
  return index * static_cast<int>(kClassCount);
}

bool Open()
{
  ThreadCaches& caches = CurrentThreadCaches();
  if (caches.closed)
    return false;
  if (!caches.open)
  {
    caches.open = true;
    static thread_local FlushAtThreadExit flush;
    (void)flush;
    for (Class& cached : caches.slots)
      cached.room = kBlocksPerClass;
  }
  return true;
}
} // namespace SmallBlockCache
