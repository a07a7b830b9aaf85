/*
 * Checks a bounded ring of job group pointers, first on one thread for order, batch size and the
 * full state, then under contention. In the threaded test one owner pushes every entry while four
 * takers drain the ring, and a counter per entry shows whether any was lost or handed out twice.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Jobs/JobGroupRing.h"

namespace
{
// Entries are only compared, never followed: indices dressed as pointers.
JobGroup* Entry(uintptr_t i)
{
  // The added 1 keeps index 0 off the null pointer, which Take returns for an empty ring: Entry(0)
  // is 16, and IndexOf gives 16 / 16 - 1 = 0.
  return reinterpret_cast<JobGroup*>((i + 1) * 16);
}

uintptr_t IndexOf(const JobGroup* entry)
{
  return reinterpret_cast<uintptr_t>(entry) / 16 - 1;
}
} // namespace

TEST(JobGroupRing, TakesOldestFirstAndHalfInABatch)
{
  JobGroupRing ring;
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(nullptr, ring.Take());
  for (uintptr_t i = 0; i < 10; ++i)
    ASSERT_TRUE(ring.Push(Entry(i)));
  EXPECT_FALSE(ring.TakeIfOldest(Entry(1)));
  EXPECT_TRUE(ring.TakeIfOldest(Entry(0)));
  JobGroup* batch[JobGroupRing::kMaxBatch];
  EXPECT_EQ(0u, ring.TakeBatch(batch, 10)); // fewer than asked for: none taken
  ASSERT_EQ(5u, ring.TakeBatch(batch, 9)); // half of the nine left, rounded up
  for (uintptr_t i = 0; i < 5; ++i)
    EXPECT_EQ(Entry(i + 1), batch[i]);
  EXPECT_EQ(Entry(6), ring.Take());
}

TEST(JobGroupRing, FullRingRefusesUntilACellIsTaken)
{
  JobGroupRing ring;
  for (uintptr_t i = 0; i < JobGroupRing::kCapacity; ++i)
    ASSERT_TRUE(ring.Push(Entry(i)));
  EXPECT_FALSE(ring.Push(Entry(JobGroupRing::kCapacity)));
  EXPECT_EQ(Entry(0), ring.Take());
  EXPECT_TRUE(ring.Push(Entry(JobGroupRing::kCapacity)));
}

TEST(JobGroupRing, EveryEntryIsTakenOnceUnderContention)
{
  // The owner pushes (and takes some back) while other threads take single
  // entries and batches, across many laps of the ring.
  constexpr uintptr_t kEntries = 200000;
  constexpr int kTakers = 4;
  JobGroupRing ring;
  std::vector<std::atomic<int>> taken(kEntries);
  std::atomic<bool> done{false};
  auto record = [&](JobGroup* entry) { taken[IndexOf(entry)].fetch_add(1, std::memory_order_relaxed); };
  std::vector<std::thread> takers;
  for (int t = 0; t < kTakers; ++t)
    takers.emplace_back([&, t] {
      JobGroup* batch[JobGroupRing::kMaxBatch];
      // The flag must be read before the ring. Once the acquire load sees true, every push has
      // happened, so an empty ring then means no more work; read the other way round, a late push
      // could be left behind.
      while (!done.load(std::memory_order_acquire) || !ring.IsEmpty())
      {
        if (t % 2 == 0)
        {
          const uint32_t count = ring.TakeBatch(batch);
          for (uint32_t i = 0; i < count; ++i)
            record(batch[i]);
        }
        else if (JobGroup* entry = ring.Take())
        {
          record(entry);
        }
      }
    });
  for (uintptr_t i = 0; i < kEntries; ++i)
  {
    while (!ring.Push(Entry(i)))
    {
      if (JobGroup* entry = ring.Take())
        record(entry);
    }
    // This succeeds only if every earlier entry is gone and no taker got this one first, so the
    // owner races the takers for the same cell.
    if (i % 7 == 0 && ring.TakeIfOldest(Entry(i)))
      record(Entry(i));
  }
  done.store(true, std::memory_order_release);
  for (std::thread& taker : takers)
    taker.join();
  for (uintptr_t i = 0; i < kEntries; ++i)
    ASSERT_EQ(1, taken[i].load()) << "entry " << i << " of " << kEntries;
}
