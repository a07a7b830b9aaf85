#pragma once
// A thread's temporary stack: allocations bump a pointer inside one block
// and are reclaimed when everything above them is freed (blocks freed out
// of order are marked and reclaimed later). A request that does not fit
// overflows to the job allocator (kMemTempJobAlloc); the next frame's
// maintenance then enlarges the block so the overflow does not repeat.
//
// Record before each user pointer: the previous top (8 bytes) at -16 and a
// 32-bit word at -8 holding size << 1, bit 0 set once freed.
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

  // Replaces the block by one of `size` bytes; only while nothing is allocated.
  void SetBlockSize(size_t size);

  size_t GetBlockSize() const { return m_BlockSize; }
  size_t GetOverflowBytes() const { return m_OverflowBytes; }
  size_t GetOverflowPeak() const { return m_OverflowPeak; }
  const void* GetTop() const { return m_Top; }

  // The block size that absorbs `overflowPeak` more bytes than `blockSize`.
  static size_t GrownBlockSize(size_t blockSize, size_t overflowPeak);

  // The pointer bump inside the block; null when the request does not fit.
  void* AllocateInBlock(size_t size, size_t alignment)
  {
    const size_t recordArea = alignment > kRecordSize ? alignment : kRecordSize;
    char* position = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(FreePosition()) + alignment - 1) &
                                             ~(uintptr_t(alignment) - 1));
    const size_t needed = (size + recordArea + alignment - 1) & ~(alignment - 1);
    // The free position never lies below the block, so one signed distance
    // to the block's end checks the fit (also for a missing block).
    if (size > kMaxSize || m_Block + m_BlockSize - position < static_cast<ptrdiff_t>(needed))
      return nullptr;
    char* user = position + recordArea;
    RecordPreviousTop(user) = m_Top;
    RecordWord(user) = static_cast<uint32_t>(size << 1);
    m_Top = user;
    m_FreePosition = user + size;
    m_UsedBytes += size;
    if (m_UsedBytes > m_PeakUsedBytes)
      m_PeakUsedBytes = m_UsedBytes;
    ++m_NumAllocations;
    return user;
  }

  // Frees a block of this stack's own block; false for any other pointer.
  bool DeallocateInBlock(void* pointer)
  {
    if (!InBlock(pointer))
      return false;
    const uint32_t word = RecordWord(pointer);
    m_UsedBytes -= word >> 1;
    --m_NumAllocations;
    if (pointer != m_Top)
    {
      RecordWord(pointer) = word | 1; // reclaimed when the allocations above it go
      return true;
    }
    // Popping the top also pops every freed allocation beneath it.
    char* top = RecordPreviousTop(pointer);
    while (top != nullptr && IsFreed(top))
      top = RecordPreviousTop(top);
    SetTop(top);
    return true;
  }

private:
  bool InBlock(const void* pointer) const
  {
    const char* address = static_cast<const char*>(pointer);
    return address >= m_Block && address < m_Block + m_BlockSize;
  }
  char* FreePosition() const { return m_FreePosition; }
  void SetTop(char* top)
  {
    m_Top = top;
    m_FreePosition = top != nullptr ? top + RecordedSize(top) : m_Block;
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

  char* m_Block = nullptr;
  size_t m_BlockSize = 0;
  char* m_Top = nullptr; // most recent live-or-pending allocation
  char* m_FreePosition = nullptr; // the end of m_Top's bytes, or m_Block when empty
  size_t m_OverflowBytes = 0;
  size_t m_OverflowPeak = 0;
};
