#pragma once
// A thread's temporary stack: allocations bump a pointer inside one block
// and are reclaimed when everything above them is freed (blocks freed out
// of order are marked and reclaimed later). A request that does not fit
// overflows to the job allocator (kMemTempJobAlloc); the next frame's
// maintenance then enlarges the block so the overflow does not repeat.
//
// Record before each user pointer (16 bytes): the previous top, bit 0 set
// once this allocation is freed, and the allocation's charge, size <<
// kCountBits | 1: what it adds to the live total, which holds the used bytes
// above kCountBits and the live count below, so one add keeps both exact.
// An empty stack's top is the address after a record kept in the allocator
// object itself (charge 0, never freed), so the top is never null: freeing
// the top is one comparison, and popping the freed blocks beneath it stops
// at that record without a test for the bottom.
//
// Threading: used only by its own thread; no lock (other threads may read
// the statistics, each a single word).
// Ownership: the block comes from the system heap and is freed by the
// destructor.
#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Memory/BaseAllocator.h"

class StackAllocator;

// The calling thread's stack allocator (null when it has none).
inline StackAllocator*& ThreadStackAllocatorSlot()
{
  static thread_local StackAllocator* slot __attribute__((tls_model("initial-exec"))) = nullptr;
  return slot;
}

class StackAllocator : public BaseAllocator
{
public:
  static constexpr size_t kRecordSize = 16;
  static constexpr size_t kMaxSize = 0x7FFFFFFF; // bytes of one allocation
  static constexpr size_t kGrowthStep = 0x100000; // doubling up to 1 MB, then 1 MB steps
  // Every allocation takes at least 32 bytes of the block, so a block of at
  // most this size keeps the live count below 2^29 and the used bytes below
  // 2^34: the live total cannot carry from one part into the other.
  static constexpr size_t kMaxBlockSize = size_t(1) << 34; // 16 GB
  static constexpr unsigned kCountBits = 30;

  StackAllocator(size_t blockSize, const char* name);
  ~StackAllocator() override;

  void* Allocate(size_t size, size_t alignment) override;
  void* Reallocate(void* pointer, size_t size, size_t alignment) override;
  void Deallocate(void* pointer) override { TryDeallocate(pointer); }
  // True for blocks of this stack and for its overflow blocks; false for a
  // pointer this stack never handed out.
  bool TryDeallocate(void* pointer) override;
  bool Contains(const void* pointer) override;
  size_t GetPtrSize(const void* pointer) override;
  void FrameMaintenance(bool cleanup) override;

  // Blocks in the stack's own block; overflow blocks count with the job allocator.
  size_t GetAllocatedMemorySize() override { return m_Live >> kCountBits; }
  size_t GetPeakAllocatedMemorySize() override { return (m_Live > m_PeakLive ? m_Live : m_PeakLive) >> kCountBits; }
  uint32_t GetNumberOfAllocations() override { return static_cast<uint32_t>(m_Live & kCountMask); }
  size_t GetBookKeepingMemorySize() override { return kRecordSize * GetNumberOfAllocations(); }

  // Replaces the block by one of `size` bytes (at most kMaxBlockSize);
  // refused while anything is allocated.
  void SetBlockSize(size_t size);

  size_t GetBlockSize() const { return m_BlockSize; }
  size_t GetOverflowBytes() const { return m_OverflowBytes; }
  size_t GetOverflowPeak() const { return m_OverflowPeak; }
  // Whether `pointer` lies in the block (live or not); any thread may ask.
  bool BlockContains(const void* pointer) const { return InBlock(pointer); }
  // The most recent live-or-pending allocation; null when nothing is allocated.
  const void* GetTop() const { return IsEmpty() ? nullptr : m_Top; }

  // The block size that absorbs `overflowPeak` more bytes than `blockSize`.
  static size_t GrownBlockSize(size_t blockSize, size_t overflowPeak);

  // The pointer bump inside the block; null when the request does not fit.
  void* AllocateInBlock(size_t size, size_t alignment)
  {
    uintptr_t user = m_Next;
    if (alignment > kRecordSize) // the record area grows to keep the alignment
      user = ((user - kRecordSize + alignment - 1) & ~(alignment - 1)) + alignment;
    // m_Next lies at most two records past the block's end, so the sum
    // cannot wrap; a missing block has no room at all.
    if (size > kMaxSize || user + size > reinterpret_cast<uintptr_t>(m_End))
      return nullptr;
    char* pointer = reinterpret_cast<char*>(user);
    const uint64_t charge = ChargeOf(size);
    RecordOf(pointer) = Record{reinterpret_cast<uintptr_t>(m_Top), charge};
    m_Top = pointer;
    m_Next = NextAfter(pointer + size);
    m_Live += charge;
    return pointer;
  }

  // Frees a block of this stack's own block; false for any other pointer.
  bool DeallocateInBlock(void* pointer)
  {
    if (pointer != m_Top)
      return DeallocateBelowTop(pointer);
    // The top lies in the block and is live: popping it also pops every
    // freed allocation beneath it. The next request starts again at the
    // lowest one popped.
    char* lowest = static_cast<char*>(pointer);
    RemoveFromLive(RecordOf(lowest).charge);
    char* top = reinterpret_cast<char*>(RecordOf(lowest).previousTop);
    while (IsFreed(top))
    {
      lowest = top;
      top = reinterpret_cast<char*>(RecordOf(top).previousTop & ~kFreedBit);
    }
    m_Top = top;
    m_Next = reinterpret_cast<uintptr_t>(lowest);
    return true;
  }

private:
  struct Record
  {
    uintptr_t previousTop; // | kFreedBit once this allocation is freed
    uint64_t charge; // ChargeOf(size)
  };
  static constexpr uintptr_t kFreedBit = 1;
  static constexpr uint64_t kCountMask = (uint64_t(1) << kCountBits) - 1;

  static uint64_t ChargeOf(size_t size) { return uint64_t(size) << kCountBits | 1; }
  static Record& RecordOf(const void* user)
  {
    return reinterpret_cast<Record*>(const_cast<void*>(user))[-1];
  }
  static size_t RecordedSize(const void* user) { return RecordOf(user).charge >> kCountBits; }
  static bool IsFreed(const void* user) { return (RecordOf(user).previousTop & kFreedBit) != 0; }
  // The live total only grows by allocations and its highs last until the
  // next free: the peak is taken there (and at every read), which keeps the
  // pointer bump short.
  void RemoveFromLive(uint64_t charge)
  {
    if (m_Live > m_PeakLive)
      m_PeakLive = m_Live; // the largest total has the largest used bytes
    m_Live -= charge;
  }
  bool InBlock(const void* pointer) const
  {
    const char* address = static_cast<const char*>(pointer);
    return address >= m_Block && address < m_End;
  }
  // The top of the stack while nothing is allocated.
  char* EmptyTop() { return reinterpret_cast<char*>(&m_EmptyRecord + 1); }
  const char* EmptyTop() const { return reinterpret_cast<const char*>(&m_EmptyRecord + 1); }
  bool IsEmpty() const { return m_Top == EmptyTop(); }
  // Marks a block below the top freed; false when the pointer is not in the block.
  __attribute__((noinline)) bool DeallocateBelowTop(void* pointer);
  // Back to an empty stack over the current block.
  void Reset()
  {
    m_Top = EmptyTop();
    m_Next = reinterpret_cast<uintptr_t>(m_Block) + kRecordSize;
  }
  // The next user pointer once the bytes up to `end` are taken: room for a
  // record after them, 16-aligned.
  static uintptr_t NextAfter(const char* end)
  {
    return (reinterpret_cast<uintptr_t>(end) + 2 * kRecordSize - 1) & ~(kRecordSize - 1);
  }
  BaseAllocator* GetOverflowAllocator() const;
  void* AllocateOverflow(size_t size, size_t alignment);

  // The fields the pointer bump and the pop touch come first, together.
  char* m_Top; // most recent live-or-pending allocation, EmptyTop() when none
  uintptr_t m_Next; // the next user pointer (16-aligned); its record starts at or after the end of m_Top's bytes
  char* m_End = nullptr; // one past the block's last byte
  uint64_t m_Live = 0; // used bytes << kCountBits | live count, of the blocks in the block
  uint64_t m_PeakLive = 0; // the largest m_Live so far
  char* m_Block = nullptr;
  size_t m_BlockSize = 0;
  // The bottom of every stack; its address + 1 is EmptyTop(). Followed by
  // other fields so that EmptyTop() lies inside this object and can never
  // be the start of any other block.
  Record m_EmptyRecord = {0, 0};
  size_t m_OverflowBytes = 0;
  size_t m_OverflowPeak = 0;
};
