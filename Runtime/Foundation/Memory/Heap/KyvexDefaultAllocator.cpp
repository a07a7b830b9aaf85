#include "Runtime/Foundation/Memory/Heap/KyvexDefaultAllocator.h"

#include <cstring>

#include "Runtime/Foundation/Memory/Heap/AllocationHeader.h"

template <class LLAlloc>
void KyvexDefaultAllocator<LLAlloc>::Record(void* user, size_t size)
{
  size_t used = m_Used.fetch_add(size, std::memory_order_relaxed) + size;
  size_t peak = m_Peak.load(std::memory_order_relaxed);
  while (used > peak && !m_Peak.compare_exchange_weak(peak, used, std::memory_order_relaxed))
  {
  }
  m_Live.fetch_add(1, std::memory_order_relaxed);
}

template <class LLAlloc>
void KyvexDefaultAllocator<LLAlloc>::Forget(void* user, size_t size)
{
  m_Owned.Clear(user);
  m_Used.fetch_sub(size, std::memory_order_relaxed);
  m_Live.fetch_sub(1, std::memory_order_relaxed);
}

template <class LLAlloc>
void* KyvexDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
  void* raw = LLAlloc::Malloc(AllocationHeader::RawSize(size, alignment));
  if (raw == nullptr)
    return nullptr;
  void* user = AllocationHeader::Write(raw, size, alignment);
  if (!m_Owned.Mark(user))
  {
    LLAlloc::Free(raw);
    return nullptr;
  }
  Record(user, size);
  return user;
}

template <class LLAlloc>
void KyvexDefaultAllocator<LLAlloc>::Deallocate(void* pointer)
{
  if (pointer == nullptr)
    return;
  Forget(pointer, AllocationHeader::GetSize(pointer));
  LLAlloc::Free(AllocationHeader::GetRaw(pointer));
}

template <class LLAlloc>
bool KyvexDefaultAllocator<LLAlloc>::TryDeallocate(void* pointer)
{
  if (!Contains(pointer))
    return false;
  Deallocate(pointer);
  return true;
}

template <class LLAlloc>
void* KyvexDefaultAllocator<LLAlloc>::Reallocate(void* pointer, size_t size, size_t alignment)
{
  if (pointer == nullptr)
    return Allocate(size, alignment);
  size_t oldSize = AllocationHeader::GetSize(pointer);
  size_t oldPadding = AllocationHeader::GetPadding(pointer);
  void* oldRaw = AllocationHeader::GetRaw(pointer);
  Forget(pointer, oldSize);

  void* raw = LLAlloc::Realloc(oldRaw, AllocationHeader::RawSize(size, alignment));
  if (raw == nullptr)
  {
    m_Owned.Mark(pointer); // the old block stays as it was
    Record(pointer, oldSize);
    return nullptr;
  }
  size_t newPadding = AllocationHeader::PaddingFor(raw, alignment);
  if (newPadding != oldPadding)
  {
    // The data sits at the old offset inside the moved block.
    uint8_t* bytes = static_cast<uint8_t*>(raw);
    std::memmove(bytes + newPadding + AllocationHeader::kHeaderSize,
                 bytes + oldPadding + AllocationHeader::kHeaderSize, oldSize < size ? oldSize : size);
  }
  void* user = AllocationHeader::Write(raw, size, alignment);
  if (!m_Owned.Mark(user))
  {
    LLAlloc::Free(raw);
    return nullptr;
  }
  Record(user, size);
  return user;
}

template <class LLAlloc>
size_t KyvexDefaultAllocator<LLAlloc>::GetPtrSize(const void* pointer)
{
  return AllocationHeader::GetSize(pointer);
}

template <class LLAlloc>
size_t KyvexDefaultAllocator<LLAlloc>::GetReservedMemorySize()
{
  return GetAllocatedMemorySize() + kBlockOverhead * GetNumberOfAllocations();
}

template <class LLAlloc>
size_t KyvexDefaultAllocator<LLAlloc>::GetBookKeepingMemorySize()
{
  return kBlockOverhead * GetNumberOfAllocations() + m_Owned.GetBookKeepingBytes();
}

template class KyvexDefaultAllocator<LowLevelAllocator>;
