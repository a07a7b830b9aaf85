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
  caches.closed = true;
  const int owners = gOwnerCount.load(std::memory_order_acquire);
  for (int owner = 0; owner < owners; ++owner)
  {
    for (Class& cached : caches.classes[owner])
    {
      while (void* block = cached.head)
      {
        cached.head = *static_cast<void**>(block);
        gOwners[owner].release(gOwners[owner].owner, block);
      }
      cached.count = 0;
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
  gOwnerCount.store(index + 1, std::memory_order_release);
  return index;
}

void ScheduleFlushAtThreadExit()
{
  ThreadCaches& caches = CurrentThreadCaches();
  caches.flushScheduled = true;
  static thread_local FlushAtThreadExit flush;
  (void)flush;
}
} // namespace SmallBlockCache
