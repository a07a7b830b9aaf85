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
  for (size_t i = 0; i < bytes; i += 4093)
    data[i] = static_cast<uint8_t>(i * 7 + 1);
  data[bytes - 1] = 0x5A;
}

bool HoldsPattern(const void* block, size_t bytes)
{
  const uint8_t* data = static_cast<const uint8_t*>(block);
  for (size_t i = 0; i < bytes - 1; i += 4093)
    if (data[i] != static_cast<uint8_t>(i * 7 + 1))
      return false;
  return true;
}
} // namespace

TEST(HugePageRegions, ARegionStartsOnAHugePageIsAdvisedAndIsReleasedWhole)
{
  const size_t bytes = 5 * kMegabyte + 100;
  char* region = static_cast<char*>(LowLevelAllocator::Malloc(bytes));
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(region) % HugePageRegions::kAlignment, 0u);
  const size_t length = HugePageRegions::SizeOf(region);
  EXPECT_EQ(length, (bytes + 4095) / 4096 * 4096);
  region[0] = 1;
  region[bytes - 1] = 2;

  const processmappings::Mapping mapping = processmappings::MappingHolding(region);
  ASSERT_NE(mapping.end, 0u) << "the region is a mapping of its own";
  EXPECT_EQ(mapping.start, reinterpret_cast<uintptr_t>(region));
  EXPECT_GE(mapping.end, reinterpret_cast<uintptr_t>(region) + length);
  if (mapping.end == reinterpret_cast<uintptr_t>(region) + length)
    EXPECT_TRUE(mapping.HasFlag("hg") || !processmappings::KernelHasHugePages()) << "VmFlags: " << mapping.flags;
  else
    ADD_FAILURE() << "the region's mapping runs on past it: another mapping merged in";

  LowLevelAllocator::Free(region);
  EXPECT_EQ(HugePageRegions::SizeOf(region), 0u);
  const processmappings::Mapping after = processmappings::MappingHolding(region);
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
    EXPECT_EQ(HugePageRegions::SizeOf(other.pointer), 0u) << other.name;
    EXPECT_FALSE(HugePageRegions::Release(other.pointer)) << other.name;
  }
  EXPECT_EQ(HugePageRegions::SizeOf(region), 4 * kMegabyte) << "a foreign pointer released nothing";
  std::free(system);
  EXPECT_TRUE(HugePageRegions::Release(region));
  EXPECT_FALSE(HugePageRegions::Release(region)) << "a released region is forgotten";
}

TEST(LowLevelAllocator, BlocksKeepTheirContentsAcrossTheRegionSize)
{
  // Each row resizes a block from one size to the next.
  const std::vector<size_t> sizes = {100, 3 * kMegabyte, 8 * kMegabyte, 2 * kMegabyte, kMegabyte, 64,
                                     LowLevelAllocator::kRegionBytes, LowLevelAllocator::kRegionBytes - 1};
  void* block = LowLevelAllocator::Malloc(sizes[0]);
  ASSERT_NE(block, nullptr);
  FillPattern(block, sizes[0]);
  for (size_t row = 1; row < sizes.size(); ++row)
  {
    const size_t kept = sizes[row] < sizes[row - 1] ? sizes[row] : sizes[row - 1];
    block = LowLevelAllocator::Realloc(block, sizes[row]);
    ASSERT_NE(block, nullptr) << sizes[row];
    EXPECT_EQ(HugePageRegions::SizeOf(block) != 0, sizes[row] >= LowLevelAllocator::kRegionBytes) << sizes[row];
    EXPECT_TRUE(HoldsPattern(block, kept)) << sizes[row - 1] << " to " << sizes[row];
    FillPattern(block, sizes[row]);
  }
  LowLevelAllocator::Free(block);
}

TEST(LowLevelAllocator, ARegionFromCallocIsZero)
{
  uint8_t* block = static_cast<uint8_t*>(LowLevelAllocator::Calloc(3, kMegabyte));
  ASSERT_NE(block, nullptr);
  ASSERT_NE(HugePageRegions::SizeOf(block), 0u);
  size_t nonZero = 0;
  for (size_t i = 0; i < 3 * kMegabyte; i += 512)
    nonZero += block[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  LowLevelAllocator::Free(block);
}
