// Per-job overhead: schedule and complete one empty job, a burst of empty
// jobs, and a parallel-for over 1,000,000 indices, on the engine scheduler
// against oneTBB (task_group, parallel_for) with 4 and 7 workers beside the
// waiting thread, and against a plain std::thread pool with a mutex-guarded
// queue.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include "Runtime/Foundation/Jobs/JobBlockRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"

namespace
{
// Each benchmark builds its executor before the timed loop and tears it down afterwards, so that
// cost stays out of the measured time. An iteration submits work and then waits for it on the
// benchmark thread, so nothing is left queued when the next one begins. The engine scheduler waits
// on fences, oneTBB on a task group or on parallel_for itself, and the mutex pool on an atomic
// counter. That counter is not reset between iterations; the target rises instead.
constexpr uint32_t kIndices = 1000000;
constexpr int32_t kMinIndicesPerJob = 256;

// The mutex pool takes its size from the machine, not from a benchmark argument.
// hardware_concurrency may return 0 when the count is unknown, and that value is passed on as it
// is.
int32_t BenchWorkerCount()
{
  return JobWorkerCountForProcessors(static_cast<int32_t>(std::thread::hardware_concurrency()));
}

// The comparison: one mutex, one condition variable, a deque of tasks.
class MutexPool
{
public:
  explicit MutexPool(int workers)
  {
    for (int i = 0; i < workers; ++i)
      m_Threads.emplace_back([this] { Work(); });
  }
  // Tasks still queued are run before the joins return, because a worker leaves only when the
  // queue is empty.
  ~MutexPool()
  {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      // Set under the mutex so that a worker cannot test the old value and then fall asleep after
      // the notification has passed.
      m_Quit = true;
    }
    m_Ready.notify_all();
    for (std::thread& thread : m_Threads)
      thread.join();
  }

  void Submit(std::function<void()> task)
  {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Tasks.push_back(std::move(task));
    }
    m_Ready.notify_one();
  }

  // Waits for a counter, running queued tasks meanwhile (as a fence sync
  // helps with the awaited jobs).
  void WaitFor(std::atomic<uint32_t>& done, uint32_t target)
  {
    // The acquire load pairs with the release increment in the tasks, so what they wrote is
    // visible here once the count reaches the target.
    while (done.load(std::memory_order_acquire) < target)
    {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Tasks.empty())
        {
          task = std::move(m_Tasks.front());
          m_Tasks.pop_front();
        }
      }
      // The task runs with the mutex released. An empty one means that the queue had nothing left
      // and the awaited tasks are already with the workers, so this thread yields.
      if (task)
        task();
      else
        std::this_thread::yield();
    }
  }

private:
  void Work()
  {
    for (;;)
    {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Ready.wait(lock, [this] { return m_Quit || !m_Tasks.empty(); });
        if (m_Quit && m_Tasks.empty())
          return;
        task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
      }
      task();
    }
  }

  // Guards m_Tasks and m_Quit; m_Threads is touched only by the constructor and destructor.
  std::mutex m_Mutex;
  std::condition_variable m_Ready;
  std::deque<std::function<void()>> m_Tasks;
  std::vector<std::thread> m_Threads;
  bool m_Quit = false;
};

void EmptyJob(void*)
{
}

// Worker counts of the oneTBB comparison; its arena also holds the waiting thread.
#define KYVEX_WORKER_COUNTS ->Arg(4)->Arg(7)

int32_t Workers(const benchmark::State& state)
{
  return static_cast<int32_t>(state.range(0));
}

void BM_SchedulerEmptyJob(benchmark::State& state)
{
  CreateJobScheduler(Workers(state));
  for (auto _ : state)
  {
    JobFence fence;
    ScheduleJob(fence, &EmptyJob, nullptr);
    SyncJobFence(fence);
  }
  DestroyJobScheduler();
}
BENCHMARK(BM_SchedulerEmptyJob) KYVEX_WORKER_COUNTS;

void BM_TbbEmptyJob(benchmark::State& state)
{
  tbb::task_arena arena(Workers(state) + 1);
  // The loop runs inside the arena so that the group's tasks are spawned there; with Arg(4) it has
  // 5 slots, one taken by this thread.
  arena.execute([&] {
    tbb::task_group group;
    for (auto _ : state)
    {
      group.run([] {});
      group.wait();
    }
  });
}
BENCHMARK(BM_TbbEmptyJob) KYVEX_WORKER_COUNTS;

void BM_MutexPoolEmptyJob(benchmark::State& state)
{
  MutexPool pool(BenchWorkerCount());
  std::atomic<uint32_t> done{0};
  uint32_t submitted = 0;
  for (auto _ : state)
  {
    pool.Submit([&done] { done.fetch_add(1, std::memory_order_release); });
    pool.WaitFor(done, ++submitted);
  }
}
BENCHMARK(BM_MutexPoolEmptyJob);

// Throughput: a burst of empty jobs scheduled one by one, then all awaited.
constexpr int kBurst = 1000;

void BM_SchedulerEmptyJobBurst(benchmark::State& state)
{
  CreateJobScheduler(Workers(state));
  std::vector<JobFence> fences(kBurst);
  for (auto _ : state)
  {
    for (JobFence& fence : fences)
      ScheduleJob(fence, &EmptyJob, nullptr);
    for (JobFence& fence : fences)
      SyncJobFence(fence);
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
  DestroyJobScheduler();
}
BENCHMARK(BM_SchedulerEmptyJobBurst)->Unit(benchmark::kMicrosecond) KYVEX_WORKER_COUNTS;

void BM_TbbEmptyJobBurst(benchmark::State& state)
{
  tbb::task_arena arena(Workers(state) + 1);
  arena.execute([&] {
    tbb::task_group group;
    for (auto _ : state)
    {
      for (int i = 0; i < kBurst; ++i)
        group.run([] {});
      group.wait();
    }
  });
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_TbbEmptyJobBurst)->Unit(benchmark::kMicrosecond) KYVEX_WORKER_COUNTS;

void BM_MutexPoolEmptyJobBurst(benchmark::State& state)
{
  MutexPool pool(BenchWorkerCount());
  std::atomic<uint32_t> done{0};
  uint32_t submitted = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < kBurst; ++i)
      pool.Submit([&done] { done.fetch_add(1, std::memory_order_release); });
    submitted += kBurst;
    pool.WaitFor(done, submitted);
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_MutexPoolEmptyJobBurst)->Unit(benchmark::kMicrosecond);

struct ParallelFor
{
  // ScaleRange indexes this array with the job index, so the loop can be split into at most 16
  // jobs.
  JobBlockRange ranges[16];
  std::vector<float> values = std::vector<float>(kIndices, 1.0f);
};

// Needs no lock as long as the blocks are disjoint, since each job writes only the values of its
// own block.
void ScaleRange(void* userData, uint32_t index)
{
  ParallelFor* loop = static_cast<ParallelFor*>(userData);
  const JobBlockRange& range = loop->ranges[index];
  for (uint64_t i = range.startIndex; i < range.startIndex + range.indexCount; ++i)
    loop->values[i] *= 1.0000001f;
}

void BM_SchedulerParallelFor(benchmark::State& state)
{
  CreateJobScheduler(Workers(state));
  ParallelFor loop;
  for (auto _ : state)
  {
    uint32_t jobs = ConfigureJobBlockRanges(loop.ranges, kIndices, kMinIndicesPerJob);
    JobFence fence;
    ScheduleJobForEach(fence, &ScaleRange, &loop, jobs);
    SyncJobFence(fence);
  }
  benchmark::DoNotOptimize(loop.values.data());
  DestroyJobScheduler();
}
BENCHMARK(BM_SchedulerParallelFor)->Unit(benchmark::kMicrosecond) KYVEX_WORKER_COUNTS;

void BM_TbbParallelFor(benchmark::State& state)
{
  tbb::task_arena arena(Workers(state) + 1);
  ParallelFor loop;
  arena.execute([&] {
    // No grain size is given, so it defaults to 1 and the default auto_partitioner decides how far
    // the range is split.
    for (auto _ : state)
      tbb::parallel_for(tbb::blocked_range<uint32_t>(0, kIndices), [&](const tbb::blocked_range<uint32_t>& range) {
        for (uint32_t i = range.begin(); i < range.end(); ++i)
          loop.values[i] *= 1.0000001f;
      });
  });
  benchmark::DoNotOptimize(loop.values.data());
}
BENCHMARK(BM_TbbParallelFor)->Unit(benchmark::kMicrosecond) KYVEX_WORKER_COUNTS;

void BM_MutexPoolParallelFor(benchmark::State& state)
{
  MutexPool pool(BenchWorkerCount());
  ParallelFor loop;
  std::atomic<uint32_t> done{0};
  uint32_t target = 0;
  int32_t jobCount = CalculateJobCountForWorkers(kIndices, kMinIndicesPerJob, BenchWorkerCount());
  for (auto _ : state)
  {
    uint32_t jobs = ConfigureJobBlockRangesWithJobCount(loop.ranges, kIndices, jobCount);
    // j is captured by value because the loop moves on before the task runs. The increment comes
    // after the scaling, so a counted block is a finished one.
    for (uint32_t j = 0; j < jobs; ++j)
      pool.Submit([&loop, &done, j] {
        ScaleRange(&loop, j);
        done.fetch_add(1, std::memory_order_release);
      });
    target += jobs;
    // loop and done are destroyed before pool, so no task may be left when the function returns;
    // this wait ensures it.
    pool.WaitFor(done, target);
  }
  benchmark::DoNotOptimize(loop.values.data());
}
BENCHMARK(BM_MutexPoolParallelFor)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
  StartTestRuntime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopTestRuntime();
  return 0;
}
