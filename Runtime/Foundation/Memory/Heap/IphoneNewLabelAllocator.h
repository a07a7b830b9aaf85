#pragma once
// The allocator behind global new/delete: blocks straight from the system
// heap, no header. The system heap here cannot tell its own blocks from
// foreign pointers, so block starts are kept in an address ownership map;
// that keeps Contains exact (a block that new took from the fallback heap
// before set-up is never handed to the system free).
// No statistics are kept (all read 0).
//
// Threading: any thread (the system heap locks itself; the map is lock-free).
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/Heap/AddressOwnershipMap.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
  explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

  void* Allocate(size_t size, size_t alignment) override;
  void* Reallocate(void* pointer, size_t size, size_t alignment) override;
  void Deallocate(void* pointer) override;
  bool TryDeallocate(void* pointer) override;
  bool Contains(const void* pointer) override { return pointer != nullptr && m_Owned.IsMarked(pointer); }
  size_t GetPtrSize(const void* pointer) override;
  void FrameMaintenance(bool cleanup) override
  {
    if (m_Owned.HasEmptyLeaves())
      m_Owned.ReleaseEmptyLeaves();
  }

  // Whether a request of this alignment goes to posix_memalign (else malloc).
  static bool NeedsAlignedSystemBlock(size_t alignment);

private:
  void* SystemAllocate(size_t size, size_t alignment);

  AddressOwnershipMap m_Owned;
};
