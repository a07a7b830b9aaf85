#pragma once
// A heap of large pools from the system heap, each managed by a TLSF core;
// requests too large for a pool become system blocks with an allocation
// header. It is the memory manager's fallback: it serves every label before
// set-up and after shut-down, so it is built without any heap of its own.
//
// Pools live in two rings (small and large requests, split by size); the
// ring's front pool is tried first, and a pool whose last block is freed is
// returned to the system at once, unless the heap keeps a spare: then the
// last emptied pool waits for the next pool needed (a heap whose use swings
// across a pool's worth does not map and fault a pool in again each time).
// A pool of a huge page or more is a region on huge pages (LowLevelAllocator
// MallocRegion).
//
// Threading: with locking on (the fallback), every operation holds the
// allocator's recursive mutex; ring and list changes always do.
#include <cstdint>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/Heap/Tlsf.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

template <class LLAlloc>
class DynamicHeapAllocator : public BaseAllocator
{
public:
  enum SparePool
  {
    kReleaseEmptyPools,
    kKeepOneEmptyPool,
  };
  DynamicHeapAllocator(uint32_t poolSize, size_t splitSize, bool useLocking, const char* name,
                       SparePool spare = kReleaseEmptyPools);
  ~DynamicHeapAllocator() override;

  void* Allocate(size_t size, size_t alignment) override;
  // As Allocate, but only from the pools (an existing one or a new one):
  // null where Allocate would make a system block.
  void* AllocateInPools(size_t size, size_t alignment);
  void* Reallocate(void* pointer, size_t size, size_t alignment) override;
  void Deallocate(void* pointer) override { DeallocateOwned(pointer); }
  bool TryDeallocate(void* pointer) override { return DeallocateOwned(pointer); }
  bool Contains(const void* pointer) override;
  size_t GetPtrSize(const void* pointer) override;
  // Runs the TLSF consistency check and a walk over every pool.
  bool CheckIntegrity() override;

  int GetPoolCount(); // for tests
  int GetLargeBlockCount();

private:
  struct Pool
  {
    Pool* next;
    Pool* previous;
    tlsf::Control* control;
    void* memory;
    uint32_t size;         // bytes of the region
    uint32_t allocations;  // live blocks in the pool
  };
  struct LargeBlock
  {
    LargeBlock* next;
    void* raw;
    void* user;
    size_t rawSize;
    size_t size;
  };

  // Frees the block when this allocator owns it; answers whether it did.
  bool DeallocateOwned(void* pointer);
  void* AllocateInPool(Pool* pool, size_t size, size_t alignment);
  void* AllocateFromRing(Pool& ring, size_t size, size_t rounded, size_t alignment);
  Pool* CreatePool(Pool& ring, size_t size);
  void* AllocateLargeBlock(size_t size, size_t alignment);
  Pool* FindPool(const void* pointer);
  LargeBlock* FindLargeBlock(const void* pointer, LargeBlock** previous);
  void ReleasePool(Pool* pool);
  static void LinkFront(Pool& ring, Pool* pool);
  static void Unlink(Pool* pool);

  size_t m_SplitSize;
  Pool m_SmallPools; // ring sentinels
  Pool m_LargePools;
  Mutex m_Mutex;
  bool m_UseLocking;
  uint32_t m_PoolSize;
  LargeBlock* m_LargeBlocks = nullptr;
  bool m_KeepsSpare;
  Pool* m_Spare = nullptr; // an empty pool, unlinked; counted as reserved
};

extern template class DynamicHeapAllocator<LowLevelAllocator>;
