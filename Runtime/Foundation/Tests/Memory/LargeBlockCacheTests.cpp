/*
 * Tests the cache of freed large blocks on its own, with a low-level allocator that records what
 * it frees, and then through the memory manager's global functions. The isolated tests hand
 * std::malloc blocks to Give and see them come back from Take or turn up in the list of freed
 * blocks. That list is static and outlives a test, so tests that compare its contents clear it
 * first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Memory/Heap/LargeBlockCache.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
// Counts the blocks the cache lets go.
struct CountingLowLevelAllocator
{
  // Static because Free is, so all caches of this type share it. The entries point to memory
  // already released: they may be compared as addresses but not read.
  static inline std::vector<void*> freed;
  static void Free(void* raw)
  {
    freed.push_back(raw);
    std::free(raw);
  }
};
using Cache = LargeBlockCache<CountingLowLevelAllocator>;

constexpr size_t kKB = 1024;
constexpr size_t kMB = 1024 * 1024;

bool AnyFits(void*, size_t)
{
  return true;
}
} // namespace

TEST(LargeBlockCache, KeepsLargeBlocksForRequestsOfAboutTheirSize)
{
  CountingLowLevelAllocator::freed.clear();
  Cache cache;
  struct Case
  {
    size_t kept;
    size_t requested;
    bool reused;
  };
  // An eighth of 256 KB is 32 KB, so the lower limit is 224 KB: a request for 230 KB gets the
  // block, one for 200 KB does not.
  const Case cases[] = {
      {256 * kKB, 256 * kKB, true},      // the same size again
      {256 * kKB, 230 * kKB, true},      // within an eighth below
      {256 * kKB, 200 * kKB, false},     // too small a request for it
      {256 * kKB, 257 * kKB, false},     // the block does not fit
      {32 * kKB, 32 * kKB, false},       // too small to keep at all
      {16 * kMB, 16 * kMB, false},       // too large to keep at all
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.kept);
    void* raw = std::malloc(c.kept);
    const size_t freedBefore = CountingLowLevelAllocator::freed.size();
    cache.Give(raw, c.kept);
    // A size that is not large is freed inside Give, which adds one entry; a large one stays in
    // the cache and adds none.
    EXPECT_EQ(CountingLowLevelAllocator::freed.size(), freedBefore + (Cache::IsLarge(c.kept) ? 0 : 1));
    void* taken = cache.Take(c.requested, [&](void*, size_t usable) { return usable >= c.requested; });
    EXPECT_EQ(taken, c.reused ? raw : nullptr);
    // Take hands ownership back, so Release will not free this block.
    if (taken)
      std::free(taken);
    // Frees a block that Take refused to give out, so that the next case starts with an empty
    // cache.
    cache.Release();
    EXPECT_EQ(cache.GetCount(), 0);
  }
}

TEST(LargeBlockCache, TakesTheBestFitThatTheCallerAccepts)
{
  Cache cache;
  void* larger = std::malloc(300 * kKB);
  void* exact = std::malloc(280 * kKB);
  cache.Give(larger, 300 * kKB);
  cache.Give(exact, 280 * kKB);
  // The 280 KB block fits better but the predicate turns it down, so Take goes on to the 300 KB
  // one. The refused block stays cached for the next call.
  EXPECT_EQ(cache.Take(280 * kKB, [&](void* raw, size_t) { return raw != exact; }), larger);
  EXPECT_EQ(cache.Take(270 * kKB, AnyFits), exact);
  std::free(larger);
  std::free(exact);
}

TEST(LargeBlockCache, OldestBlocksMakeRoomWithinTheBounds)
{
  CountingLowLevelAllocator::freed.clear();
  Cache cache;
  std::vector<void*> blocks;
  // More blocks than slots: the first ones go back to the system.
  for (int i = 0; i < Cache::kSlots + 2; ++i)
  {
    blocks.push_back(std::malloc(64 * kKB));
    cache.Give(blocks.back(), 64 * kKB);
  }
  EXPECT_EQ(cache.GetCount(), Cache::kSlots);
  EXPECT_EQ(CountingLowLevelAllocator::freed, (std::vector<void*>{blocks[0], blocks[1]}));
  // A block of the largest size fills the byte bound: everything older goes.
  static_assert(Cache::kLargestBytes == Cache::kMaxBytes);
  CountingLowLevelAllocator::freed.clear();
  void* big1 = std::malloc(Cache::kLargestBytes);
  void* big2 = std::malloc(Cache::kLargestBytes);
  cache.Give(big1, Cache::kLargestBytes);
  EXPECT_EQ(cache.GetCount(), 1);
  EXPECT_EQ(CountingLowLevelAllocator::freed.size(), size_t(Cache::kSlots));
  cache.Give(big2, Cache::kLargestBytes);
  // Two blocks of the largest size exceed the byte bound together, so giving the second evicts the
  // first.
  EXPECT_EQ(CountingLowLevelAllocator::freed.back(), big1);
  cache.Release();
  EXPECT_EQ(CountingLowLevelAllocator::freed.back(), big2);
  EXPECT_EQ(cache.GetCount(), 0);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(LargeBlockCache, FreedTableIsMadeAgainFromTheSameMemoryAndCountsAsFreed)
{
  BaseAllocator* heap = GetMemoryManager().GetAllocator(kMemBaseObject);
  // The heap also serves the rest of the process, so the checks compare with this baseline.
  const size_t usedBefore = heap->GetAllocatedMemorySize();
  const uint32_t countBefore = heap->GetNumberOfAllocations();
  const size_t tableBytes = 2 * kMB;
  void* table = AllocateMemory(tableBytes, 16, kMemBaseObject, 0, __FILE__, __LINE__);
  std::memset(table, 0x5A, tableBytes);
  FreeMemory(table, kMemBaseObject);
  EXPECT_EQ(heap->GetAllocatedMemorySize(), usedBefore);
  EXPECT_EQ(heap->GetNumberOfAllocations(), countBefore);
  EXPECT_FALSE(heap->Contains(table));

  // The same request takes the kept block; another alignment still gets a
  // correctly aligned block with its own header.
  for (size_t alignment : {size_t(16), size_t(64), size_t(16)})
  {
    SCOPED_TRACE(alignment);
    void* again = AllocateMemory(tableBytes, alignment, kMemBaseObject, 0, __FILE__, __LINE__);
    // With 64 the aligned address may lie elsewhere in the kept memory, so just the 16-byte rounds
    // can expect the old pointer. The last round shows that the 64-byte use did not spoil the
    // block.
    if (alignment == 16)
    {
      EXPECT_EQ(again, table);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(again) % alignment, 0u);
    EXPECT_EQ(heap->GetPtrSize(again), tableBytes);
    EXPECT_TRUE(heap->Contains(again));
    EXPECT_EQ(heap->GetAllocatedMemorySize(), usedBefore + tableBytes);
    std::memset(again, 0x33, tableBytes);
    FreeMemory(again, kMemBaseObject);
  }
}
#endif
