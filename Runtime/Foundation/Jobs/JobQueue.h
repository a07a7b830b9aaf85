#pragma once
// JobQueue: a first-in, first-out queue of jobs served by worker threads of
// its own, apart from the engine's job scheduler, for a subsystem that wants
// its background work done in order on private threads (the cloud services
// write and read their archive files this way). With one worker the jobs
// run one at a time, in the order they were scheduled.
//
// Threading: ScheduleJob from any thread, running jobs included; the
// constructor, SetThreadsPriority, Shutdown and the destructor on the
// owning thread.
// Ownership: the queue owns its workers and copies the thread name; it never
// owns a job's user data.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

class JobQueue
{
public:
  enum ShutdownMode : int32_t
  {
    kQuitImmediately = 1, // workers end after the job they run; queued jobs are dropped
    kQuitWhenIdle = 2,    // workers run every queued job (and those these schedule), then end
  };

  // threadCount below 1 gets one worker. affinityMask -1 means none; other
  // masks name the lowest processor as the workers' hint, which this
  // platform does not apply. flags are the caller's queue flags; none of
  // them changes how this queue runs. The name is given to every worker
  // (the system keeps its first 15 bytes).
  JobQueue(int32_t threadCount, int64_t affinityMask, int32_t flags, const char* threadName);
  // Shutdown(kQuitWhenIdle) when the queue was not shut down yet.
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  // A ThreadPriority level for every worker; 1 (below normal) puts each
  // halfway between the policy's minimum and the thread's normal priority.
  void SetThreadsPriority(int32_t level);

  // Queues a job with no dependency. False (nothing queued) once the
  // workers have ended, or while they quit immediately.
  bool ScheduleJob(JobFunc function, void* userData);

  // Ends the workers as the mode says and joins them. Only the first call
  // acts; the queue may be deleted afterwards.
  void Shutdown(ShutdownMode mode);

  int32_t GetThreadCount() const { return m_ThreadCount; }
  const Thread& GetThread(int32_t index) const { return m_Threads[index]; }

private:
  struct Job
  {
    JobFunc function;
    void* userData;
  };

  static void* WorkerLoop(void* queue);
  void RunWorker();

  std::string m_Name;
  int32_t m_ThreadCount;
  std::unique_ptr<Thread[]> m_Threads;
  Mutex m_Lock; // guards the fields below
  std::deque<Job> m_Jobs;
  bool m_Quitting = false;
  bool m_Abandoning = false; // shut down with kQuitImmediately
  bool m_Ended = false;
  // One signal per queued job, and one per worker at shutdown.
  Semaphore m_WakeUp;
};
