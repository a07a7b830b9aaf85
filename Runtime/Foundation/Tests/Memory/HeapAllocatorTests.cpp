/*
 * Exercises the heap layers: the map of owned addresses, the allocators that put a header before
 * each block, the TLSF block manager, the pooled heap built for many sizes, and the manager's
 * lookup from a pointer to its owner. The usual course is to allocate, write a known pattern,
 * resize or free, then compare contents, alignment and counters. Several tests keep addresses of
 * freed blocks, but use them as plain numbers for ownership or mapping queries and do not read
 * through them. Checks on huge pages read the process's own mappings and give way where the kernel
 * has no huge pages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Memory/Heap/AddressOwnershipMap.h"
#include "Runtime/Foundation/Memory/Heap/AllocationHeader.h"
#include "Runtime/Foundation/Memory/Heap/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/Heap/IphoneNewLabelAllocator.h"
#include "Runtime/Foundation/Memory/Heap/KyvexDefaultAllocator.h"
#include "Runtime/Foundation/Memory/Heap/Tlsf.h"
#include "Runtime/Foundation/Memory/HugePageRegions.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Foundation/Tests/Memory/ProcessMappings.h"

namespace
{
// System blocks that start 8 bytes past a 16-byte boundary on every second
// call, so a reallocation can land on a block with other padding. The
// 16 bytes before each block hold {real start, size}.
struct ShiftingLowLevelAllocator
{
  // Shared by all tests that use this type and not reset between them, so a test may rely on
  // consecutive calls alternating, but not on which shift comes first.
  static inline int calls = 0;
  static void* Malloc(size_t size)
  {
    // The 32 extra bytes cover the 16-byte record and the shift of up to 8, so even a shifted
    // block ends inside the system block.
    char* start = static_cast<char*>(std::malloc(size + 32));
    // Gives start + 16 or start + 24. Both leave room for the two 8-byte record fields in front of
    // the returned address.
    char* raw = start + 16 + (calls++ % 2) * 8;
    reinterpret_cast<void**>(raw)[-2] = start;
    reinterpret_cast<size_t*>(raw)[-1] = size;
    return raw;
  }
  static void* MallocRegion(size_t size) { return Malloc(size); }
  static void* Realloc(void* raw, size_t size)
  {
    // The new block is taken before the old one is freed, so the address changes on each call and
    // the shift flips, even when shrinking.
    void* fresh = Malloc(size);
    size_t oldSize = reinterpret_cast<size_t*>(raw)[-1];
    // Copies the smaller of the two sizes: the old block has no more to read, or the new one no
    // more room.
    std::memcpy(fresh, raw, oldSize < size ? oldSize : size);
    Free(raw);
    return fresh;
  }
  static void Free(void* raw)
  {
    // The record lies in front of the pointer, so null has to be turned away before it is read.
    if (raw != nullptr)
      std::free(reinterpret_cast<void**>(raw)[-2]);
  }
};
} // namespace

TEST(KyvexDefaultAllocator, AlignedBlockHeaderAndPadding)
{
  KyvexDefaultAllocator<LowLevelAllocator> allocator("test");
  // Repeated because the padding depends on where the system heap places the block; both header
  // forms, with and without padding, are accepted.
  for (int i = 0; i < 4; ++i)
  {
    uint8_t* user = static_cast<uint8_t*>(allocator.Allocate(100, 64));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(user) % 64, 0u);
    uint64_t word;
    // The 8 bytes before the block hold the size shifted left by one, with bit 0 set when there is
    // padding. A size of 100 therefore reads as 200 or 201.
    std::memcpy(&word, user - 8, sizeof(word));
    EXPECT_EQ(word >> 1, 100u);
    const size_t padding = AllocationHeader::GetPadding(user);
    EXPECT_EQ(word & 1, padding != 0 ? 1u : 0u);
    if (padding != 0)
    {
      uint32_t storedLength;
      std::memcpy(&storedLength, user - 12, sizeof(storedLength));
      EXPECT_EQ(storedLength, padding);
      uint8_t* raw = static_cast<uint8_t*>(AllocationHeader::GetRaw(user));
      // The last 4 padding bytes hold the length checked above, so the fill pattern ends before
      // them.
      for (size_t b = 0; b + 4 < padding; ++b)
        EXPECT_EQ(raw[b], 0xAA);
    }
    EXPECT_EQ(allocator.GetPtrSize(user), 100u);
    EXPECT_TRUE(allocator.Contains(user));
    allocator.Deallocate(user);
    EXPECT_FALSE(allocator.Contains(user));
  }
  EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
  EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
  // Each round frees its block before the next one allocates, so the peak stays at one block of
  // 100 bytes.
  EXPECT_EQ(allocator.GetPeakAllocatedMemorySize(), 100u);
}

TEST(KyvexDefaultAllocator, ReallocationToOtherPaddingKeepsContents)
{
  KyvexDefaultAllocator<ShiftingLowLevelAllocator> allocator("test");
  char* block = static_cast<char*>(allocator.Allocate(40, 32));
  std::strcpy(block, "contents survive a move");
  // The header takes 8 bytes and the user address must be a multiple of 32. A raw address on a
  // 16-byte boundary needs 8 or 24 bytes of padding, one that is 8 past it needs 0 or 16. The two
  // cases can't agree, which is what the comparison after the move relies on.
  const size_t paddingBefore = AllocationHeader::GetPadding(block);
  // The padding has to be read before this call, since the old header is gone once the block has
  // moved.
  char* moved = static_cast<char*>(allocator.Reallocate(block, 80, 32));
  EXPECT_NE(AllocationHeader::GetPadding(moved), paddingBefore);
  EXPECT_STREQ(moved, "contents survive a move");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % 32, 0u);
  EXPECT_EQ(allocator.GetPtrSize(moved), 80u);
  EXPECT_EQ(allocator.GetAllocatedMemorySize(), 80u);
  allocator.Deallocate(moved);
}

TEST(KyvexDefaultAllocator, ShrinkingToLessPaddingKeepsContents)
{
  // The system heap keeps only the new size of a shrunk block, while the
  // kept bytes still sit behind the old, longer padding.
  KyvexDefaultAllocator<ShiftingLowLevelAllocator> allocator("test");
  // Kept over all rows so that the end of the test can tell whether the hard case really came up;
  // paddings depend on system addresses.
  size_t longestPadding = 0;
  for (size_t alignment : {32, 64, 128, 256, 512})
  {
    char* block = static_cast<char*>(allocator.Allocate(600, alignment));
    // As 7 is odd, the values repeat only after 256 bytes, so contents copied from a slightly
    // wrong offset don't match.
    for (int i = 0; i < 600; ++i)
      block[i] = static_cast<char>(i * 7 + 3);
    longestPadding = std::max(longestPadding, AllocationHeader::GetPadding(block));
    // Size and alignment drop together: with alignment 512 the data may start hundreds of bytes
    // into the old block, while the new one needs little more than 24 bytes.
    char* shrunk = static_cast<char*>(allocator.Reallocate(block, 24, 16));
    ASSERT_NE(shrunk, nullptr);
    for (int i = 0; i < 24; ++i)
      ASSERT_EQ(shrunk[i], static_cast<char>(i * 7 + 3)) << alignment << " at " << i;
    EXPECT_EQ(allocator.GetPtrSize(shrunk), 24u);
    allocator.Deallocate(shrunk);
  }
  // 24 user bytes plus at most 15 bytes of padding for alignment 16 make 39. An old padding above
  // that means the kept bytes started past everything the shrunk block needs after its header.
  EXPECT_GT(longestPadding, 24u + 15u) << "some row's old padding lies beyond the shrunk block";
  EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
}

TEST(KyvexDefaultAllocator, MediumBlocksLieOnHugePagesAndMoveWithTheirContents)
{
  // The flag asks for freed blocks to be cached; whether this build does so is asked below through
  // CachesSmallBlocks().
  KyvexDefaultAllocator<LowLevelAllocator> allocator("test", KyvexDefaultAllocator<LowLevelAllocator>::kCacheFreedBlocks);
  // Each row: a request, then the block resized row by row (medium, aligned,
  // large and back), its first bytes kept; `medium` rows must lie in a pool
  // (a large block shrunk stays a system block, as realloc keeps it).
  const struct
  {
    size_t size;
    size_t alignment;
    bool medium;
  } rows[] = {
      {2000, 16, true}, {500, 64, true}, {40000, 16, true}, {300000, 16, false}, {1500, 128, false}, {8, 16, false},
  };
  // One block is carried through all rows, so each row tests the step from the previous size class
  // as well as its own.
  void* block = nullptr;
  size_t previous = 0;
  for (const auto& row : rows)
  {
    block = block == nullptr ? allocator.Allocate(row.size, row.alignment)
                             : allocator.Reallocate(block, row.size, row.alignment);
    ASSERT_NE(block, nullptr) << row.size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % row.alignment, 0u) << row.size;
    // The pattern is seeded with the size that wrote it, so the check uses `previous`. From 500 to
    // 40000 it compares the first 500 bytes; from 300000 to 1500 the first 1500. In the first row
    // `previous` is 0 and nothing is compared.
    for (size_t i = 0; i < previous && i < row.size; ++i)
      ASSERT_EQ(static_cast<uint8_t*>(block)[i], static_cast<uint8_t>(i * 13 + previous)) << row.size << " at " << i;
    for (size_t i = 0; i < row.size; ++i)
      static_cast<uint8_t*>(block)[i] = static_cast<uint8_t>(i * 13 + row.size);
    previous = row.size;
    EXPECT_TRUE(allocator.Contains(block)) << row.size;
    EXPECT_EQ(allocator.GetPtrSize(block), row.size);
    // The counters show the requested size of the one live block, so the old block of a move must
    // already have been subtracted.
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), row.size);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 1u);
    // Where small blocks aren't cached there are no pools to look for, and the mapping says
    // nothing about this allocator.
    if (allocator.CachesSmallBlocks() && row.medium)
    {
      const processmappings::Mapping mapping = processmappings::MappingHolding(block);
      EXPECT_EQ(mapping.start % HugePageRegions::kAlignment, 0u) << row.size;
      // "hg" is the kernel's mark for a mapping advised to use huge pages. It can't be expected
      // where the kernel offers none.
      EXPECT_TRUE(mapping.HasFlag("hg") || !processmappings::KernelHasHugePages())
          << row.size << " VmFlags: " << mapping.flags;
    }
  }
  allocator.Deallocate(block);
  EXPECT_FALSE(allocator.Contains(block));
  EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
  EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}

TEST(KyvexDefaultAllocator, AHugePageAlignedBlockKeepsItsPaddingInSmallPages)
{
  constexpr size_t kHugePage = HugePageRegions::kAlignment;
  KyvexDefaultAllocator<LowLevelAllocator> allocator("test");
  // Asking for huge-page alignment pushes the user address to the second huge page of the region,
  // since the header must fit in front of it.
  uint8_t* block = static_cast<uint8_t*>(allocator.Allocate(kHugePage, kHugePage));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHugePage, 0u);
  std::memset(block, 1, kHugePage);
  const size_t padding = AllocationHeader::GetPadding(block);
  // Looked up while the block is live, because it is worked out from the header; after the free it
  // serves as an address to query.
  uint8_t* raw = static_cast<uint8_t*>(AllocationHeader::GetRaw(block));
  // The region itself starts on a huge page, so the distance to the next boundary is one huge
  // page, of which the header takes the last bytes.
  EXPECT_EQ(padding, kHugePage - AllocationHeader::kHeaderSize) << "the block lies a huge page into its region";
  // The fill covers the tail of a long padding, not all of it. These two lines test its first byte
  // and its last one, just before the 4-byte length.
  EXPECT_EQ(raw[padding - AllocationHeader::kFilledPadding], 0xAA);
  EXPECT_EQ(raw[padding - 5], 0xAA);
  // One byte before the block is still header. It must lie in a mapping without the huge page
  // advice, or touching the header could bring in a whole huge page for mostly unused padding.
  const processmappings::Mapping front = processmappings::MappingHolding(block - 1);
  const processmappings::Mapping user = processmappings::MappingHolding(block);
  EXPECT_FALSE(front.HasFlag("hg")) << "VmFlags: " << front.flags;
  EXPECT_TRUE(user.HasFlag("hg") || !processmappings::KernelHasHugePages()) << "VmFlags: " << user.flags;
  // Differing advice splits the region into two mappings, and the split must fall exactly on the
  // user address.
  EXPECT_EQ(user.start, reinterpret_cast<uintptr_t>(block));
  EXPECT_EQ(allocator.GetPtrSize(block), kHugePage);
  allocator.Deallocate(block);
  // An end of 0 means that no mapping holds the address. Front and user part are asked separately,
  // as they were separate mappings.
  EXPECT_EQ(processmappings::MappingHolding(raw).end, 0u) << "the whole region is unmapped";
  EXPECT_EQ(processmappings::MappingHolding(block).end, 0u);
}

TEST(KyvexDefaultAllocator, EmptiedMediumPoolsGoBackToTheSystem)
{
  KyvexDefaultAllocator<LowLevelAllocator> allocator("test", KyvexDefaultAllocator<LowLevelAllocator>::kCacheFreedBlocks);
  if (!allocator.CachesSmallBlocks())
    GTEST_SKIP() << "sanitizer builds take every block from the system heap";
  // About 12 MB: the last blocks lie in a pool made for them alone (the
  // first ones may share a pool with the other caching allocators' blocks;
  // the first pool emptied may stay as the spare).
  std::vector<void*> blocks;
  for (int i = 0; i < 6000; ++i)
    blocks.push_back(allocator.Allocate(2000, 16));
  const bool advised = processmappings::KernelHasHugePages();
  ASSERT_TRUE(processmappings::MappingHolding(blocks.front()).HasFlag("hg") || !advised);
  ASSERT_TRUE(processmappings::MappingHolding(blocks.back()).HasFlag("hg") || !advised);
  // Freed in the order of allocation, so the pool of the last blocks is among the last to empty,
  // when a spare can already have been kept.
  for (void* block : blocks)
    allocator.Deallocate(block);
  // Asks about the last block and not the first, whose pool may rightly still be mapped.
  EXPECT_EQ(processmappings::MappingHolding(blocks.back()).end, 0u);
}

TEST(AddressOwnershipMap, MarksAcrossTheWholeAddressSpace)
{
  // Addresses are only recorded, never touched: any value will do.
  const uintptr_t addresses[] = {0x10,           0xFFFF'FFF0,       0x1'0000'0100,     0x5555'5555'9010,
                                 0x7F12'3456'7890, 0x7FFF'FFFF'FFF0, 0x2'0000'0000,     0x3'0000'0000,
                                 0x4'0000'0000,  0x5'0000'0000,     0x6'0000'0000,     0x7'0000'0000};
  AddressOwnershipMap map;
  // The values include the last granule below 4 GB, the last one below 2^47 and several exact
  // multiples of 4 GB, where an error in splitting the address into table indices would show.
  for (uintptr_t address : addresses)
    EXPECT_TRUE(map.Mark(reinterpret_cast<void*>(address)));
  for (uintptr_t address : addresses)
  {
    EXPECT_TRUE(map.IsMarked(reinterpret_cast<void*>(address))) << std::hex << address;
    // Granules are 16 bytes, so this is the next one. For 0xFFFF'FFF0 it is 0x1'0000'0000, across
    // a 4 GB boundary.
    EXPECT_FALSE(map.IsMarked(reinterpret_cast<void*>(address + 16))) << std::hex << address;
    // Inside the marked granule but not its start: no block begins there.
    EXPECT_FALSE(map.IsMarked(reinterpret_cast<void*>(address + 8))) << std::hex << address;
    // A refused clear must also leave the mark in place; the IsMarked check on addresses[4] below
    // would catch a lost one.
    EXPECT_FALSE(map.TestAndClear(reinterpret_cast<void*>(address + 8))) << std::hex << address;
  }
  map.Clear(reinterpret_cast<void*>(addresses[3]));
  EXPECT_FALSE(map.IsMarked(reinterpret_cast<void*>(addresses[3])));
  EXPECT_TRUE(map.IsMarked(reinterpret_cast<void*>(addresses[4])));
  // The map covers 48-bit addresses. The first one beyond is refused with false, which a caller
  // has to handle.
  EXPECT_FALSE(map.Mark(reinterpret_cast<void*>(uintptr_t(1) << 48)));
  EXPECT_GT(map.GetBookKeepingBytes(), 0u);
}

TEST(AddressOwnershipMap, IdleCostIsAFewKilobytesAndEmptiedLeavesAreReleased)
{
  AddressOwnershipMap map;
  EXPECT_EQ(map.GetBookKeepingBytes(), 0u);
  const uintptr_t base = 0x5555'0000'0000;
  ASSERT_TRUE(map.Mark(reinterpret_cast<void*>(base)));
  // The first mark has to create the tables on its path, and this bounds their total size.
  EXPECT_LE(map.GetBookKeepingBytes(), 8u * 1024);

  // One block per 32 KB leaf; clearing them all empties every leaf but the
  // first, which keeps its block at `base`.
  constexpr uintptr_t kLeafSpan = 32768;
  constexpr int kLeaves = 200;
  // The extra 16 bytes put block 0 in the granule after `base`, in the same leaf, so clearing it
  // doesn't empty that leaf.
  auto blockOf = [&](int i) { return reinterpret_cast<void*>(base + i * kLeafSpan + 16); };
  for (int i = 0; i < kLeaves; ++i)
    ASSERT_TRUE(map.Mark(blockOf(i)));
  const size_t spread = map.GetBookKeepingBytes();
  for (int i = 0; i < kLeaves; ++i)
    EXPECT_TRUE(map.TestAndClear(blockOf(i)));
  // TestAndClear leaves emptied leaves in place; their memory is given back here, so the size is
  // compared across this call.
  map.ReleaseEmptyLeaves();
  const size_t released = spread - map.GetBookKeepingBytes();
  // A leaf holds one bit per granule: 32768 / 16 = 2048 bits, or 64 words of 4 bytes. The 199
  // emptied leaves give back at least 199 * 256 = 50944 bytes.
  EXPECT_GE(released, (kLeaves - 1) * 64 * sizeof(uint32_t));

  // Still exact, and released ranges can be marked again.
  EXPECT_TRUE(map.IsMarked(reinterpret_cast<void*>(base)));
  // A lookup in a released range must answer false without needing a leaf there, and Mark must be
  // able to create the leaf again.
  EXPECT_FALSE(map.IsMarked(blockOf(7)));
  EXPECT_FALSE(map.TestAndClear(blockOf(7)));
  ASSERT_TRUE(map.Mark(blockOf(7)));
  EXPECT_TRUE(map.IsMarked(blockOf(7)));
}

TEST(AddressOwnershipMap, ThreadsMarkAndClearWhileLeavesAreReleased)
{
  // Each thread owns every fourth granule of a shared range, so threads
  // share leaves; each batch empties them and releases them.
  AddressOwnershipMap map;
  constexpr int kThreads = 4;
  constexpr int kBlocks = 512;
  std::vector<std::thread> threads;
  // Threads count failures here, and the total is checked once after all have joined.
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // 1040 bytes are 65 granules, so no two blocks share one. A 32 KB leaf spans about 31
      // blocks, some 7 or 8 from each thread.
      auto blockOf = [&](int i) { return reinterpret_cast<void*>(0x7F00'0000'0000 + (i * kThreads + t) * 1040); };
      for (int round = 0; round < 40; ++round)
      {
        // The mark is read back at once: if another thread released the leaf in between, the mark
        // would be lost and counted as wrong.
        for (int i = 0; i < kBlocks; ++i)
          if (!map.Mark(blockOf(i)) || !map.IsMarked(blockOf(i)))
            wrong.fetch_add(1);
        for (int i = 0; i < kBlocks; ++i)
          if (!map.TestAndClear(blockOf(i)) || map.IsMarked(blockOf(i)))
            wrong.fetch_add(1);
        // Other threads may be marking in the same leaves at this moment, so a leaf may go only if
        // it is empty and no mark can slip in while it is taken out.
        map.ReleaseEmptyLeaves();
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(IphoneNewLabelAllocator, AlignedBlocksAndOwnership)
{
  EXPECT_TRUE(IphoneNewLabelAllocator::NeedsAlignedSystemBlock(32));
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_FALSE(IphoneNewLabelAllocator::NeedsAlignedSystemBlock(16));
#endif
  IphoneNewLabelAllocator allocator("test");
  char* block = static_cast<char*>(allocator.Allocate(24, 64));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
  std::strcpy(block, "kept");
  char* grown = static_cast<char*>(allocator.Reallocate(block, 5000, 64));
  EXPECT_STREQ(grown, "kept");
  // If the block grew in place, its old address is still owned, so null is asked about instead;
  // the answer must be false in both cases.
  EXPECT_FALSE(allocator.Contains(block == grown ? nullptr : block));
  EXPECT_TRUE(allocator.Contains(grown));
  EXPECT_GE(allocator.GetPtrSize(grown), 5000u);

  int onStack = 0;
  EXPECT_FALSE(allocator.Contains(&onStack));
  // A foreign pointer must be refused with false and not passed on to the system heap.
  EXPECT_FALSE(allocator.TryDeallocate(&onStack));
  allocator.Deallocate(grown);
  EXPECT_FALSE(allocator.Contains(grown));
}

TEST(AllocatorOwnership, EveryBlockIsClaimedOnlyByItsOwner)
{
  MemoryManager& manager = GetMemoryManager();
  BaseAllocator* fallback = manager.GetFallbackAllocator();
  struct Case
  {
    MemLabelIdentifier label;
    size_t size;
    const char* owner;
  };
  // Default and new/delete labels come in two sizes, 48 bytes and 3 MB, so that small and large
  // blocks are both traced to the right owner. The order matters: the temporary block is at index
  // 8, which the code below names directly.
  const Case cases[] = {
      {kMemDefault, 48, "ALLOC_DEFAULT"},         {kMemDefault, 3 << 20, "ALLOC_DEFAULT"},
      {kMemNewDelete, 48, "IOS new_delete"},      {kMemNewDelete, 3 << 20, "IOS new_delete"},
      {kMemBaseObject, 48, "ALLOC_GAMEOBJECT"},   {kMemTexture, 48, "ALLOC_GFX"},
      {kMemProfiler, 48, "ALLOC_PROFILER"},       {kMemTempJobAlloc, 48, "ALLOC_TEMP_JOB"},
      {kMemTempAlloc, 48, "ALLOC_TEMP_THREAD"},
  };
  std::vector<void*> blocks;
  for (const Case& c : cases)
    blocks.push_back(AllocateMemory(c.size, 16, c.label, 0, __FILE__, __LINE__));
  // Taken from the allocator directly, as no label in the table leads to it. It becomes the block
  // at index 9, after the table's last row.
  void* fallbackBlock = fallback->Allocate(48, 16);
  blocks.push_back(fallbackBlock);

  for (size_t i = 0; i < blocks.size(); ++i)
  {
    const char* expected = i < std::size(cases) ? cases[i].owner : "ALLOC_FALLBACK";
    SCOPED_TRACE(expected);
    BaseAllocator* owner = manager.GetAllocatorContainingPtr(blocks[i]);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), expected);
    // Finding the right owner isn't enough: if a second allocator claimed the block too, the
    // lookup would depend on registration order.
    for (int a = 0; a < manager.GetAllocatorCount(); ++a)
    {
      BaseAllocator* other = manager.GetRegisteredAllocator(a);
      if (other != owner)
      {
        EXPECT_FALSE(other->Contains(blocks[i])) << other->GetName();
      }
    }
  }
  // Freed under the wrong label, each block still reaches its owner (the
  // temporary stack block is freed last-in first-out, under its own label).
  FreeMemory(blocks[8], kMemTempAlloc);
  for (size_t i = 0; i < blocks.size(); ++i)
  {
    if (i == 8)
      continue;
    // The owner and its count are taken before the free, since afterwards nobody claims the
    // address.
    BaseAllocator* owner = manager.GetAllocatorContainingPtr(blocks[i]);
    const uint32_t liveBefore = owner->GetNumberOfAllocations();
    // Block 0 was allocated under kMemDefault itself, so it gets a different label here.
    FreeMemory(blocks[i], i == 0 ? kMemBaseObject : kMemDefault);
    if (std::strcmp(owner->GetName(), "IOS new_delete") != 0 && std::strcmp(owner->GetName(), "ALLOC_TEMP_JOB") != 0)
    {
      EXPECT_EQ(owner->GetNumberOfAllocations(), liveBefore - 1) << owner->GetName();
    }
  }
}

TEST(Tlsf, PoolCreationLimits)
{
  std::vector<char> region(8192);
  {
    ConsoleCapture capture;
    // One byte below the minimum: creation must fail with null and print the exact message, line
    // end included.
    EXPECT_EQ(tlsf::CreateWithPool(region.data(), 6575), nullptr);
    EXPECT_EQ(capture.Text(), "tlsf_create: Pool size must be at least 6576 bytes.\n");
  }
  tlsf::Control* control = tlsf::CreateWithPool(region.data(), 6576);
  ASSERT_NE(control, nullptr);
  struct Seen
  {
    int blocks = 0;
    size_t size = 0;
    bool used = true;
  } seen;
  // The callback captures nothing and gets its state through the last argument, so `seen` must
  // outlive the walk.
  tlsf::WalkPool(
      tlsf::GetPool(control),
      [](void*, size_t size, bool used, void* user) {
        Seen* s = static_cast<Seen*>(user);
        ++s->blocks;
        s->size = size;
        s->used = used;
      },
      &seen);
  EXPECT_EQ(seen.blocks, 1);
  // The smallest pool holds exactly one free block of 24 bytes; the rest of the 6576 goes to the
  // control structure and the pool's own overhead.
  EXPECT_EQ(seen.size, 24u);
  EXPECT_FALSE(seen.used);
  EXPECT_EQ(tlsf::Check(control), 0);
}

TEST(Tlsf, RandomAllocationsStayConsistent)
{
  std::vector<char> region(1 << 20);
  tlsf::Control* control = tlsf::CreateWithPool(region.data(), region.size());
  ASSERT_NE(control, nullptr);
  // A fixed seed, so that a failing step can be reproduced by running the test again.
  std::mt19937 random(1234);
  struct Live
  {
    unsigned char* pointer;
    size_t size;
    unsigned char fill;
  };
  std::vector<Live> live;
  for (int step = 0; step < 4000; ++step)
  {
    const int action = static_cast<int>(random() % 3);
    // 0 allocates, 1 resizes and 2 frees. With nothing live, all three allocate.
    if (action < 2 || live.empty())
    {
      // About one request in eight may reach 20000 bytes, the others stay within 300. The leading
      // 1 rules out size 0.
      const size_t size = 1 + random() % (random() % 8 == 0 ? 20000 : 300);
      const size_t alignment = size_t(8) << (random() % 4);
      // A resize step must not allocate here, as the block would be dropped without being freed.
      unsigned char* pointer = static_cast<unsigned char*>(
          action == 1 && !live.empty() ? nullptr : tlsf::Memalign(control, alignment, size));
      if (action == 1 && !live.empty())
      {
        Live& victim = live[random() % live.size()];
        unsigned char* resized =
            static_cast<unsigned char*>(tlsf::ReallocAligned(control, victim.pointer, 16, size));
        // A failed resize leaves the old block valid, so the entry keeps its pointer and size and
        // is checked again later.
        if (resized == nullptr)
          continue;
        for (size_t i = 0; i < std::min(size, victim.size); ++i)
          ASSERT_EQ(resized[i], victim.fill);
        victim.pointer = resized;
        victim.size = size;
        // Growing leaves the added bytes undefined, so the whole new size is filled again before a
        // later step compares it.
        std::memset(resized, victim.fill, size);
        continue;
      }
      if (pointer == nullptr)
        continue;
      ASSERT_EQ(reinterpret_cast<uintptr_t>(pointer) % alignment, 0u);
      ASSERT_GE(tlsf::BlockSize(pointer), size);
      const unsigned char fill = static_cast<unsigned char>(random());
      std::memset(pointer, fill, size);
      live.push_back({pointer, size, fill});
    }
    else
    {
      size_t index = random() % live.size();
      // Checked just before the free: a wrong byte means that a neighbour or the allocator's own
      // records overlapped this block.
      for (size_t i = 0; i < live[index].size; ++i)
        ASSERT_EQ(live[index].pointer[i], live[index].fill);
      tlsf::Free(control, live[index].pointer);
      live.erase(live.begin() + static_cast<ptrdiff_t>(index));
    }
    if (step % 97 == 0)
    {
      ASSERT_EQ(tlsf::Check(control), 0) << "step " << step;
    }
  }
  for (const Live& block : live)
    tlsf::Free(control, block.pointer);
  EXPECT_EQ(tlsf::Check(control), 0);
  int blocks = 0;
  // Counts used and free blocks alike. A missed merge between free neighbours would leave more
  // than one.
  tlsf::WalkPool(tlsf::GetPool(control), [](void*, size_t, bool, void* count) { ++*static_cast<int*>(count); },
                 &blocks);
  EXPECT_EQ(blocks, 1) << "everything freed merges back into one block";
}

TEST(DynamicHeapAllocator, PoolsAndLargeBlocks)
{
  // With pools of 0x100000 bytes (1 MB), a 300 KB request is served from a pool, while the 600 KB
  // one below gets a system block of its own.
  DynamicHeapAllocator<LowLevelAllocator> pooled(0x100000, 0, true, "test");
  void* inPool = pooled.Allocate(300 * 1024, 16);
  EXPECT_EQ(pooled.GetPoolCount(), 1);
  EXPECT_EQ(pooled.GetLargeBlockCount(), 0);
  EXPECT_TRUE(pooled.Contains(inPool));
  EXPECT_EQ(pooled.GetReservedMemorySize(), 0x100000u);
  EXPECT_TRUE(pooled.CheckIntegrity());
  pooled.Deallocate(inPool);
  EXPECT_EQ(pooled.GetPoolCount(), 0) << "an empty pool goes back to the system at once";
  EXPECT_EQ(pooled.GetReservedMemorySize(), 0u);

  DynamicHeapAllocator<LowLevelAllocator> large(0x100000, 0, true, "test");
  void* block = large.Allocate(600 * 1024, 16);
  EXPECT_EQ(large.GetPoolCount(), 0);
  EXPECT_EQ(large.GetLargeBlockCount(), 1);
  EXPECT_TRUE(large.Contains(block));
  EXPECT_EQ(large.GetPtrSize(block), 600u * 1024);
  EXPECT_TRUE(large.TryDeallocate(block));
  EXPECT_EQ(large.GetLargeBlockCount(), 0);
  EXPECT_EQ(large.GetNumberOfAllocations(), 0u);
  int onStack;
  EXPECT_FALSE(large.TryDeallocate(&onStack));
}

TEST(DynamicHeapAllocator, AKeptSparePoolServesTheNextPoolNeeded)
{
  using Heap = DynamicHeapAllocator<LowLevelAllocator>;
  constexpr uint32_t kPool = 0x100000;
  Heap heap(kPool, 0, true, "test", Heap::kKeepOneEmptyPool);
  void* blocks[3];
  for (void*& block : blocks) // the third does not fit beside the first two: a second pool
    block = heap.Allocate(400 * 1024, 16);
  ASSERT_EQ(heap.GetPoolCount(), 2);
  for (void* block : blocks)
    heap.Deallocate(block);
  // A spare isn't counted as a pool and doesn't own addresses, yet its memory still counts as
  // reserved.
  EXPECT_EQ(heap.GetPoolCount(), 0);
  EXPECT_EQ(heap.GetReservedMemorySize(), kPool) << "the first emptied pool is kept, the second released";
  EXPECT_FALSE(heap.Contains(blocks[0]));

  void* again = heap.Allocate(400 * 1024, 16);
  EXPECT_EQ(heap.GetPoolCount(), 1);
  EXPECT_EQ(heap.GetReservedMemorySize(), kPool) << "the spare became the pool";
  // Either address is fine, since both first blocks lay in the pool that was kept and the heap may
  // choose where to place the new one.
  EXPECT_TRUE(again == blocks[0] || again == blocks[1]) << "served from the kept pool's memory";
  EXPECT_TRUE(heap.CheckIntegrity());
  heap.Deallocate(again);
}

TEST(DynamicHeapAllocator, ReallocateKeepsContents)
{
  DynamicHeapAllocator<LowLevelAllocator> allocator(0x100000, 0, true, "test");
  // The text takes 7 bytes with its end mark, less than the smallest size below, so it must
  // survive every move.
  char* block = static_cast<char*>(allocator.Allocate(100, 16));
  std::strcpy(block, "pooled");
  block = static_cast<char*>(allocator.Reallocate(block, 2000, 16));
  EXPECT_STREQ(block, "pooled");
  block = static_cast<char*>(allocator.Reallocate(block, 2 << 20, 16)); // into a large block
  EXPECT_STREQ(block, "pooled");
  EXPECT_EQ(allocator.GetLargeBlockCount(), 1);
  block = static_cast<char*>(allocator.Reallocate(block, 64, 16)); // back into a pool
  EXPECT_STREQ(block, "pooled");
  EXPECT_EQ(allocator.GetLargeBlockCount(), 0);
  // Resizing to 0 frees the block and returns null, so there is nothing left to deallocate.
  EXPECT_EQ(allocator.Reallocate(block, 0, 16), nullptr);
  EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
}
