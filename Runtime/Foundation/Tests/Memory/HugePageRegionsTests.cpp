/*
 * Tests page-level regions for big blocks at two levels: the registry that maps and releases them,
 * and the low-level allocator that decides between a region and the system heap. The kernel's list
 * of mappings serves as an independent witness that a region is aligned, advised and really gone
 * after its release.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Memory/HugePageRegions.h"
#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Tests/Memory/ProcessMappings.h"

namespace
{
constexpr size_t kMegabyte = size_t(1) << 20;

// Fills the first `bytes` bytes with a pattern that differs per offset.
void FillPattern(void* block, size_t bytes)
{
  uint8_t* data = static_cast<uint8_t*>(block);
  // The step is just under a 4096-byte page, so no page is skipped, and the offset within the page
  // shifts each time.
  for (size_t i = 0; i < bytes; i += 4093)
    data[i] = static_cast<uint8_t>(i * 7 + 1);
  // The last byte is written separately so that the very end of the block is touched too.
  data[bytes - 1] = 0x5A;
}

bool HoldsPattern(const void* block, size_t bytes)
{
  const uint8_t* data = static_cast<const uint8_t*>(block);
  // Leaves out the last byte, which may hold the end mark instead of the pattern. `bytes` must be
  // at least 1, or the bound would wrap around.
  for (size_t i = 0; i < bytes - 1; i += 4093)
    if (data[i] != static_cast<uint8_t>(i * 7 + 1))
      return false;
  return true;
}
} // namespace

TEST(HugePageRegions, ARegionStartsOnAHugePageIsAdvisedAndIsReleasedWhole)
{
  const size_t bytes = 5 * kMegabyte + 100;
  char* region = static_cast<char*>(LowLevelAllocator::MallocRegion(bytes));
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % HugePageRegions::kAlignment, 0u);
  const size_t length = HugePageRegions::SizeOf(region);
  // Lengths are rounded up to whole pages: 5242980 requested bytes become 1281 pages, or 5246976
  // bytes.
  EXPECT_EQ(length, (bytes + 4095) / 4096 * 4096);
  region[0] = 1;
  region[bytes - 1] = 2;

  const processmappings::Mapping mapping = processmappings::MappingHolding(region);
  ASSERT_NE(mapping.end, 0u) << "the region is a mapping of its own";
  EXPECT_EQ(mapping.start, reinterpret_cast<uintptr_t>(region));
  EXPECT_GE(mapping.end, reinterpret_cast<uintptr_t>(region) + length);
  // The kernel may join neighbouring mappings with equal attributes, so the flags are judged only
  // when the mapping ends exactly with the region.
  if (mapping.end == reinterpret_cast<uintptr_t>(region) + length)
    EXPECT_TRUE(mapping.HasFlag("hg") || !processmappings::KernelHasHugePages()) << "VmFlags: " << mapping.flags;
  else
    ADD_FAILURE() << "the region's mapping runs on past it: another mapping merged in";

  LowLevelAllocator::Free(region);
  EXPECT_EQ(HugePageRegions::SizeOf(region), 0u);
  const processmappings::Mapping after = processmappings::MappingHolding(region);
  // First and last page are both asked about, since a release with the unrounded or a wrong length
  // could leave the tail behind.
  const processmappings::Mapping tail = processmappings::MappingHolding(region + length - 1);
  EXPECT_TRUE(after.end == 0 || after.start >= reinterpret_cast<uintptr_t>(region) + length)
      << "the first page is still mapped";
  EXPECT_EQ(tail.end, 0u) << "the last page is still mapped";
}

TEST(HugePageRegions, OnlyARegionsStartIsTakenForARegion)
{
  char* region = static_cast<char*>(HugePageRegions::Map(4 * kMegabyte));
  ASSERT_NE(region, nullptr);
  void* system = std::malloc(64);
  const struct
  {
    const char* name;
    void* pointer;
  } others[] = {
      {"null", nullptr},
      {"the region's second huge page", region + HugePageRegions::kAlignment},
      {"one byte in", region + 1},
      {"a system heap block", system},
  };
  for (const auto& other : others)
  {
    // Both calls may get any pointer and must recognise a region by its exact start; an address
    // inside one isn't enough.
    EXPECT_EQ(HugePageRegions::SizeOf(other.pointer), 0u) << other.name;
    EXPECT_FALSE(HugePageRegions::Release(other.pointer)) << other.name;
  }
  EXPECT_EQ(HugePageRegions::SizeOf(region), 4 * kMegabyte) << "a foreign pointer released nothing";
  std::free(system);
  EXPECT_TRUE(HugePageRegions::Release(region));
  EXPECT_FALSE(HugePageRegions::Release(region)) << "a released region is forgotten";
}

TEST(LowLevelAllocator, RegionsOnlyForRequestsOfAHugePageOrMore)
{
  const struct
  {
    size_t size;
    bool region;
  } rows[] = {{LowLevelAllocator::kRegionBytes - 1, false}, {LowLevelAllocator::kRegionBytes, true}, {3 * kMegabyte, true}};
  // The first two rows sit on either side of the threshold, one byte apart.
  for (const auto& row : rows)
  {
    void* block = LowLevelAllocator::MallocRegion(row.size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(HugePageRegions::SizeOf(block) != 0, row.region) << row.size;
    LowLevelAllocator::Free(block);
  }
  void* plain = LowLevelAllocator::Malloc(3 * kMegabyte);
  EXPECT_EQ(HugePageRegions::SizeOf(plain), 0u) << "a plain large block stays in the system heap";
  LowLevelAllocator::Free(plain);
}

TEST(LowLevelAllocator, AReallocatedRegionKeepsItsContents)
{
  // Each row resizes a region: its first bytes move to a system block.
  for (size_t size : {size_t(100), 2 * kMegabyte, 5 * kMegabyte})
  {
    // Mapped anew for each row, because the resize releases it.
    void* region = LowLevelAllocator::MallocRegion(3 * kMegabyte);
    ASSERT_NE(HugePageRegions::SizeOf(region), 0u);
    FillPattern(region, 3 * kMegabyte);
    void* moved = LowLevelAllocator::Realloc(region, size);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(HugePageRegions::SizeOf(region), 0u) << "the region is released";
    // When growing to 5 MB, only the first 3 MB were ever written, so the check stops there.
    EXPECT_TRUE(HoldsPattern(moved, size < 3 * kMegabyte ? size : 3 * kMegabyte)) << size;
    LowLevelAllocator::Free(moved);
  }
}
