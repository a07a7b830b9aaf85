#pragma once
// Per-thread caches of free small blocks for the heaps of the allocators
// the memory manager makes (SmallBlockHeap.h): a block freed on a thread
// waits in that thread's cache (by owner and size class) for the next
// request of its class, so a steady allocate/free pattern takes no lock.
// Cached blocks stay the owner's, and its statistics count them as freed.
//
// Classes: user sizes 1-256 in steps of 16, then up to 1024 in steps of 64
// (engine objects); a block has room for the largest size of its class.
// At most kBlocksPerClass blocks per class; a full class refuses the block.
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

// Called with each cached block of an ending thread.
typedef void (*ReleaseFunction)(void* owner, void* block);

// An owner's first slot (its classes follow), or -1 when kMaxOwners owners
// exist. Owners live as long as the process (the memory manager never
// destroys its heap allocators).
int Register(void* owner, ReleaseFunction release);

struct Class
{
  void* head; // blocks linked through their first word
  // Blocks the class may still take: 0 until Open, and again once the
  // thread is ending, so that Push needs one test.
  uint32_t room;
};

struct ThreadCaches
{
  bool closed; // the thread is ending: nothing is cached any more
  bool open;
  Class slots[kMaxOwners * kClassCount]; // by owner, then class
};

inline ThreadCaches& CurrentThreadCaches()
{
  static thread_local ThreadCaches caches __attribute__((tls_model("initial-exec"))) = {};
  return caches;
}

// Makes room in every class of the calling thread's caches, and arranges
// for them to go back to their owners when the thread ends. False once the
// thread is ending.
bool Open();

// `slot`: the owner's first slot + the class.
inline void* Pop(size_t slot)
{
  Class& cached = CurrentThreadCaches().slots[slot];
  void* block = cached.head;
  if (block != nullptr)
  {
    void* next = *static_cast<void**>(block);
    cached.head = next;
    ++cached.room;
    // Blocks back from the shared list are usually out of cache: start
    // fetching the next one (its link and header) before it is asked for.
    __builtin_prefetch(next, 1);
  }
  return block;
}

// False when the class has no room (full, not open yet, thread ending).
inline bool Push(size_t slot, void* block)
{
  Class& cached = CurrentThreadCaches().slots[slot];
  if (cached.room == 0)
    return false;
  *static_cast<void**>(block) = cached.head;
  cached.head = block;
  --cached.room;
  return true;
}

// Takes up to `count` blocks of a slot out of the calling thread's cache: a
// chain linked through their first words, null-terminated; `taken` gets its
// length.
inline void* Detach(size_t slot, uint32_t count, uint32_t& taken)
{
  Class& cached = CurrentThreadCaches().slots[slot];
  void* chain = cached.head;
  void* last = nullptr;
  taken = 0;
  for (; taken < count && cached.head != nullptr; ++taken)
  {
    last = cached.head;
    cached.head = *static_cast<void**>(last);
  }
  cached.room += taken;
  if (last != nullptr)
    *static_cast<void**>(last) = nullptr;
  return last != nullptr ? chain : nullptr;
}

// Hands a whole null-terminated chain of `count` blocks to a slot whose
// cache is empty (as after a failed Pop), without walking it. False when
// the slot is not empty or has no room for them (not open yet, thread
// ending).
inline bool Adopt(size_t slot, void* chain, uint32_t count)
{
  Class& cached = CurrentThreadCaches().slots[slot];
  if (cached.head != nullptr || cached.room < count)
    return false;
  cached.head = chain;
  cached.room -= count;
  return true;
}
} // namespace SmallBlockCache
