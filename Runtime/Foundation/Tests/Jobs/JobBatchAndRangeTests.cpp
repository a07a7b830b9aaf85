#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobFenceList.h"
#include "Runtime/Foundation/Tests/Jobs/JobTestScheduler.h"

namespace
{
void Increment(void* userData)
{
  static_cast<std::atomic<int>*>(userData)->fetch_add(1);
}

class JobBatchTest : public JobTestScheduler
{
};

INSTANTIATE_TEST_SUITE_P(Workers, JobBatchTest, ::testing::Values(0, 1, 7));

TEST_P(JobBatchTest, UnlimitedBatchHandsNothingOverUntilKicked)
{
  std::atomic<int> runs{0};
  JobFence fences[20];
  {
    JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kBatchSizeUnlimited);
    for (JobFence& fence : fences)
      dispatcher.ScheduleJob(fence, &Increment, &runs);
    EXPECT_EQ(20, dispatcher.GetBatchCount());
    // Nobody can see these groups yet: nothing ran.
    EXPECT_EQ(0, runs.load());
    dispatcher.KickJobs();
    EXPECT_EQ(0, dispatcher.GetBatchCount());
  }
  for (JobFence& fence : fences)
    SyncJobFence(fence);
  EXPECT_EQ(20, runs.load());
}

TEST_P(JobBatchTest, DefaultBatchKicksEveryWorkerCountGroups)
{
  std::atomic<int> runs{0};
  int perBatch = GetParam() > 0 ? GetParam() : 1;
  std::vector<JobFence> fences(3 * perBatch + 1);
  JobBatchDispatcher dispatcher;
  for (size_t i = 0; i < fences.size(); ++i)
  {
    dispatcher.ScheduleJob(fences[i], &Increment, &runs);
    EXPECT_EQ(int((i + 1) % perBatch), dispatcher.GetBatchCount());
  }
  dispatcher.KickJobs();
  for (JobFence& fence : fences)
    SyncJobFence(fence);
  EXPECT_EQ(int(fences.size()), runs.load());
}

TEST_P(JobBatchTest, WaitingForAnUnkickedGroupRunsItOnceAndTheKickOnlyRetiresIt)
{
  std::atomic<int> runs{0};
  JobFence waited, other;
  JobBatchDispatcher dispatcher(0, JobBatchDispatcher::kBatchSizeUnlimited);
  dispatcher.ScheduleJob(waited, &Increment, &runs);
  dispatcher.ScheduleJobDepends(other, &Increment, &runs, waited);
  SyncJobFence(waited);
  EXPECT_EQ(1, runs.load());
  dispatcher.KickJobs();
  SyncJobFence(other);
  EXPECT_EQ(2, runs.load());
}

struct ListedLoop
{
  std::atomic<int> jobs{0};
  std::atomic<int> combines{0};
  std::atomic<int> jobsSeenByCombine{-1};
};

void CountListedJob(void* userData, uint32_t)
{
  static_cast<ListedLoop*>(userData)->jobs.fetch_add(1);
}

void CombineListedLoop(void* userData)
{
  ListedLoop* loop = static_cast<ListedLoop*>(userData);
  loop->jobsSeenByCombine.store(loop->jobs.load());
  loop->combines.fetch_add(1);
}

TEST_P(JobBatchTest, FenceListCompletesAfterEveryListedGroupAndCombine)
{
  // capacity 2 with a third group: the list waits for the overflow at once.
  for (uint32_t groups : {2u, 3u})
  {
    ListedLoop loops[3];
    JobFence fence;
    BeginJobFenceList(fence, 2);
    for (uint32_t i = 0; i < groups; ++i)
      ScheduleJobForEachToFenceList(fence, &CountListedJob, &loops[i], 40 + i, JobFence(), &CombineListedLoop);
    EndJobFenceList(fence);
    SyncJobFence(fence);
    for (uint32_t i = 0; i < groups; ++i)
    {
      EXPECT_EQ(int(40 + i), loops[i].jobs.load());
      EXPECT_EQ(1, loops[i].combines.load());
      EXPECT_EQ(int(40 + i), loops[i].jobsSeenByCombine.load());
    }
  }
}

TEST(JobRanges, JobCountFollowsWorkersIndicesAndCap)
{
  struct Case
  {
    int32_t indices, minimum, workers, jobs;
  };
  for (Case c : {Case{1000, 10, 3, 8}, Case{20, 10, 3, 2}, Case{0, 10, 3, 0}, Case{10000, 10, 20, 16},
                 Case{1000, 10, 0, 1}, Case{0, 10, 0, 1}, Case{5, 0, 3, 5}, Case{INT32_MAX, 1, 3, 8}})
    EXPECT_EQ(c.jobs, CalculateJobCountForWorkers(c.indices, c.minimum, c.workers))
      << c.indices << " / " << c.minimum << " with " << c.workers;
}

TEST(JobRanges, IndicesSplitIntoEqualRangesWithTheRestLast)
{
  struct Case
  {
    uint64_t indices;
    int32_t jobs;
    std::vector<uint64_t> sizes;
  };
  for (const Case& c : {Case{10, 4, {3, 3, 3, 1}}, Case{9, 4, {3, 3, 3}}, Case{0, 4, {}}, Case{0, 0, {}},
                        Case{7, 0, {7}}, Case{3, 8, {1, 1, 1}}})
  {
    JobBlockRange ranges[16];
    uint32_t written = ConfigureJobBlockRangesWithJobCount(ranges, c.indices, c.jobs);
    ASSERT_EQ(c.sizes.size(), written) << c.indices << " in " << c.jobs;
    uint64_t start = 0;
    for (uint32_t i = 0; i < written; ++i)
    {
      EXPECT_EQ(start, ranges[i].startIndex);
      EXPECT_EQ(c.sizes[i], ranges[i].indexCount);
      EXPECT_EQ(written, ranges[i].rangeCount);
      start += ranges[i].indexCount;
    }
  }
}

TEST(JobRanges, EmptyRangesWithoutSchedulerDoNotDivideByZero)
{
  JobBlockRange ranges[1];
  EXPECT_EQ(0u, ConfigureJobBlockRanges(ranges, 0, 256));
  EXPECT_EQ(1u, ConfigureJobBlockRanges(ranges, 300, 256));
  EXPECT_EQ(300u, ranges[0].indexCount);
}

TEST(JobRanges, ListsFillBlocksAcrossListBoundaries)
{
  JobBlockPartition partition(4);
  dynamic_array<JobBlockRange> ranges;
  dynamic_array<uint32_t> owners;
  for (uint64_t n : {5, 2, 0, 9})
    AppendListToJobBlocks(partition, n, ranges, owners);

  struct Expected
  {
    uint32_t list;
    uint64_t start, count;
  };
  std::vector<Expected> expected = {{0, 0, 4}, {0, 4, 1}, {1, 0, 2}, {3, 0, 1}, {3, 1, 4}, {3, 5, 4}};
  ASSERT_EQ(expected.size(), ranges.size());
  for (size_t i = 0; i < expected.size(); ++i)
  {
    EXPECT_EQ(expected[i].list, owners[i]) << i;
    EXPECT_EQ(expected[i].start, ranges[i].startIndex) << i;
    EXPECT_EQ(expected[i].count, ranges[i].indexCount) << i;
  }
  std::vector<std::pair<uint64_t, uint64_t>> blocks = {{0, 1}, {1, 3}, {4, 1}, {5, 1}};
  ASSERT_EQ(blocks.size(), partition.blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i)
  {
    EXPECT_EQ(blocks[i].first, partition.blocks[i].firstRange) << i;
    EXPECT_EQ(blocks[i].second, partition.blocks[i].rangeCount) << i;
  }
  EXPECT_EQ(4u, partition.listIndex); // the empty list counts too
}
} // namespace
