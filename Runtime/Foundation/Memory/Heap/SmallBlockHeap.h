#pragma once
// Where a caching heap allocator takes its small blocks (1..1024 bytes,
// 16-byte aligned): 64 KB slabs of one size class each, carved from 4 MB
// arenas the heap maps for itself. Arenas are never unmapped, and each is
// listed in a process-wide directory by address, so "is this pointer the
// start of one of this heap's blocks" is answered exactly and without a
// lock for any pointer (foreign, interior or already freed) in a few loads.
//
// Each block keeps the allocation header word in front of it
// (AllocationHeader.h, never padded); the word is 0 while the block is
// free, so a free block is never taken for a live one.
//
// Blocks newly carved from a slab are handed out in address order, so that
// objects made one after another are walked forward through memory.
//
// Free blocks wait in the freeing thread's cache (SmallBlockCache.h) for
// the next request of their class; beyond that, in one shared list per
// class kept as whole batches (chains of up to about kBlocksPerClass / 2
// blocks with their length), so that a thread cache takes or gives back a
// batch in a few pointer moves under the lock, never block by block.
//
// Memory: a carved slab stays with its class, so the small-block footprint
// of a heap is its peak; arenas are not returned to the system.
// Threading: any thread; the shared lists take a per-class spin lock.
// Ownership: the heap's state and arenas are mapped pages, never freed (the
// memory manager keeps its heap allocators for the life of the process).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Memory/Heap/SmallBlockCache.h"

class SmallBlockHeap
{
public:
  static constexpr int kArenaShift = 22; // 4 MB arenas
  static constexpr int kSlabShift = 16;  // 64 KB slabs
  static constexpr size_t kSlabSize = size_t(1) << kSlabShift;
  static constexpr size_t kSlabsPerArena = size_t(1) << (kArenaShift - kSlabShift);
  static constexpr size_t kBlockOffset = 16; // from a block's start to its user pointer

  // A disabled heap (no state, no cache) answers -1 to ClassOfBlock.
  SmallBlockHeap() = default;
  // Maps the heap's state and takes a thread-cache owner index; stays
  // disabled when either is not available.
  void Enable();
  bool IsEnabled() const { return m_State != nullptr; }

  // The room of each block of a class (user bytes).
  static size_t ClassCapacity(size_t classIndex)
  {
    return classIndex < SmallBlockCache::kFineLargestSize / 16
               ? (classIndex + 1) * 16
               : SmallBlockCache::kFineLargestSize + (classIndex + 1 - SmallBlockCache::kFineLargestSize / 16) * 64;
  }

  // A free block of the class from the calling thread's cache, or null.
  void* PopCached(size_t classIndex) { return SmallBlockCache::Pop(m_CacheSlots + classIndex); }
  // A free block of the class: cached, shared or newly carved; null only
  // when no memory can be mapped.
  void* Take(size_t classIndex)
  {
    if (void* block = PopCached(classIndex))
      return block;
    return Refill(classIndex);
  }
  // Puts a block whose header word is already 0 back.
  void Give(void* block, size_t classIndex)
  {
    if (!SmallBlockCache::Push(m_CacheSlots + classIndex, block))
      Overflow(block, classIndex);
  }

  // The class of the block whose user pointer is `pointer`, or -1 when it
  // is none of this heap's (live or free).
  int ClassOfBlock(const void* pointer) const
  {
    // A disabled heap owns no arena: its null state matches none.
    const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    const Arena* arena = ArenaOf(address);
    if (arena == nullptr || arena->owner != m_State)
      return -1;
    const size_t slab = (address >> kSlabShift) & (kSlabsPerArena - 1);
    const size_t granule = (address & (kSlabSize - 1)) >> 4;
    const uint64_t starts = arena->starts[slab][granule >> 6].load(std::memory_order_acquire);
    if ((address & 15) != 0 || ((starts >> (granule & 63)) & 1) == 0)
      return -1;
    return arena->classes[slab];
  }

  // True for any address inside some heap's arenas (their blocks are never
  // system-heap blocks).
  static bool InAnyArena(const void* pointer) { return ArenaOf(reinterpret_cast<uintptr_t>(pointer)) != nullptr; }

  // Mapped bytes of the heap's arenas and state.
  size_t GetMappedBytes() const;

  struct State;
  struct Arena
  {
    const State* owner;
    // Per slab: a bit for each 16-byte granule that starts a block (set
    // once the slab is carved, after its class), and the class.
    std::atomic<uint64_t> starts[kSlabsPerArena][kSlabSize / 16 / 64];
    uint8_t classes[kSlabsPerArena];
    uint32_t nextSlab; // under the state's arena lock; slab 0 holds this header
    Arena* next;
  };
  static_assert(sizeof(Arena) <= kSlabSize, "the arena header fits its first slab");

private:
  struct Directory
  {
    std::atomic<Arena*> arenas[size_t(1) << (32 - kArenaShift)];
  };
  // By address bits 32-47.
  static std::atomic<Directory*> sDirectories[size_t(1) << 16];

  static const Arena* ArenaOf(uintptr_t address)
  {
    if ((address >> 48) != 0)
      return nullptr;
    const Directory* directory = sDirectories[address >> 32].load(std::memory_order_acquire);
    if (directory == nullptr)
      return nullptr;
    return directory->arenas[(address >> kArenaShift) & ((size_t(1) << (32 - kArenaShift)) - 1)].load(
        std::memory_order_acquire);
  }
  static bool Register(Arena* arena);
  // The thread cache of the class was empty: moves a batch from the shared
  // list (carving one, from a new slab if need be, when that is empty too)
  // and answers one block of it.
  __attribute__((noinline)) void* Refill(size_t classIndex);
  // The thread cache of the class was full (or the thread is ending).
  __attribute__((noinline)) void Overflow(void* block, size_t classIndex);
  // A batch of up to kBlocksPerClass / 2 newly carved blocks of the class
  // (null-terminated, `length` its length); null when no memory can be
  // mapped. Under the class's lock.
  void* Carve(size_t classIndex, uint32_t& length);
  // Carves a fresh slab for the class; answers where its first block starts.
  char* NewSlab(size_t classIndex);
  static void ReleaseCachedBlock(void* heap, void* block);

  State* m_State = nullptr;
  size_t m_CacheSlots = 0; // this heap's first slot in the thread caches
};
