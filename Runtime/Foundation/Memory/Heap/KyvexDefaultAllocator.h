#pragma once
// The allocator behind most labels: each block comes from the system heap
// with an allocation header in front (AllocationHeader.h) and is marked in
// an address ownership map, so Contains answers exactly and cheaply.
//
// With small-block caching (the allocators the memory manager makes), a
// freed block of up to 1024 bytes waits in the freeing thread's cache for
// the next 16-byte-aligned request of its size class (SmallBlockCache.h)
// instead of going back to the system heap. It stays marked in the map and
// its header's size reads kCachedBlockSize meanwhile, so Contains stays
// exact (a marked block is live unless its header says cached) and neither
// the free nor the reuse writes to the map. Blocks of up to 1024 bytes get
// room for their whole class so that any of them can be cached. Sanitizer
// builds never cache, so every free reaches the system heap.
//
// Statistics: per block, its size is used (and reserved) bytes, and 23
// bytes are counted as bookkeeping (header and alignment slack); a cached
// block counts as freed.
// Threading: any thread; the map and the statistics are lock-free (the
// statistics are sharded per thread, see AllocationStatistics.h).
// LLAlloc supplies the system blocks (Malloc/Realloc/Free).
#include <atomic>
#include <cstring>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/Heap/AddressOwnershipMap.h"
#include "Runtime/Foundation/Memory/Heap/AllocationHeader.h"
#include "Runtime/Foundation/Memory/Heap/AllocationStatistics.h"
#include "Runtime/Foundation/Memory/Heap/SmallBlockCache.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

template <class LLAlloc>
class KyvexDefaultAllocator final : public BaseAllocator
{
public:
  static constexpr size_t kBlockOverhead = 23;

  enum Caching
  {
    kNoCaching,
    kCacheSmallBlocks,
  };
  explicit KyvexDefaultAllocator(const char* name, Caching caching = kNoCaching);

  void* Allocate(size_t size, size_t alignment) override;
  // The common request, answered from the calling thread's cache: a block of
  // 1..SmallBlockCache::kLargestSize bytes aligned to 16, or null when this
  // allocator does not cache or the cache has none (then Allocate).
  void* AllocateCached(size_t size)
  {
    if (m_CacheOwner < 0)
      return nullptr;
    void* cached = SmallBlockCache::Pop(m_CacheOwner, SmallBlockCache::ClassOf(size));
    if (cached != nullptr)
    {
      AllocationHeader::SetSize(cached, size);
      m_Stats.Add(size);
    }
    return cached;
  }
  void* Reallocate(void* pointer, size_t size, size_t alignment) override;
  void Deallocate(void* pointer) override;
  bool TryDeallocate(void* pointer) override;
  bool Contains(const void* pointer) override { return IsLive(pointer); }
  size_t GetPtrSize(const void* pointer) override;

  size_t GetAllocatedMemorySize() override { return m_Stats.GetUsed(); }
  size_t GetReservedMemorySize() override;
  size_t GetPeakAllocatedMemorySize() override { return m_Stats.GetPeak(); }
  size_t GetBookKeepingMemorySize() override;
  uint32_t GetNumberOfAllocations() override { return m_Stats.GetLive(); }
  void FrameMaintenance(bool cleanup) override { m_Owned.ReleaseEmptyLeaves(); }

private:
  // Writes the header into a raw system block and records it; frees the
  // block and answers null when it cannot be recorded.
  void* Adopt(void* raw, size_t size, size_t alignment);
  void Forget(void* user, size_t size);
  bool IsLive(const void* pointer)
  {
    return pointer != nullptr && m_Owned.IsMarked(pointer) &&
           (m_CacheOwner < 0 || AllocationHeader::GetSize(pointer) != kCachedBlockSize);
  }
  // Frees a live block: into the thread's cache when it fits.
  void Recycle(void* pointer);
  static void ReleaseCachedBlock(void* allocator, void* pointer);

  // The header size of a block waiting in a cache.
  static constexpr uint64_t kCachedBlockSize = uint64_t(1) << 62;

  AddressOwnershipMap m_Owned;
  AllocationStatistics m_Stats;
  int m_CacheOwner = -1; // index in the small-block caches; -1: no caching
};

template <class LLAlloc>
KyvexDefaultAllocator<LLAlloc>::KyvexDefaultAllocator(const char* name, Caching caching) : BaseAllocator(name)
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  if (caching == kCacheSmallBlocks)
    m_CacheOwner = SmallBlockCache::Register(this, &ReleaseCachedBlock);
#endif
}

template <class LLAlloc>
void KyvexDefaultAllocator<LLAlloc>::ReleaseCachedBlock(void* allocator, void* pointer)
{
  static_cast<KyvexDefaultAllocator*>(allocator)->m_Owned.Clear(pointer);
  LLAlloc::Free(AllocationHeader::GetRaw(pointer));
}

// Inline (as TryDeallocate): the free path of the caching heaps.
template <class LLAlloc>
inline void KyvexDefaultAllocator<LLAlloc>::Recycle(void* pointer)
{
  const size_t size = AllocationHeader::GetSize(pointer);
  m_Stats.Remove(size);
  if (size <= SmallBlockCache::kLargestSize &&
      SmallBlockCache::Push(m_CacheOwner, SmallBlockCache::ClassOf(size), pointer))
  {
    AllocationHeader::SetSize(pointer, kCachedBlockSize);
    return;
  }
  m_Owned.Clear(pointer);
  LLAlloc::Free(AllocationHeader::GetRaw(pointer));
}

template <class LLAlloc>
void KyvexDefaultAllocator<LLAlloc>::Forget(void* user, size_t size)
{
  m_Owned.Clear(user);
  m_Stats.Remove(size);
}

template <class LLAlloc>
void* KyvexDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
  if (alignment == 16 && size <= SmallBlockCache::kLargestSize)
    if (void* cached = AllocateCached(size))
      return cached;
  void* raw = LLAlloc::Malloc(AllocationHeader::RawSize(SmallBlockCache::CapacityFor(size), alignment));
  if (raw == nullptr)
    return nullptr;
  return Adopt(raw, size, alignment);
}

template <class LLAlloc>
void* KyvexDefaultAllocator<LLAlloc>::Adopt(void* raw, size_t size, size_t alignment)
{
  void* user = AllocationHeader::Write(raw, size, alignment);
  if (!m_Owned.Mark(user))
  {
    LLAlloc::Free(raw);
    return nullptr;
  }
  m_Stats.Add(size);
  return user;
}

template <class LLAlloc>
void KyvexDefaultAllocator<LLAlloc>::Deallocate(void* pointer)
{
  if (pointer == nullptr)
    return;
  if (m_CacheOwner >= 0)
  {
    Recycle(pointer);
    return;
  }
  Forget(pointer, AllocationHeader::GetSize(pointer));
  LLAlloc::Free(AllocationHeader::GetRaw(pointer));
}

template <class LLAlloc>
inline bool KyvexDefaultAllocator<LLAlloc>::TryDeallocate(void* pointer)
{
  if (m_CacheOwner >= 0)
  {
    if (!IsLive(pointer))
      return false;
    Recycle(pointer);
    return true;
  }
  // One walk of the map both answers ownership and forgets the block.
  if (pointer == nullptr || !m_Owned.TestAndClear(pointer))
    return false;
  m_Stats.Remove(AllocationHeader::GetSize(pointer));
  LLAlloc::Free(AllocationHeader::GetRaw(pointer));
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

  void* raw = LLAlloc::Realloc(oldRaw, AllocationHeader::RawSize(SmallBlockCache::CapacityFor(size), alignment));
  if (raw == nullptr)
  {
    m_Owned.Mark(pointer); // the old block stays as it was
    m_Stats.Add(oldSize);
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
  return Adopt(raw, size, alignment);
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

extern template class KyvexDefaultAllocator<LowLevelAllocator>;
