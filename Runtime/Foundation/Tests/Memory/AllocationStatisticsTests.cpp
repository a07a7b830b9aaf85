#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Foundation/Memory/Heap/AllocationStatistics.h"
#include "Runtime/Foundation/Memory/Heap/KyvexDefaultAllocator.h"

namespace
{
// Runs `body(threadIndex)` on `count` threads at once and waits for them.
template <class Body>
void RunOnThreads(int count, Body body)
{
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t)
    threads.emplace_back(body, t);
  for (std::thread& thread : threads)
    thread.join();
}
} // namespace

TEST(AllocationStatistics, SingleThreadPeakIsExact)
{
  AllocationStatistics stats;
  stats.Add(100);
  stats.Add(50);
  stats.Remove(100);
  stats.Add(20); // 70 in use, below the earlier 150
  EXPECT_EQ(stats.GetUsed(), 70u);
  EXPECT_EQ(stats.GetLive(), 2u);
  EXPECT_EQ(stats.GetPeak(), 150u);
}

// More threads than shards, so both owned and shared shards are exercised;
// every block is freed by another thread than the one that took it.
TEST(KyvexDefaultAllocator, StatisticsStayExactAcrossThreads)
{
  constexpr int kThreads = 24;
  constexpr int kBlocksPerThread = 200;
  KyvexDefaultAllocator<LowLevelAllocator> allocator("test");
  std::vector<std::vector<void*>> blocks(kThreads);
  RunOnThreads(kThreads, [&](int t) {
    for (int i = 0; i < kBlocksPerThread; ++i)
      blocks[t].push_back(allocator.Allocate(16 + t, 16));
  });
  size_t expectedUsed = 0;
  for (int t = 0; t < kThreads; ++t)
    expectedUsed += kBlocksPerThread * static_cast<size_t>(16 + t);
  EXPECT_EQ(allocator.GetAllocatedMemorySize(), expectedUsed);
  EXPECT_EQ(allocator.GetNumberOfAllocations(), static_cast<uint32_t>(kThreads * kBlocksPerThread));
  EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), expectedUsed);

  RunOnThreads(kThreads, [&](int t) {
    for (void* block : blocks[(t + 1) % kThreads])
      EXPECT_TRUE(allocator.TryDeallocate(block));
  });
  EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
  EXPECT_EQ(allocator.GetNumberOfAllocations(), 0u);
  EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), expectedUsed);
}
