/*
 * Links one-job groups into a chain through their own queue nodes and passes the whole chain to
 * the scheduler in one call. ScheduleJobDepends appends to the chain and kicks it once the batch
 * size is reached; KickJobs or the destructor hands over a shorter one.
 */
#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"

JobBatchDispatcher::JobBatchDispatcher(int32_t flags, int32_t batchSize) : m_BatchSize(batchSize)
{
  JobScheduler& scheduler = GetJobScheduler();
  if (!(flags & JobScheduleNoDefaultDependency))
    m_Dependency = JobFence{scheduler.GetDefaultDependencyGroup(), scheduler.GetDefaultDependencyVersion()};
  // Without workers the size becomes 1, so each job is kicked as soon as it is scheduled.
  if (m_BatchSize == kBatchSizeWorkerCount)
    m_BatchSize = scheduler.GetWorkerCount() > 0 ? scheduler.GetWorkerCount() : 1;
}

JobBatchDispatcher::~JobBatchDispatcher()
{
  KickJobs();
}

void JobBatchDispatcher::ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData,
                                            const JobFence& dependsOn)
{
  if (fence.HasGroup())
    SyncJobFence(fence);
  // An explicit dependency replaces the default one; the two are not combined.
  const JobFence& dependency = dependsOn.HasGroup() ? dependsOn : m_Dependency;
  JobScheduler& scheduler = GetJobScheduler();
  JobGroup* group = scheduler.AllocateGroup(1, dependency.group, dependency.version);
  JobInfo* job = group->state.first;
  job->function = reinterpret_cast<void*>(function);
  job->userData = userData;
  job->index = 0;
  fence = scheduler.PrepareQueuedGroup(group);

  if (m_Last != nullptr)
    __atomic_store_n(&m_Last->node->next, group->node, __ATOMIC_RELAXED);
  else
    m_First = group;
  m_Last = group;
  ++m_BatchCount;
  if (m_BatchSize != kBatchSizeUnlimited && m_BatchCount >= m_BatchSize)
    KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
  if (m_First == nullptr || m_BatchCount <= 0)
    return;
  uint32_t jobCount = 0;
  // Ends by comparing with m_Last, not at a null link: nothing here terminates the last node's
  // next.
  for (AtomicNode* node = m_First->node;; node = node->next)
  {
    JobGroup* group = static_cast<JobGroup*>(node->data[0]);
    // The queue-reference bit shares this word with the job count and must not enter the sum.
    jobCount += __atomic_load_n(&group->pending, __ATOMIC_ACQUIRE) & ~kJobQueueReference;
    if (group == m_Last)
      break;
  }
  GetJobScheduler().EnqueueGroupChain(m_First, m_Last, jobCount);
  m_First = m_Last = nullptr;
  m_BatchCount = 0;
}
