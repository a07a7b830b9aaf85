#pragma once
// The allocator behind most labels: each block comes from the system heap
// with an allocation header in front (AllocationHeader.h) and is marked in
// an address ownership map, so Contains answers exactly and cheaply.
//
// With small-block caching (the allocators the memory manager makes), a
// block of up to 1024 bytes aligned to 16 comes from the allocator's own
// small-block heap instead (SmallBlockHeap.h): slabs of one size class,
// whose blocks are told apart from any other pointer by their address
// alone, with the same header word in front (0 while free). A freed one
// waits in the freeing thread's cache for the next request of its class.
// Neither path writes to the ownership map. A freed large system block
// (LargeBlockCache.h) is kept for a while for the next request of about its
// size, so tables that are freed and made again do not fault their pages
// back in. A block between the two (more than 1024 bytes or aligned beyond
// 16, with its header under LargeBlockCache::kSmallestBytes) comes from the
// medium pools (DynamicHeapAllocator.h, kMediumPoolBytes each), which the
// low-level layer maps on huge pages: the objects that are walked every
// frame then share a few TLB entries instead of the system heap's scattered
// 4 KB pages. The caching allocators share one set of pools, so a process
// backs at most one partly used huge page of them. Sanitizer builds never
// cache nor pool, so every free reaches the system heap. A block aligned to
// a huge page or more is a region on huge pages (LowLevelAllocator
// MallocRegion); other large blocks stay in the system heap, whose pages
// are backed only where touched (a large buffer is often filled in part).
//
// Statistics: per block, its size is used (and reserved) bytes, and 23
// bytes are counted as bookkeeping (header and alignment slack); a cached
// block (small or large) counts as freed.
// Threading: any thread; the map and the statistics are lock-free (the
// statistics are sharded per thread, see AllocationStatistics.h).
// LLAlloc supplies the system blocks (Malloc/Realloc/Free).
#include <atomic>
#include <cstring>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/Heap/AddressOwnershipMap.h"
#include "Runtime/Foundation/Memory/Heap/AllocationHeader.h"
#include "Runtime/Foundation/Memory/Heap/AllocationStatistics.h"
#include "Runtime/Foundation/Memory/Heap/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/Heap/LargeBlockCache.h"
#include "Runtime/Foundation/Memory/Heap/SmallBlockHeap.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

// The medium pools every caching default allocator takes its medium blocks
// from (made on first use, never destroyed: blocks may be freed after the
// memory manager's shut-down). Threading: any thread (it locks).
DynamicHeapAllocator<LowLevelAllocator>& SharedMediumPools();

template <class LLAlloc>
class KyvexDefaultAllocator final : public BaseAllocator
{
public:
  static constexpr size_t kBlockOverhead = 23;
  // Two huge pages and one small one: the pool's end marker lies in the
  // small page, so the second huge page is backed only once blocks reach it.
  static constexpr uint32_t kMediumPoolBytes = (4u << 20) + 4096;

  enum Caching
  {
    kNoCaching,
    kCacheFreedBlocks,
  };
  explicit KyvexDefaultAllocator(const char* name, Caching caching = kNoCaching);

  void* Allocate(size_t size, size_t alignment) override;
  bool CachesSmallBlocks() const { return m_Small.IsEnabled(); }
  // The common request, answered from the calling thread's cache: a block of
  // 1..SmallBlockCache::kLargestSize bytes aligned to 16, or null when the
  // cache has none (then Allocate). Only while CachesSmallBlocks.
  void* AllocateCached(size_t size)
  {
    void* cached = m_Small.PopCached(SmallBlockCache::ClassOf(size));
    if (cached != nullptr)
      Hand(cached, size);
    return cached;
  }
  void* Reallocate(void* pointer, size_t size, size_t alignment) override;
  void Deallocate(void* pointer) override { TryDeallocate(pointer); }
  bool TryDeallocate(void* pointer) override;
  bool Contains(const void* pointer) override;
  size_t GetPtrSize(const void* pointer) override;

  size_t GetAllocatedMemorySize() override { return m_Stats.GetUsed(); }
  size_t GetReservedMemorySize() override;
  size_t GetPeakAllocatedMemorySize() override { return m_Stats.GetPeak(); }
  size_t GetBookKeepingMemorySize() override;
  uint32_t GetNumberOfAllocations() override { return m_Stats.GetLive(); }
  void FrameMaintenance(bool cleanup) override
  {
    if (m_Owned.HasEmptyLeaves())
      m_Owned.ReleaseEmptyLeaves();
    if (cleanup)
      ReleaseLargeBlocks();
  }

private:
  // Out of line, so that the common frame (no clean-up) saves no registers for it.
  __attribute__((noinline)) void ReleaseLargeBlocks() { m_Large.Release(); }
  // Writes the header into a raw system block and records it; frees the
  // block and answers null when it cannot be recorded.
  void* Adopt(void* raw, size_t size, size_t alignment);
  // Gives a free small block out as a live one of `size` bytes.
  void Hand(void* block, size_t size)
  {
    WriteWord(block, uint64_t(size) << 1);
    m_Stats.Add(size);
  }
  static void WriteWord(void* user, uint64_t word)
  {
    std::memcpy(static_cast<uint8_t*>(user) - AllocationHeader::kHeaderSize, &word, sizeof(word));
  }
  void* ReallocateSmall(void* pointer, size_t classIndex, size_t size, size_t alignment);
  // A raw block for `size` bytes at `alignment`: from the pools when it is
  // medium, else a kept large one that fits, else a new system block.
  void* TakeRaw(size_t size, size_t alignment);
  // Whether raw blocks of `rawSize` bytes are taken from the pools first.
  bool PoolsRaw(size_t rawSize) const
  {
    return m_Medium != nullptr && rawSize < LargeBlockCache<LLAlloc>::kSmallestBytes;
  }
  // Gives a raw block of `usable` known bytes back where it came from.
  void ReleaseRaw(void* raw, size_t usable);
  // As realloc on a raw block whose first `usable` bytes are known.
  void* ResizeRaw(void* raw, size_t usable, size_t rawSize);

  AddressOwnershipMap m_Owned;
  AllocationStatistics m_Stats;
  SmallBlockHeap m_Small; // enabled when caching
  LargeBlockCache<LLAlloc> m_Large;
  DynamicHeapAllocator<LowLevelAllocator>* m_Medium = nullptr; // the shared pools, when caching
  bool m_CachesLarge = false;
};

template <class LLAlloc>
KyvexDefaultAllocator<LLAlloc>::KyvexDefaultAllocator(const char* name, Caching caching)
    : BaseAllocator(name)
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  if (caching == kCacheFreedBlocks)
  {
    m_Small.Enable();
    m_CachesLarge = true;
    m_Medium = &SharedMediumPools();
  }
#endif
}

template <class LLAlloc>
void* KyvexDefaultAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
  alignment = alignment > 16 ? alignment : 16; // blocks start on map granules
  if (alignment == 16 && size - 1 < SmallBlockCache::kLargestSize && m_Small.IsEnabled())
  {
    void* block = m_Small.Take(SmallBlockCache::ClassOf(size));
    if (block != nullptr)
      Hand(block, size);
    return block;
  }
  void* raw = TakeRaw(size, alignment);
  if (raw == nullptr)
    return nullptr;
  return Adopt(raw, size, alignment);
}

template <class LLAlloc>
void* KyvexDefaultAllocator<LLAlloc>::TakeRaw(size_t size, size_t alignment)
{
  const size_t rawSize = AllocationHeader::RawSize(size, alignment);
  if (PoolsRaw(rawSize))
    if (void* pooled = m_Medium->AllocateInPools(rawSize, 16))
      return pooled;
  if (m_CachesLarge)
  {
    void* kept = m_Large.Take(rawSize, [&](void* raw, size_t usable) {
      return AllocationHeader::PaddingFor(raw, alignment) + AllocationHeader::kHeaderSize + size <= usable;
    });
    if (kept != nullptr)
      return kept;
  }
  if (alignment < HugePageRegions::kAlignment)
    return LLAlloc::Malloc(rawSize);
  // A block aligned to a huge page asks for huge-page granularity: it is a
  // region. Its start is on a huge page, so whole huge pages of padding and
  // the header lie in front of the block: those stay small pages.
  void* raw = LLAlloc::MallocRegion(rawSize);
  if (raw != nullptr)
    HugePageRegions::KeepFrontInSmallPages(raw, AllocationHeader::PaddingFor(raw, alignment) +
                                                    AllocationHeader::kHeaderSize);
  return raw;
}

template <class LLAlloc>
void KyvexDefaultAllocator<LLAlloc>::ReleaseRaw(void* raw, size_t usable)
{
  if (PoolsRaw(usable) && m_Medium->TryDeallocate(raw))
    return;
  if (m_CachesLarge)
    m_Large.Give(raw, usable);
  else
    LLAlloc::Free(raw);
}

template <class LLAlloc>
void* KyvexDefaultAllocator<LLAlloc>::ResizeRaw(void* raw, size_t usable, size_t rawSize)
{
  if (!PoolsRaw(usable) || !m_Medium->Contains(raw))
    return LLAlloc::Realloc(raw, rawSize);
  void* fresh = PoolsRaw(rawSize) ? m_Medium->AllocateInPools(rawSize, 16) : nullptr;
  if (fresh == nullptr)
    fresh = LLAlloc::Malloc(rawSize);
  if (fresh == nullptr)
    return nullptr; // the old block stays
  std::memcpy(fresh, raw, usable < rawSize ? usable : rawSize);
  m_Medium->Deallocate(raw);
  return fresh;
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

// Inline: the free path of the memory manager.
template <class LLAlloc>
inline bool KyvexDefaultAllocator<LLAlloc>::TryDeallocate(void* pointer)
{
  const int classIndex = m_Small.ClassOfBlock(pointer);
  if (classIndex >= 0)
  {
    const uint64_t word = AllocationHeader::ReadWord(pointer);
    if (word == 0)
      return false; // free already
    m_Stats.Remove(static_cast<size_t>(word >> 1));
    WriteWord(pointer, 0);
    m_Small.Give(pointer, static_cast<size_t>(classIndex));
    return true;
  }
  // One walk of the map both answers ownership and forgets the block.
  if (pointer == nullptr || !m_Owned.TestAndClear(pointer))
    return false;
  const size_t size = AllocationHeader::GetSize(pointer);
  m_Stats.Remove(size);
  ReleaseRaw(AllocationHeader::GetRaw(pointer), AllocationHeader::GetPadding(pointer) + AllocationHeader::kHeaderSize + size);
  return true;
}

template <class LLAlloc>
bool KyvexDefaultAllocator<LLAlloc>::Contains(const void* pointer)
{
  if (m_Small.ClassOfBlock(pointer) >= 0)
    return AllocationHeader::ReadWord(pointer) != 0;
  return pointer != nullptr && m_Owned.IsMarked(pointer);
}

template <class LLAlloc>
void* KyvexDefaultAllocator<LLAlloc>::ReallocateSmall(void* pointer, size_t classIndex, size_t size,
                                                      size_t alignment)
{
  const size_t oldSize = AllocationHeader::GetSize(pointer);
  if (alignment <= 16 && size <= SmallBlockHeap::ClassCapacity(classIndex))
  {
    m_Stats.Remove(oldSize);
    Hand(pointer, size);
    return pointer;
  }
  void* moved = Allocate(size, alignment);
  if (moved == nullptr)
    return nullptr; // the old block stays as it was
  std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
  TryDeallocate(pointer);
  return moved;
}

template <class LLAlloc>
void* KyvexDefaultAllocator<LLAlloc>::Reallocate(void* pointer, size_t size, size_t alignment)
{
  if (pointer == nullptr)
    return Allocate(size, alignment);
  const int classIndex = m_Small.ClassOfBlock(pointer);
  if (classIndex >= 0)
    return ReallocateSmall(pointer, static_cast<size_t>(classIndex), size, alignment);
  alignment = alignment > 16 ? alignment : 16;
  size_t oldSize = AllocationHeader::GetSize(pointer);
  size_t oldPadding = AllocationHeader::GetPadding(pointer);
  void* oldRaw = AllocationHeader::GetRaw(pointer);
  m_Owned.Clear(pointer);
  m_Stats.Remove(oldSize);

  const size_t kept = oldSize < size ? oldSize : size;
  // The kept bytes sit at the old offset until moved below, so a shrunk
  // block still reaches past them there.
  const size_t atOldOffset = oldPadding + AllocationHeader::kHeaderSize + kept;
  const size_t rawSize = AllocationHeader::RawSize(size, alignment);
  void* raw = ResizeRaw(oldRaw, oldPadding + AllocationHeader::kHeaderSize + oldSize,
                        rawSize > atOldOffset ? rawSize : atOldOffset);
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
                 bytes + oldPadding + AllocationHeader::kHeaderSize, kept);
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
