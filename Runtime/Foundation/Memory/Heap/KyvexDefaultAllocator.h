#pragma once
// The allocator behind most labels: each block comes from the system heap
// with an allocation header in front (AllocationHeader.h) and is marked in
// an address ownership map, so Contains answers exactly and cheaply.
//
// Statistics: per block, its size is used (and reserved) bytes, and 23
// bytes are counted as bookkeeping (header and alignment slack).
// Threading: any thread; the map and the statistics are lock-free.
#include <atomic>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/Heap/AddressOwnershipMap.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

template <class LLAlloc>
class KyvexDefaultAllocator : public BaseAllocator
{
public:
  static constexpr size_t kBlockOverhead = 23;

  explicit KyvexDefaultAllocator(const char* name) : BaseAllocator(name) {}

  void* Allocate(size_t size, size_t alignment) override;
  void* Reallocate(void* pointer, size_t size, size_t alignment) override;
  void Deallocate(void* pointer) override;
  bool TryDeallocate(void* pointer) override;
  bool Contains(const void* pointer) override { return pointer != nullptr && m_Owned.IsMarked(pointer); }
  size_t GetPtrSize(const void* pointer) override;

  size_t GetAllocatedMemorySize() override { return m_Used.load(std::memory_order_relaxed); }
  size_t GetReservedMemorySize() override;
  size_t GetPeakAllocatedMemorySize() override { return m_Peak.load(std::memory_order_relaxed); }
  size_t GetBookKeepingMemorySize() override;
  uint32_t GetNumberOfAllocations() override { return m_Live.load(std::memory_order_relaxed); }

private:
  void Record(void* user, size_t size);
  void Forget(void* user, size_t size);

  AddressOwnershipMap m_Owned;
  std::atomic<size_t> m_Used{0};
  std::atomic<size_t> m_Peak{0};
  std::atomic<uint32_t> m_Live{0};
};

extern template class KyvexDefaultAllocator<LowLevelAllocator>;
