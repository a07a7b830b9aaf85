#pragma once
// Collects one-job groups and hands them to the workers together, so a loop
// that schedules many small jobs wakes the workers once per batch instead of
// once per job. Until a batch is kicked its groups are in no queue; a thread
// that waits for one of their fences runs the job itself.
//
// Threading: a dispatcher belongs to the thread that fills it.
#include <cstdint>

#include "Runtime/Foundation/Jobs/JobScheduler.h"

class JobBatchDispatcher
{
public:
  static constexpr int32_t kBatchSizeWorkerCount = -2; // one batch per worker count of jobs
  static constexpr int32_t kBatchSizeUnlimited = -1; // only an explicit kick hands jobs over

  // flags: JobScheduleNoDefaultDependency leaves groups without the
  // scheduler's default dependency.
  explicit JobBatchDispatcher(int32_t flags = 0, int32_t batchSize = kBatchSizeWorkerCount);
  ~JobBatchDispatcher(); // kicks what is left
  JobBatchDispatcher(const JobBatchDispatcher&) = delete;
  JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

  void ScheduleJob(JobFence& fence, JobFunc function, void* userData) { ScheduleJobDepends(fence, function, userData, JobFence()); }
  void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn);
  void KickJobs();

  int32_t GetBatchCount() const { return m_BatchCount; }

private:
  JobGroup* m_First = nullptr;
  JobGroup* m_Last = nullptr;
  JobFence m_Dependency;
  int32_t m_BatchSize;
  int32_t m_BatchCount = 0;
};
