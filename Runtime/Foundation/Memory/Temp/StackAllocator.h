#pragma once
// A thread's temporary stack: allocations bump a pointer inside one block
// and are reclaimed when everything above them is freed (blocks freed out
// of order are marked and reclaimed later). A request that does not fit
// overflows to the job allocator (kMemTempJobAlloc); the next frame's
// maintenance then enlarges the block so the overflow does not repeat.
//
// Record before each user pointer: the previous top (8 bytes) at -16 and a
// 32-bit word at -8 holding size << 1, bit 0 set once freed. An empty stack's
// top is the address after a record kept in the allocator object itself
// (size 0, never freed), so the top is never null: freeing the top is one
// comparison, and popping the freed blocks beneath it stops at that record
// without a test for the bottom.
// Threading: used only by its own thread; no lock.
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
  static constexpr size_t kMaxSize = 0x7FFFFFFF; // sizes are kept in 31 bits
  static constexpr size_t kGrowthStep = 0x100000; // doubling up to 1 MB, then 1 MB steps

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
  // One record per live allocation, counted at read time to keep the pointer
  // bump short.
  size_t GetBookKeepingMemorySize() override { return kRecordSize * m_NumAllocations; }

  // Replaces the block by one of `size` bytes; refused while anything is allocated.
  void SetBlockSize(size_t size);

  size_t GetBlockSize() const { return m_BlockSize; }
  size_t GetOverflowBytes() const { return m_OverflowBytes; }
  size_t GetOverflowPeak() const { return m_OverflowPeak; }
  // The most recent live-or-pending allocation; null when nothing is allocated.
  const void* GetTop() const { return IsEmpty() ? nullptr : m_Top; }

  // The block size that absorbs `overflowPeak` more bytes than `blockSize`.
  static size_t GrownBlockSize(size_t blockSize, size_t overflowPeak);

  // The pointer bump inside the block; null when the request does not fit.
  void* AllocateInBlock(size_t size, size_t alignment)
  {
    const size_t recordArea = alignment > kRecordSize ? alignment : kRecordSize;
    const uintptr_t position = (reinterpret_cast<uintptr_t>(m_FreePosition) + alignment - 1) & ~(alignment - 1);
    const uintptr_t user = position + recordArea;
    // The free position never lies beyond the block's end (nor below its
    // start), so the sum cannot wrap; a missing block has no room at all.
    if (size > kMaxSize || user + size > reinterpret_cast<uintptr_t>(m_End))
      return nullptr;
    char* pointer = reinterpret_cast<char*>(user);
    RecordPreviousTop(pointer) = m_Top;
    RecordWord(pointer) = static_cast<uint32_t>(size << 1);
    m_Top = pointer;
    m_FreePosition = pointer + size;
    m_UsedBytes += size;
    if (m_UsedBytes > m_PeakUsedBytes)
      m_PeakUsedBytes = m_UsedBytes;
    ++m_NumAllocations;
    return pointer;
  }

  // Frees a block of this stack's own block; false for any other pointer.
  bool DeallocateInBlock(void* pointer)
  {
    if (pointer != m_Top)
      return DeallocateBelowTop(pointer);
    // The top lies in the block: popping it also pops every freed
    // allocation beneath it. The free position goes back to the record of
    // the lowest one popped, where the next request starts again.
    char* lowest = static_cast<char*>(pointer);
    m_UsedBytes -= RecordedSize(lowest);
    --m_NumAllocations;
    char* top = RecordPreviousTop(lowest);
    while (IsFreed(top))
    {
      lowest = top;
      top = RecordPreviousTop(top);
    }
    m_Top = top;
    m_FreePosition = lowest - kRecordSize;
    return true;
  }

private:
  struct Record
  {
    char* previousTop;
    uint32_t word;
    uint32_t unused;
  };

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
    m_FreePosition = m_Block;
  }
  static uint32_t& RecordWord(const void* user)
  {
    return *reinterpret_cast<uint32_t*>(const_cast<char*>(static_cast<const char*>(user)) - 8);
  }
  static char*& RecordPreviousTop(const void* user)
  {
    return *reinterpret_cast<char**>(const_cast<char*>(static_cast<const char*>(user)) - 16);
  }
  static size_t RecordedSize(const void* user) { return RecordWord(user) >> 1; }
  static bool IsFreed(const void* user) { return RecordWord(user) & 1; }
  BaseAllocator* GetOverflowAllocator() const;
  void* AllocateOverflow(size_t size, size_t alignment);

  // The fields the pointer bump and the pop touch come first, together.
  char* m_Top; // most recent live-or-pending allocation, EmptyTop() when none
  char* m_FreePosition; // where the next record may start: at or after the end of m_Top's bytes
  char* m_End = nullptr; // one past the block's last byte
  char* m_Block = nullptr;
  size_t m_BlockSize = 0;
  // The bottom of every stack; its address + 1 is EmptyTop(). Followed by
  // other fields so that EmptyTop() lies inside this object and can never
  // be the start of any other block.
  Record m_EmptyRecord = {nullptr, 0, 0};
  size_t m_OverflowBytes = 0;
  size_t m_OverflowPeak = 0;
};
