#pragma once
// Per-thread caches of freed small blocks for the heap allocators the
// memory manager makes: a block freed on a thread waits in that thread's
// cache (by owner and size class) for the next request of its class, so a
// steady allocate/free pattern never reaches the system heap. Cached blocks
// stay the owner's (its ownership map keeps them), and the owner's
// statistics count them as freed.
//
// Classes: user sizes 1-256 in steps of 16, then up to 1024 in steps of 64
// (engine objects); a cached block has room for the largest size of its
// class. At most kBlocksPerClass blocks per class; a full class refuses the
// block.
//
// Threading: each thread touches only its own caches. When a thread ends,
// its caches go back to their owners (the release callback), and later
// frees on that thread bypass the cache.
#include <cstddef>
#include <cstdint>

namespace SmallBlockCache
{
constexpr size_t kFineLargestSize = 256; // classes of 16 bytes up to here
constexpr size_t kLargestSize = 1024;    // then classes of 64 bytes
constexpr size_t kClassCount = kFineLargestSize / 16 + (kLargestSize - kFineLargestSize) / 64;
constexpr uint32_t kBlocksPerClass = 32;
constexpr int kMaxOwners = 8;

// For sizes 1..kLargestSize.
inline size_t ClassOf(size_t size)
{
  if (size <= kFineLargestSize)
    return (size - 1) >> 4;
  return kFineLargestSize / 16 + ((size - kFineLargestSize - 1) >> 6);
}

// The room a block of `size` bytes needs to serve its whole class later.
inline size_t CapacityFor(size_t size)
{
  if (size <= kFineLargestSize)
    return (size + 15) & ~size_t(15);
  return size <= kLargestSize ? (size + 63) & ~size_t(63) : size;
}

// Called with each cached block of an ending thread.
typedef void (*ReleaseFunction)(void* owner, void* block);

// An owner's index, or -1 when kMaxOwners owners exist. Owners live as long
// as the process (the memory manager never destroys its heap allocators).
int Register(void* owner, ReleaseFunction release);

struct Class
{
  void* head; // blocks linked through their first word
  uint32_t count;
};

struct ThreadCaches
{
  bool closed; // the thread is ending: nothing is cached any more
  bool flushScheduled;
  Class classes[kMaxOwners][kClassCount];
};

inline ThreadCaches& CurrentThreadCaches()
{
  static thread_local ThreadCaches caches __attribute__((tls_model("initial-exec"))) = {};
  return caches;
}

// Arranges for the thread's caches to go back to their owners when it ends.
void ScheduleFlushAtThreadExit();

inline void* Pop(int owner, size_t classIndex)
{
  Class& cached = CurrentThreadCaches().classes[owner][classIndex];
  void* block = cached.head;
  if (block != nullptr)
  {
    cached.head = *static_cast<void**>(block);
    --cached.count;
  }
  return block;
}

// False when the block must be freed normally (class full, thread ending).
inline bool Push(int owner, size_t classIndex, void* block)
{
  ThreadCaches& caches = CurrentThreadCaches();
  Class& cached = caches.classes[owner][classIndex];
  if (cached.count >= kBlocksPerClass || caches.closed)
    return false;
  if (__builtin_expect(!caches.flushScheduled, 0))
    ScheduleFlushAtThreadExit();
  *static_cast<void**>(block) = cached.head;
  cached.head = block;
  ++cached.count;
  return true;
}
} // namespace SmallBlockCache
