#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Jobs/JobRecordPool.h"

namespace
{
// A record as the pool sees it, with a flag that tells whether someone
// holds it.
struct TestRecord
{
  AtomicNode node;
  std::atomic<int> held{0};
};

TestRecord* RecordOf(AtomicNode* node)
{
  return reinterpret_cast<TestRecord*>(node);
}
} // namespace

TEST(JobRecordPool, EveryRecordIsHeldByOneThreadAtATime)
{
  // Threads take records through their caches, hold a few, and give them
  // back (each into its own cache, so blocks travel through the pool from
  // the thread that freed them to the one that takes them next); now and
  // then a thread flushes its cache, as an idle worker does. No record may
  // be handed out while someone holds it, and at the end every record is
  // in the pool exactly once.
  constexpr int kThreads = 4;
  constexpr int kRecords = 600;
  constexpr int kRounds = 20000;
  std::vector<TestRecord> records(kRecords);
  JobRecordPool pool;
  for (TestRecord& record : records)
    pool.Give(&record.node);
  std::atomic<int> doubleHands{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      JobRecordCache cache;
      std::vector<TestRecord*> holding;
      for (int round = 0; round < kRounds; ++round)
      {
        const size_t want = 1 + (round * 7 + t) % 100;
        while (holding.size() < want)
        {
          AtomicNode* node = cache.Take(pool);
          if (node == nullptr)
            break; // the others hold the rest
          if (RecordOf(node)->held.exchange(1) != 0)
            doubleHands.fetch_add(1);
          holding.push_back(RecordOf(node));
        }
        const size_t keep = (round + t) % 3 == 0 ? 0 : holding.size() / 2;
        while (holding.size() > keep)
        {
          holding.back()->held.store(0);
          cache.Give(&holding.back()->node, pool);
          holding.pop_back();
        }
        if (round % 97 == t)
          cache.Flush(pool);
      }
      for (TestRecord* record : holding)
      {
        record->held.store(0);
        cache.Give(&record->node, pool);
      }
      cache.Flush(pool);
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(0, doubleHands.load());
  std::vector<int> drained(kRecords, 0);
  pool.DrainRecords([&](AtomicNode* node) { ++drained[RecordOf(node) - records.data()]; });
  for (int i = 0; i < kRecords; ++i)
    ASSERT_EQ(1, drained[i]) << "record " << i;
}

TEST(JobRecordPool, CacheHandsBackWhatItsThreadFreedLastFirst)
{
  // The records a thread just freed are the ones still in its processor's
  // cache: they come back first, newest first, before any from the pool.
  TestRecord pooled, first, second;
  JobRecordPool pool;
  pool.Give(&pooled.node);
  JobRecordCache cache;
  cache.Give(&first.node, pool);
  cache.Give(&second.node, pool);
  EXPECT_EQ(&second.node, cache.Take(pool));
  EXPECT_EQ(&first.node, cache.Take(pool));
  EXPECT_EQ(&pooled.node, cache.Take(pool));
  EXPECT_EQ(nullptr, cache.Take(pool));
  cache.Flush(pool);
  std::vector<AtomicNode*> drained;
  pool.DrainRecords([&](AtomicNode* node) { drained.push_back(node); });
  EXPECT_TRUE(drained.empty());
}
