/*
 * Runs jobs through a queue and checks their effects after Shutdown, which the tests rely on to
 * return only once the workers are finished with the test's local data. One worker makes the run
 * order predictable and lets a plain vector record it. The tests cover draining, dropping queued
 * jobs, and the workers' names and priorities.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Foundation/Jobs/JobQueue.h"

namespace
{
struct OrderRecord
{
  std::vector<int> order; // touched by the single worker only
  JobQueue* queue = nullptr;
};

struct Step
{
  OrderRecord* record;
  int value;
};

void RecordStep(void* data)
{
  Step* step = static_cast<Step*>(data);
  step->record->order.push_back(step->value);
}

// A job that schedules a follow-up (value + 1000) while the queue drains.
void RecordAndFollow(void* data)
{
  Step* step = static_cast<Step*>(data);
  step->record->order.push_back(step->value);
  // Static because the follow-up runs after this function has returned, when a local would be
  // gone. One shared object is enough as this job is scheduled once.
  static Step follow;
  follow = Step{step->record, step->value + 1000};
  EXPECT_TRUE(step->record->queue->ScheduleJob(&RecordStep, &follow));
}
} // namespace

TEST(JobQueue, OneWorkerRunsJobsInScheduleOrderAndDrainsOnShutdown)
{
  OrderRecord record;
  std::vector<Step> steps;
  for (int i = 0; i < 500; ++i)
    steps.push_back(Step{&record, i});
  JobQueue queue(1, -1, 3, "KyvexTestQueue");
  // Set before anything is scheduled, since RecordAndFollow reaches the queue through the record.
  record.queue = &queue;
  for (Step& step : steps)
    ASSERT_TRUE(queue.ScheduleJob(&RecordStep, &step));
  Step last{&record, 500};
  ASSERT_TRUE(queue.ScheduleJob(&RecordAndFollow, &last));
  queue.Shutdown(JobQueue::kQuitWhenIdle);

  ASSERT_EQ(record.order.size(), 502u);
  for (int i = 0; i <= 500; ++i)
    EXPECT_EQ(record.order[i], i);
  EXPECT_EQ(record.order.back(), 1500); // scheduled by a job during the drain
  EXPECT_FALSE(queue.ScheduleJob(&RecordStep, &last));
}

TEST(JobQueue, QuitImmediatelyDropsQueuedJobs)
{
  struct Blocker
  {
    JobQueue* queue;
    std::atomic<int> ran{0};
  };
  Blocker blocker;
  JobQueue queue(1, -1, 0, "KyvexTestQueue");
  blocker.queue = &queue;
  // The first job keeps queueing jobs behind itself until the shutdown
  // refuses them; none of those may run.
  auto count = [](void* data) { static_cast<Blocker*>(data)->ran.fetch_add(1); };
  auto fill = [](void* data) {
    Blocker* b = static_cast<Blocker*>(data);
    // Adds 100 rather than 1, so a single queued job that wrongly ran would give 101, distinct
    // from the expected 1.
    auto noop = [](void* inner) { static_cast<Blocker*>(inner)->ran.fetch_add(100); };
    while (b->queue->ScheduleJob(noop, b))
      usleep(1000);
  };
  ASSERT_TRUE(queue.ScheduleJob(count, &blocker));
  ASSERT_TRUE(queue.ScheduleJob(fill, &blocker));
  // Shutdown must not come before the counting job has run, or that job could be dropped too and
  // the count stay 0.
  while (blocker.ran.load() == 0)
    usleep(1000);
  queue.Shutdown(JobQueue::kQuitImmediately);
  EXPECT_EQ(blocker.ran.load(), 1);
}

TEST(JobQueue, WorkersCarryTheNameAndThePriority)
{
  struct Seen
  {
    std::string comm;
  };
  Seen seen;
  JobQueue queue(2, -1, 0, "KyvexTestQueueWithALongName");
  queue.SetThreadsPriority(kBelowNormalPriority);
  for (int32_t i = 0; i < queue.GetThreadCount(); ++i)
    EXPECT_EQ(queue.GetThread(i).GetPriority(), kBelowNormalPriority);
  queue.ScheduleJob(
      [](void* data) {
        std::ifstream comm("/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/comm");
        std::getline(comm, static_cast<Seen*>(data)->comm);
      },
      &seen);
  queue.Shutdown(JobQueue::kQuitWhenIdle);
  EXPECT_EQ(queue.GetThreadCount(), 2);
  // Linux keeps at most 15 characters of a thread name, so the long name is cut after the W.
  EXPECT_EQ(seen.comm, "KyvexTestQueueW");
}
