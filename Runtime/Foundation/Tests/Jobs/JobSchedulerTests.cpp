#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Tests/Jobs/JobTestScheduler.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
struct Counter
{
  std::atomic<int> runs{0};
};

// Release order: a test that waits by reading the count (not through a fence)
// must see each job's work finished before the counter leaves its scope.
void CountRun(void* userData)
{
  static_cast<Counter*>(userData)->runs.fetch_add(1, std::memory_order_release);
}

// A for-each loop that records every index and checks, in its combine step,
// that all indices ran before it.
struct ForEachRecord
{
  explicit ForEachRecord(uint32_t count) : hits(count) {}
  std::vector<std::atomic<int>> hits;
  std::atomic<int> combines{0};
  std::atomic<int> combineSawAll{0};
};

void HitIndex(void* userData, uint32_t index)
{
  static_cast<ForEachRecord*>(userData)->hits[index].fetch_add(1, std::memory_order_relaxed);
}

void CombineRecord(void* userData)
{
  ForEachRecord* record = static_cast<ForEachRecord*>(userData);
  bool all = true;
  for (auto& hit : record->hits)
    all = all && hit.load() == 1;
  record->combineSawAll.fetch_add(all ? 1 : 0);
  record->combines.fetch_add(1);
}

void ExpectRanOnce(const ForEachRecord& record)
{
  for (size_t i = 0; i < record.hits.size(); ++i)
    ASSERT_EQ(1, record.hits[i].load()) << "index " << i;
  EXPECT_EQ(1, record.combines.load());
  EXPECT_EQ(1, record.combineSawAll.load());
}

class JobSchedulerTest : public JobTestScheduler
{
};

INSTANTIATE_TEST_SUITE_P(Workers, JobSchedulerTest, ::testing::Values(0, 1, 7));

TEST_P(JobSchedulerTest, SingleJobRunsOnceAndSyncEmptiesTheFence)
{
  Counter counter;
  JobFence fence;
  ScheduleJob(fence, &CountRun, &counter);
  ASSERT_TRUE(fence.HasGroup());
  SyncJobFence(fence);
  EXPECT_FALSE(fence.HasGroup());
  EXPECT_EQ(1, counter.runs.load());
  SyncJobFence(fence); // an empty fence returns at once
  EXPECT_EQ(1, counter.runs.load());
}

TEST_P(JobSchedulerTest, ForEachRunsEveryIndexOnceThenCombineOnce)
{
  for (int32_t flags : {int32_t(JobScheduleQueued), int32_t(JobScheduleDirect)})
  {
    ForEachRecord record(500);
    JobFence fence;
    ScheduleJobForEach(fence, &HitIndex, &record, 500, &CombineRecord, flags);
    SyncJobFence(fence);
    ExpectRanOnce(record);
  }
}

// Indices in the order they ran, and whether each ran on the test's thread.
struct ForEachOrderRecord
{
  std::thread::id caller = std::this_thread::get_id();
  std::vector<uint32_t> order;
  bool allOnCaller = true;
};

void RecordForEachOrder(void* userData, uint32_t index)
{
  ForEachOrderRecord* record = static_cast<ForEachOrderRecord*>(userData);
  record->order.push_back(index);
  record->allOnCaller = record->allOnCaller && std::this_thread::get_id() == record->caller;
}

TEST_P(JobSchedulerTest, RunForEachAndWaitRunsEveryIndexOnceBeforeReturning)
{
  ForEachRecord record(500);
  RunJobForEachAndWait(&HitIndex, &record, 500);
  for (size_t i = 0; i < record.hits.size(); ++i)
    ASSERT_EQ(1, record.hits[i].load()) << "index " << i;

  // Below the minimum the calling thread runs the indices itself, in order.
  ForEachOrderRecord inline_;
  RunJobForEachAndWait(&RecordForEachOrder, &inline_, 3, 4);
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), inline_.order);
  EXPECT_TRUE(inline_.allOnCaller);

  ForEachOrderRecord none;
  RunJobForEachAndWait(&RecordForEachOrder, &none, 0);
  EXPECT_TRUE(none.order.empty());
}

TEST_P(JobSchedulerTest, BlockedForEachRunsEveryIndexOnce)
{
  struct Case
  {
    uint32_t count;
    uint32_t blockSize;
  };
  // 9 and 33 by 4: the whole blocks end inside the last indices' single claims.
  for (const Case& c :
       {Case{0, 1}, Case{1, 1}, Case{5, 64}, Case{9, 4}, Case{33, 4}, Case{1000, 1}, Case{1000, 16}, Case{3, 0}})
  {
    ForEachRecord record(c.count);
    RunJobForEachInBlocksAndWait(&HitIndex, &record, c.count, c.blockSize);
    for (size_t i = 0; i < record.hits.size(); ++i)
      ASSERT_EQ(1, record.hits[i].load()) << c.count << " indices, index " << i;
  }
  // Without workers the one block runs on the calling thread, in order.
  if (GetParam() == 0)
  {
    ForEachOrderRecord order;
    RunJobForEachInBlocksAndWait(&RecordForEachOrder, &order, 4, 1);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3}), order.order);
    EXPECT_TRUE(order.allOnCaller);
  }
}

// Yields until `done()` holds or ten seconds have passed; answers `done()`.
template <class Done>
bool YieldUntil(Done done)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  return done();
}

// Index `held` waits (up to a timeout) until every index after it has run.
struct HeldIndexRecord
{
  uint32_t held;
  uint32_t count;
  std::atomic<uint32_t> ranAfter{0};
  bool sawTheRest = false;
};

void HoldUntilTheLaterIndicesRan(void* userData, uint32_t index)
{
  HeldIndexRecord& record = *static_cast<HeldIndexRecord*>(userData);
  if (index > record.held)
    record.ranAfter.fetch_add(1);
  if (index != record.held)
    return;
  const uint32_t later = record.count - record.held - 1;
  YieldUntil([&] { return record.ranAfter.load() >= later; });
  record.sawTheRest = record.ranAfter.load() == later;
}

TEST_P(JobSchedulerTest, BlockedForEachHandsOutItsLastIndicesOneAtATime)
{
  if (GetParam() == 0)
    GTEST_SKIP() << "without workers the calling thread runs every index in order";
  // Two blocks of 4 for two jobs: the second block's indices go out one at a
  // time, so while index 4 is held up another thread runs 5, 6 and 7.
  HeldIndexRecord record{4, 8};
  RunJobForEachInBlocksAndWait(&HoldUntilTheLaterIndicesRan, &record, 8, 4);
  EXPECT_TRUE(record.sawTheRest);
}

// Waits (up to ten seconds) until every worker has registered as asleep.
bool EveryWorkerFallsAsleep(const JobScheduler& scheduler)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (scheduler.GetSleepingWorkerCount() != uint32_t(scheduler.GetWorkerCount()))
  {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Threads meeting in a job loop: each thread's first index is recorded,
// and it waits there until `expected` threads have come or a second has
// passed; then the meeting closes, and threads that come later are not
// recorded. While it is open no recorded thread has left its first index.
struct Meeting
{
  explicit Meeting(int threads) : expected(threads) {}
  const int expected;
  std::mutex lock;
  std::map<std::thread::id, uint32_t> firstIndex; // of the threads that came in time
  bool closed = false;
  std::chrono::steady_clock::time_point closedAt; // no recorded thread went on before

  size_t Others() const { return firstIndex.size() - firstIndex.count(std::this_thread::get_id()); }
};

void MeetAtFirstIndex(void* userData, uint32_t index)
{
  Meeting& meeting = *static_cast<Meeting*>(userData);
  {
    std::lock_guard<std::mutex> hold(meeting.lock);
    if (meeting.closed || !meeting.firstIndex.emplace(std::this_thread::get_id(), index).second)
      return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;)
  {
    {
      std::lock_guard<std::mutex> hold(meeting.lock);
      if (meeting.closed || int(meeting.firstIndex.size()) == meeting.expected ||
          std::chrono::steady_clock::now() > deadline)
      {
        if (!meeting.closed)
          meeting.closedAt = std::chrono::steady_clock::now();
        meeting.closed = true;
        return;
      }
    }
    std::this_thread::yield();
  }
}

TEST_P(JobSchedulerTest, WorkersKeptPollingStayAwakeBetweenPasses)
{
  if (GetParam() == 0)
    GTEST_SKIP() << "no workers to keep polling";
  JobScheduler& scheduler = GetJobScheduler();
  ASSERT_TRUE(EveryWorkerFallsAsleep(scheduler));
  bool told = false;
  {
    JobWorkersPollingScope polling;
    // A pass the workers join (those woken in time); an idle 300
    // microseconds after it is longer than a worker's own poll but shorter
    // than the extra poll, so none of them may be asleep at its end (timed
    // from the moment they could go on). A round the test thread came back
    // from too late to tell is run again.
    for (int round = 0; round < 50 && !told; ++round)
    {
      Meeting meeting(GetParam() + 1);
      RunJobForEachAndWait(&MeetAtFirstIndex, &meeting, uint32_t(meeting.expected));
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      const uint32_t sleeping = scheduler.GetSleepingWorkerCount();
      if (std::chrono::steady_clock::now() - meeting.closedAt > std::chrono::microseconds(800) || meeting.Others() == 0)
        continue;
      told = true;
      EXPECT_LE(sleeping, uint32_t(GetParam()) - meeting.Others());
    }
  }
  EXPECT_TRUE(EveryWorkerFallsAsleep(scheduler));
  if (!told)
    GTEST_SKIP() << "the machine never gave the test thread back its processor soon enough to tell";
}

TEST(BlockedForEachClaimsTest, AClaimTakesABlockThenAJobsShareOfTheRestBeyondTheLastBlockThenOneIndex)
{
  // 1000 by 8 jobs (7 workers): a block while the rest beyond the last
  // block's worth holds a block for every job; then that rest's share,
  // rounded up; over the last block's worth, one index.
  struct Case
  {
    uint32_t unclaimed;
    uint32_t blockSize;
    uint32_t size;
  };
  const Case cases[] = {{0, 4, 0},   {1, 4, 1},    {4, 4, 1},   {5, 4, 1},  {13, 4, 2},
                        {36, 4, 4},  {125, 4, 4},  {0, 1, 0},   {3, 1, 1},  {100, 16, 11},
                        {144, 16, 16}, {17, 16, 1}, {250, 64, 24}};
  for (const Case& c : cases)
    EXPECT_EQ(BlockedForEachClaims(1000, c.blockSize, 7).ClaimSize(c.unclaimed), c.size)
      << c.unclaimed << " left in blocks of " << c.blockSize;
}

// Each index's claim end as the loop's function sees it.
struct ClaimEndRecord
{
  explicit ClaimEndRecord(uint32_t count, uint32_t blockSize, uint32_t workers)
    : claims(count, blockSize, workers), ends(count)
  {
  }
  BlockedForEachClaims claims;
  std::vector<std::atomic<uint32_t>> ends;
};

void RecordClaimEnd(void* userData, uint32_t index)
{
  ClaimEndRecord& record = *static_cast<ClaimEndRecord*>(userData);
  record.ends[index].store(record.claims.ClaimEnd(index), std::memory_order_relaxed);
}

TEST_P(JobSchedulerTest, AThreadRunsItsClaimToItsEnd)
{
  // 1000 by 4: a thread's claim is at most a block of 4, within one
  // stretch, and every index of it sees the same end; one job (no workers)
  // runs the whole loop.
  ClaimEndRecord record(1000, 4, uint32_t(GetJobWorkerThreadCount()));
  RunJobForEachInBlocksAndWait(&RecordClaimEnd, &record, 1000, 4);
  std::set<uint32_t> stretchStarts;
  for (uint32_t stretch = 0; stretch <= record.claims.Jobs(); ++stretch)
    stretchStarts.insert(record.claims.StretchStart(stretch));
  for (uint32_t index = 0; index < 1000;)
  {
    const uint32_t end = record.ends[index].load();
    if (GetParam() == 0)
    {
      ASSERT_EQ(1000u, end) << "index " << index;
      break;
    }
    ASSERT_TRUE(end > index && end <= index + 4) << "index " << index << " ends its claim at " << end;
    for (uint32_t inside = index + 1; inside < end; ++inside)
    {
      ASSERT_EQ(end, record.ends[inside].load()) << "index " << inside << " of the claim from " << index;
      ASSERT_EQ(0u, stretchStarts.count(inside)) << "the claim from " << index << " crosses a stretch";
    }
    index = end;
  }
}

// The thread that runs `held` first (the calling thread, on the start of
// the last stretch) waits there until the rest of its stretch has run on
// the other threads, recording in which order they ran it.
struct FarEndRecord
{
  uint32_t held;
  uint32_t count;
  std::mutex lock;
  std::map<std::thread::id, std::vector<uint32_t>> ranAfter; // indices after the held claim, per thread
  std::atomic<uint32_t> after{0};
  bool sawTheRest = false;
};

void HoldWhileTheFarEndRuns(void* userData, uint32_t index)
{
  FarEndRecord& record = *static_cast<FarEndRecord*>(userData);
  if (index > record.held)
  {
    {
      std::lock_guard<std::mutex> hold(record.lock);
      record.ranAfter[std::this_thread::get_id()].push_back(index);
    }
    record.after.fetch_add(1);
    return;
  }
  if (index != record.held)
    return;
  const uint32_t later = record.count - record.held - 1;
  YieldUntil([&] { return record.after.load() >= later; });
  record.sawTheRest = record.after.load() == later;
}

TEST_P(JobSchedulerTest, BlockedForEachHelpersTakeAStretchFromItsFarEnd)
{
  if (GetParam() == 0)
    GTEST_SKIP() << "without workers the calling thread runs every index in order";
  // Singles only (blocks of 1), one stretch of 8 a thread: while the
  // calling thread holds the first index of its stretch, the others run the
  // seven after it, each helper from the far end inwards, every index once.
  const uint32_t jobs = uint32_t(GetParam()) + 1;
  FarEndRecord record;
  record.count = 8 * jobs;
  record.held = record.count - 8;
  RunJobForEachInBlocksAndWait(&HoldWhileTheFarEndRuns, &record, record.count, 1);
  ASSERT_TRUE(record.sawTheRest);
  std::set<uint32_t> ran;
  for (const auto& [thread, indices] : record.ranAfter)
  {
    EXPECT_NE(std::this_thread::get_id(), thread);
    for (size_t i = 0; i < indices.size(); ++i)
    {
      EXPECT_TRUE(ran.insert(indices[i]).second) << "index " << indices[i] << " ran twice";
      if (i > 0)
      {
        EXPECT_LT(indices[i], indices[i - 1]) << "a helper went towards the far end";
      }
    }
  }
  EXPECT_EQ(7u, ran.size());
}

TEST_P(JobSchedulerTest, BlockedForEachStartsEachThreadOnTheSameStretchEveryRun)
{
  if (GetParam() == 0)
    GTEST_SKIP() << "without workers the calling thread runs every index in order";
  // 64 by 4: one stretch a thread. Each thread that comes while the
  // meeting is open starts at the start of a stretch of its own, the
  // calling thread on the last one; a thread that came in both runs starts
  // on the same stretch in both.
  const BlockedForEachClaims claims(64, 4, uint32_t(GetParam()));
  ASSERT_EQ(uint32_t(GetParam() + 1), claims.Jobs());
  std::set<uint32_t> stretchStarts;
  for (uint32_t stretch = 0; stretch < claims.Jobs(); ++stretch)
    stretchStarts.insert(claims.StretchStart(stretch));
  std::map<std::thread::id, uint32_t> firstRun;
  for (int run = 0; run < 2; ++run)
  {
    Meeting meeting(GetParam() + 1);
    RunJobForEachInBlocksAndWait(&MeetAtFirstIndex, &meeting, 64, 4);
    std::set<uint32_t> starts;
    for (const auto& [thread, index] : meeting.firstIndex)
    {
      EXPECT_EQ(1u, stretchStarts.count(index)) << "first index " << index;
      EXPECT_TRUE(starts.insert(index).second) << "two threads started at " << index;
      if (run == 1 && firstRun.count(thread) != 0)
      {
        EXPECT_EQ(firstRun[thread], index);
      }
    }
    const auto caller = meeting.firstIndex.find(std::this_thread::get_id());
    if (caller != meeting.firstIndex.end())
    {
      EXPECT_EQ(claims.StretchStart(claims.Jobs() - 1), caller->second);
    }
    if (run == 0)
      firstRun = meeting.firstIndex;
  }
}

// The threads that run an offered loop's function: each one's entries,
// and how many are inside it. The calling thread's part waits (up to ten
// seconds) until `expected` threads have come; a worker's part stays a
// while, so that the call returns only if it waits for the parts.
struct OfferRecord
{
  explicit OfferRecord(int threads) : expected(threads) {}
  const int expected;
  std::thread::id caller = std::this_thread::get_id();
  std::mutex lock;
  std::map<std::thread::id, int> entries;
  std::atomic<int> inside{0};
  bool nestedOfferTaken = false; // an offer from inside the caller's part ran
};

void ComeToTheOffer(void* userData, uint32_t)
{
  OfferRecord& record = *static_cast<OfferRecord*>(userData);
  record.inside.fetch_add(1);
  {
    std::lock_guard<std::mutex> hold(record.lock);
    ++record.entries[std::this_thread::get_id()];
  }
  if (std::this_thread::get_id() == record.caller)
  {
    record.nestedOfferTaken = GetJobScheduler().RunWithIdleWorkers([](void*, uint32_t) {}, nullptr);
    YieldUntil([&] {
      std::lock_guard<std::mutex> hold(record.lock);
      return int(record.entries.size()) >= record.expected;
    });
  }
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  record.inside.fetch_sub(1);
}

TEST_P(JobSchedulerTest, AnOfferedLoopRunsOnEveryIdleWorkerOnceAndReturnsAfterThem)
{
  JobScheduler& scheduler = GetJobScheduler();
  OfferRecord record(GetParam() + 1);
  if (GetParam() == 0)
  {
    EXPECT_FALSE(scheduler.RunWithIdleWorkers(&ComeToTheOffer, &record));
    EXPECT_TRUE(record.entries.empty());
    return;
  }
  // Asleep when it is offered: the workers are woken for it.
  ASSERT_TRUE(EveryWorkerFallsAsleep(scheduler));
  ASSERT_TRUE(scheduler.RunWithIdleWorkers(&ComeToTheOffer, &record));
  EXPECT_EQ(0, record.inside.load()) << "returned while a part still ran";
  EXPECT_EQ(size_t(GetParam() + 1), record.entries.size());
  for (const auto& [thread, entries] : record.entries)
    EXPECT_EQ(1, entries) << "a thread ran its part twice";
  EXPECT_FALSE(record.nestedOfferTaken) << "two loops on offer at once";
}

// An offer's state as its parts see it: open from before the call until
// the call has returned.
struct OfferWindow
{
  std::atomic<bool> open{false};
  std::atomic<int> lateParts{0};
};

void CheckTheOfferIsOpen(void* userData, uint32_t)
{
  OfferWindow& window = *static_cast<OfferWindow*>(userData);
  if (!window.open.load())
    window.lateParts.fetch_add(1);
}

TEST_P(JobSchedulerTest, NoPartOfAnOfferedLoopRunsAfterTheCallReturned)
{
  if (GetParam() == 0)
    GTEST_SKIP() << "no workers to join an offer";
  // Offers back to back, the workers kept polling between them: a worker
  // that met an offer just as it closed runs nothing of it.
  JobWorkersPollingScope polling;
  OfferWindow window;
  for (int round = 0; round < 20000; ++round)
  {
    window.open.store(true);
    ASSERT_TRUE(GetJobScheduler().RunWithIdleWorkers(&CheckTheOfferIsOpen, &window));
    window.open.store(false);
  }
  EXPECT_EQ(0, window.lateParts.load());
}

// A blocked loop inside an index of another: the inner one runs as jobs
// (the outer one is on offer), every index of both once.
struct NestedLoops
{
  ForEachRecord outer{64};
  std::vector<std::unique_ptr<ForEachRecord>> inner;
  NestedLoops()
  {
    for (int i = 0; i < 64; ++i)
      inner.push_back(std::make_unique<ForEachRecord>(100));
  }
};

void RunInnerLoop(void* userData, uint32_t index)
{
  NestedLoops& loops = *static_cast<NestedLoops*>(userData);
  loops.outer.hits[index].fetch_add(1);
  RunJobForEachInBlocksAndWait(&HitIndex, loops.inner[index].get(), 100, 4);
}

TEST_P(JobSchedulerTest, BlockedForEachInsideAnotherRunsEveryIndexOfBothOnce)
{
  NestedLoops loops;
  RunJobForEachInBlocksAndWait(&RunInnerLoop, &loops, 64, 1);
  for (uint32_t i = 0; i < 64; ++i)
  {
    ASSERT_EQ(1, loops.outer.hits[i].load()) << "outer index " << i;
    for (uint32_t k = 0; k < 100; ++k)
      ASSERT_EQ(1, loops.inner[i]->hits[k].load()) << "inner loop " << i << ", index " << k;
  }
}

TEST_P(JobSchedulerTest, EmptyGroupsScheduleNothing)
{
  ForEachRecord record(0);
  JobFence fence;
  ScheduleJobForEach(fence, &HitIndex, &record, 0, &CombineRecord);
  EXPECT_FALSE(fence.HasGroup());
  EXPECT_EQ(0, record.combines.load());

  // Zero different jobs leave the fence as it was, not even synced.
  Counter counter;
  ScheduleJob(fence, &CountRun, &counter);
  JobFence before = fence;
  ScheduleDifferentJobsConcurrentNoDepends(fence, nullptr, 0);
  EXPECT_EQ(before.group, fence.group);
  EXPECT_EQ(before.version, fence.version);
  SyncJobFence(fence);
  EXPECT_EQ(1, counter.runs.load());
}

TEST_P(JobSchedulerTest, DifferentJobsEachRunOnce)
{
  Counter counters[5];
  JobFunctionAndData jobs[5];
  for (int i = 0; i < 5; ++i)
    jobs[i] = JobFunctionAndData{&CountRun, &counters[i]};
  JobFence fence;
  ScheduleDifferentJobsConcurrentNoDepends(fence, jobs, 5);
  SyncJobFence(fence);
  for (Counter& counter : counters)
    EXPECT_EQ(1, counter.runs.load());
}

// The dependent job checks, when it starts, that the whole dependency ran.
struct DependencyCheck
{
  ForEachRecord before{200};
  std::atomic<int> sawComplete{0};
  std::atomic<int> runs{0};
};

void CheckDependencyDone(void* userData)
{
  DependencyCheck* check = static_cast<DependencyCheck*>(userData);
  check->sawComplete.store(check->before.combines.load());
  check->runs.fetch_add(1);
}

TEST_P(JobSchedulerTest, DependentJobStartsAfterTheDependencyFinished)
{
  DependencyCheck check;
  JobFence first, second;
  ScheduleJobForEach(first, &HitIndex, &check.before, 200, &CombineRecord);
  ScheduleJobDepends(second, &CheckDependencyDone, &check, first);
  SyncJobFence(second);
  EXPECT_EQ(1, check.runs.load());
  EXPECT_EQ(1, check.sawComplete.load());
  SyncJobFence(first);
  ExpectRanOnce(check.before);
}

TEST_P(JobSchedulerTest, CompletedFenceStaysCompleteAfterItsRecordIsReused)
{
  Counter counter;
  JobFence old;
  ScheduleJob(old, &CountRun, &counter);
  JobFence kept = old;
  SyncJobFence(old);
  ASSERT_TRUE(IsJobFenceComplete(kept));
  // Later groups take the recycled record once the queue let go of it;
  // the old fence still reads done. Without workers the sync itself retires
  // the queue entry, so the very next group reuses the record; with workers
  // the pool order decides when.
  int scheduled = 1;
  bool reused = false;
  while (!reused && scheduled < 2000)
  {
    JobFence next;
    ScheduleJob(next, &CountRun, &counter);
    ++scheduled;
    reused = next.group == kept.group;
    EXPECT_TRUE(IsJobFenceComplete(kept));
    SyncJobFence(next);
  }
  if (GetParam() == 0)
  {
    EXPECT_TRUE(reused);
    EXPECT_EQ(2, scheduled);
  }
  JobFence again = kept;
  SyncJobFence(again); // returns at once
  EXPECT_EQ(scheduled, counter.runs.load());
}

TEST_P(JobSchedulerTest, ScheduleSyncBurstReusesAFewGroupRecords)
{
  // Records are pooled, never freed while the scheduler runs: distinct
  // fence groups are the records the burst held. Each thread (the workers
  // and this one) keeps a cache of at most 128 free records, so how many
  // distinct records a burst sees depends on which thread frees each one;
  // the bound is those caches, not the 20,000 pairs.
  Counter counter;
  std::set<JobGroup*> records;
  constexpr int kPairs = 20000;
  for (int i = 0; i < kPairs; ++i)
  {
    JobFence fence;
    ScheduleJob(fence, &CountRun, &counter);
    records.insert(fence.group);
    SyncJobFence(fence);
  }
  EXPECT_EQ(kPairs, counter.runs.load());
  EXPECT_LE(records.size(), 128u * (GetParam() + 1));
}

TEST_P(JobSchedulerTest, BurstOfFencesSyncedInOrderRunsEveryJobOnce)
{
  // Idle workers take the queued groups in batches while this thread still
  // schedules and then waits for them one by one, claiming those still
  // unclaimed itself: every job runs exactly once and every fence ends
  // complete.
  constexpr int kRounds = 60;
  constexpr int kBurst = 1000;
  Counter counter;
  std::vector<JobFence> fences(kBurst);
  for (int round = 0; round < kRounds; ++round)
  {
    for (JobFence& fence : fences)
      ScheduleJob(fence, &CountRun, &counter);
    for (JobFence& fence : fences)
    {
      SyncJobFence(fence);
      ASSERT_FALSE(fence.HasGroup());
    }
    ASSERT_EQ((round + 1) * kBurst, counter.runs.load());
  }
}

// Jobs that schedule and wait for follow-up groups from inside a job.
struct Nested
{
  ForEachRecord inner{16};
};

void ScheduleInner(void* userData)
{
  Nested* nested = static_cast<Nested*>(userData);
  JobFence fence;
  ScheduleJobForEach(fence, &HitIndex, &nested->inner, 16, &CombineRecord);
  SyncJobFence(fence);
}

TEST_P(JobSchedulerTest, JobsScheduleAndWaitForFollowUpGroups)
{
  Nested nested[8];
  JobFence fences[8];
  for (int i = 0; i < 8; ++i)
    ScheduleJob(fences[i], &ScheduleInner, &nested[i]);
  for (JobFence& fence : fences)
    SyncJobFence(fence);
  for (Nested& one : nested)
    ExpectRanOnce(one.inner);
}

TEST_P(JobSchedulerTest, MainThreadGroupRunsOnlyOnTheMainThread)
{
  struct Record
  {
    std::atomic<int> runs{0};
    std::atomic<bool> onMain{false};
  } record;
  auto job = [](void* userData) {
    Record* r = static_cast<Record*>(userData);
    r->onMain.store(Thread::CurrentThreadIsMainThread());
    r->runs.fetch_add(1);
  };
  JobFence fence;
  ScheduleJob(fence, job, &record, JobScheduleMainThread);
  EXPECT_TRUE(ExecuteMainThreadJobs());
  EXPECT_FALSE(ExecuteMainThreadJobs());
  SyncJobFence(fence);
  EXPECT_EQ(1, record.runs.load());
  EXPECT_TRUE(record.onMain.load());

  // Syncing from the main thread runs it there too.
  ScheduleJob(fence, job, &record, JobScheduleMainThread);
  SyncJobFence(fence);
  EXPECT_EQ(2, record.runs.load());
}

TEST_P(JobSchedulerTest, MainThreadWaitingForAJobThatDependsOnAMainThreadGroupDoesNotHang)
{
  // The main-thread group directly below the awaited job, or two levels down.
  for (int chain : {1, 2})
  {
    Counter mainThreadRuns, dependentRuns;
    JobFence mainThreadFence, middle, dependent;
    ScheduleJob(mainThreadFence, &CountRun, &mainThreadRuns, JobScheduleMainThread);
    ScheduleJobDepends(middle, &CountRun, &dependentRuns, mainThreadFence);
    if (chain == 2)
      ScheduleJobDepends(dependent, &CountRun, &dependentRuns, middle);
    SyncJobFence(chain == 2 ? dependent : middle);
    EXPECT_EQ(1, mainThreadRuns.runs.load());
    EXPECT_EQ(chain, dependentRuns.runs.load());
    SyncJobFence(middle);
    SyncJobFence(mainThreadFence);
  }
}

TEST_P(JobSchedulerTest, HelpWithJobsRunsQueuedWork)
{
  Counter counter;
  JobFence fence;
  ScheduleJob(fence, &CountRun, &counter);
  while (!IsJobFenceComplete(fence))
    HelpWithJobs();
  EXPECT_EQ(1, counter.runs.load());
  SyncJobFence(fence);
}

TEST_P(JobSchedulerTest, ExecuteOneJobOnMainThreadRunsMainThreadGroupsAndQueuedJobs)
{
  Counter mainThreadRuns, queuedRuns;
  JobFence mainThreadFence, queuedFence;
  ScheduleJob(mainThreadFence, &CountRun, &mainThreadRuns, JobScheduleMainThread);
  ScheduleJob(queuedFence, &CountRun, &queuedRuns);
  while (!IsJobFenceComplete(mainThreadFence) || !IsJobFenceComplete(queuedFence))
    ExecuteOneJobOnMainThread();
  EXPECT_EQ(1, mainThreadRuns.runs.load());
  EXPECT_EQ(1, queuedRuns.runs.load());
  SyncJobFence(mainThreadFence);
  SyncJobFence(queuedFence);
  EXPECT_FALSE(ExecuteOneJobOnMainThread());
}

// Many producers' worth of mixed work; every job must run exactly once.
TEST_P(JobSchedulerTest, StressMixedGroupsRunExactlyOnce)
{
  constexpr int kRounds = 300;
  Counter singles;
  std::vector<ForEachRecord*> loops;
  for (int round = 0; round < kRounds; ++round)
  {
    ForEachRecord* loop = new ForEachRecord(1 + round % 37);
    loops.push_back(loop);
    JobFence single, each, after;
    ScheduleJob(single, &CountRun, &singles, round % 2 ? JobScheduleDirect : JobScheduleQueued);
    ScheduleJobForEachDepends(each, &HitIndex, loop, uint32_t(loop->hits.size()), single, &CombineRecord);
    ScheduleJobDepends(after, &CountRun, &singles, each);
    // Sync in varying order so some waits find work claimed by others.
    if (round % 3 == 0)
      SyncJobFence(single);
    SyncJobFence(after);
    SyncJobFence(each);
    SyncJobFence(single);
  }
  EXPECT_EQ(2 * kRounds, singles.runs.load());
  for (ForEachRecord* loop : loops)
  {
    ExpectRanOnce(*loop);
    delete loop;
  }
}

// Groups wait in the ring of the thread that scheduled them, or in the
// shared queue once the threads outnumber the rings; with their fences
// cleared nobody waits, so only workers taking them (and waking up for
// them) run them.
TEST_P(JobSchedulerTest, JobsWithClearedFencesRunOnWorkersFromManyThreads)
{
  if (GetParam() == 0)
    GTEST_SKIP() << "without workers only a wait runs queued jobs";
  constexpr int kThreads = 24; // more than the scheduler has rings for other threads
  constexpr int kJobsPerThread = 50;
  Counter counter;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&counter] {
      for (int i = 0; i < kJobsPerThread; ++i)
      {
        JobFence fence;
        ScheduleJob(fence, &CountRun, &counter);
        ClearJobFence(fence);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (counter.runs.load() < kThreads * kJobsPerThread && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  EXPECT_EQ(kThreads * kJobsPerThread, counter.runs.load());
}

TEST(JobSchedulerCreation, WorkerCountFollowsProcessorCount)
{
  struct Case
  {
    int32_t processors, workers;
  };
  for (Case c : {Case{1, 0}, Case{0, 0}, Case{2, 1}, Case{8, 7}, Case{129, 128}, Case{400, 128}})
    EXPECT_EQ(c.workers, JobWorkerCountForProcessors(c.processors)) << c.processors;
}

TEST(JobSchedulerCreation, WithoutSchedulerNothingHelps)
{
  ASSERT_FALSE(IsJobSchedulerCreated());
  ForEachOrderRecord inline_;
  RunJobForEachAndWait(&RecordForEachOrder, &inline_, 3);
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), inline_.order);
  EXPECT_TRUE(inline_.allOnCaller);
  EXPECT_FALSE(HelpWithJobs());
  EXPECT_FALSE(ExecuteMainThreadJobs());
  EXPECT_FALSE(ExecuteOneJobOnMainThread());
  EXPECT_EQ(0, GetJobWorkerThreadCount());
}

int CountThreadsNamed(const std::string& name)
{
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  while (dirent* entry = readdir(tasks))
  {
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string line;
    if (std::getline(comm, line) && line == name)
      ++count;
  }
  closedir(tasks);
  return count;
}

// The count of threads with the name once it equals expected, or after 10 s.
int WaitForThreadsNamed(const std::string& name, int expected)
{
  int count = 0;
  YieldUntil([&] { return (count = CountThreadsNamed(name)) == expected; });
  return count;
}

TEST(JobSchedulerCreation, WorkersAreNamedAndLeaveOnDestroy)
{
  CreateJobScheduler(3);
  EXPECT_EQ(3, GetJobWorkerThreadCount());
  // Each worker names itself once it starts.
  EXPECT_EQ(3, WaitForThreadsNamed("KyvexWorker", 3));
  DestroyJobScheduler();
  // A joined thread's task entry can outlive the join for a moment: the
  // kernel wakes the joiner before it removes the exited thread.
  EXPECT_EQ(0, WaitForThreadsNamed("KyvexWorker", 0));
  EXPECT_FALSE(IsJobSchedulerCreated());
}

// More threads than a loop keeps stretch words for in place: the words
// come from the heap, one over-aligned pair of lines each. From 64
// stretches on, the word of stretches with indices left has no bit to
// spare (64) or too few (65 and more: each stretch is looked at in turn).
TEST(JobSchedulerCreation, BlockedForEachWithMoreThreadsThanStretchesInPlaceRunsEveryIndexOnce)
{
  for (int32_t workers : {20, 62, 63, 64, 70})
  {
    CreateJobScheduler(workers);
    ForEachRecord record(1000);
    RunJobForEachInBlocksAndWait(&HitIndex, &record, 1000, 4);
    DestroyJobScheduler();
    for (size_t i = 0; i < record.hits.size(); ++i)
      ASSERT_EQ(1, record.hits[i].load()) << workers << " workers, index " << i;
  }
}

// Queues count jobs that add to runs on a private scheduler.
void QueueCountingJobs(JobScheduler& scheduler, uint32_t count, std::atomic<int>& runs, int32_t type)
{
  JobGroup* group = scheduler.AllocateGroup(count, nullptr, 0);
  for (JobInfo* job = group->state.first; job != nullptr; job = job->next)
  {
    job->function = reinterpret_cast<void*>(+[](void* r) { static_cast<std::atomic<int>*>(r)->fetch_add(1); });
    job->userData = &runs;
    job->index = 0;
  }
  scheduler.ScheduleGroup(group, type);
}

TEST(JobSchedulerShutdown, QuitWhenIdleFinishesQueuedWork)
{
  JobScheduler scheduler(2, -1, "KyvexWorker");
  std::atomic<int> runs{0};
  QueueCountingJobs(scheduler, 100, runs, JobScheduleQueued);
  scheduler.Shutdown(JobScheduler::kQuitWhenIdle);
  EXPECT_EQ(100, runs.load());
  scheduler.Shutdown(JobScheduler::kQuitImmediately); // a second call does nothing
}

// Abandoned work is dropped without running; its records go back to the
// pools (the leak checker of the sanitizer build sees any that do not).
TEST(JobSchedulerShutdown, QuitImmediatelyDropsQueuedWorkAndRunsMainThreadGroups)
{
  JobScheduler scheduler(0, -1, "KyvexWorker");
  std::atomic<int> queuedRuns{0}, readyRuns{0}, mainThreadRuns{0};
  QueueCountingJobs(scheduler, 10, queuedRuns, JobScheduleQueued);
  QueueCountingJobs(scheduler, 10, readyRuns, JobScheduleDirect);
  QueueCountingJobs(scheduler, 1, mainThreadRuns, JobScheduleMainThread);
  scheduler.Shutdown(JobScheduler::kQuitImmediately);
  EXPECT_EQ(0, queuedRuns.load());
  EXPECT_EQ(0, readyRuns.load());
  EXPECT_EQ(1, mainThreadRuns.load());
}
} // namespace
