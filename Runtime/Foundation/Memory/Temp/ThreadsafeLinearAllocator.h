#pragma once
// The job allocator ("ALLOC_TEMP_JOB"): memory handed between threads within
// a frame. Allocations bump an atomic offset in the current block; a block
// becomes reusable once its last user frees. When every block is busy (or a
// request is too large), requests overflow to kMemTempOverflow.
//
// Record before each user pointer: the requested size (64-bit) at -16; at -8
// a 32-bit word (offset from the reservation start << 9, OR 1 for overflow
// or block index << 1); at -4 the guard 0xCACEF00D (0xCDCDCDCD once freed).
// Threading: lock-free on the common path; the mutex is taken only to
// change blocks.
// Ownership: blocks come from the system heap, freed by the destructor.
#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/Heap/AddressOwnershipMap.h"
#include "Runtime/Foundation/Threads/Mutex.h"

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
  static constexpr uint32_t kGuard = 0xCACEF00D;
  static constexpr uint32_t kFreedGuard = 0xCDCDCDCD;

  ThreadsafeLinearAllocator(uint32_t blockSize, uint32_t maxBlocks, const char* name);
  ~ThreadsafeLinearAllocator() override;

  void* Allocate(size_t size, size_t alignment) override;
  void* Reallocate(void* pointer, size_t size, size_t alignment) override;
  void Deallocate(void* pointer) override;
  bool TryDeallocate(void* pointer) override;
  bool Contains(const void* pointer) override;
  size_t GetPtrSize(const void* pointer) override;
  size_t GetAllocatedMemorySize() override;
  size_t GetReservedMemorySize() override;

  int32_t GetBlockCount() const { return m_BlockCount.load(); }
  int32_t GetOverflowCount() const { return m_OverflowCount.load(); }
  int32_t GetCurrentBlockIndex() const { return m_CurrentBlock.load(); }

private:
  struct BlockRecord
  {
    char* memory;
    std::atomic<int32_t> usedOffset;
    std::atomic<int32_t> users;
  };

  bool AcquireBlock(int32_t fullBlock);
  void* AllocateOverflow(size_t reserve, size_t size, size_t alignment);
  static void* WriteRecord(char* reservation, size_t size, size_t alignment, uint32_t owner);
  int32_t FindBlock(const void* pointer) const;

  BlockRecord* m_Blocks;
  std::atomic<int32_t> m_CurrentBlock{-1};
  std::atomic<int32_t> m_BlockCount{0};
  std::atomic<int32_t> m_OverflowCount{0};
  uint32_t m_BlockSize;
  uint32_t m_MaxBlocks;
  Mutex m_Mutex;
  AddressOwnershipMap m_OverflowBlocks; // user pointers of overflow allocations
};
