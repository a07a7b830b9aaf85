/*
 * Runs callbacks on threads that the constructor starts. ScheduleJob pushes under m_Lock and then
 * signals m_WakeUp; a worker waits for a signal, pops one job under the lock and runs it. Shutdown
 * sets the quit flags, signals once per worker and joins them before it marks the queue ended.
 */
#include "Runtime/Foundation/Jobs/JobQueue.h"

namespace
{
int32_t LowestProcessor(int64_t affinityMask)
{
  // __builtin_ctzll is undefined for zero, so an empty mask must leave here.
  if (affinityMask == -1 || affinityMask == 0)
    return -1;
  // Mask 12 (binary 1100) gives 2.
  return __builtin_ctzll(static_cast<uint64_t>(affinityMask));
}
} // namespace

JobQueue::JobQueue(int32_t threadCount, int64_t affinityMask, int32_t /*flags*/, const char* threadName)
    : m_Name(threadName ? threadName : ""), m_ThreadCount(threadCount < 1 ? 1 : threadCount),
      m_Threads(new Thread[m_ThreadCount])
{
  const int32_t processor = LowestProcessor(affinityMask);
  for (int32_t i = 0; i < m_ThreadCount; ++i)
  {
    if (!m_Name.empty())
      m_Threads[i].SetName(m_Name.c_str());
    m_Threads[i].Run(&JobQueue::WorkerLoop, this, 0, processor);
  }
}

JobQueue::~JobQueue()
{
  Shutdown(kQuitWhenIdle);
}

void JobQueue::SetThreadsPriority(int32_t level)
{
  for (int32_t i = 0; i < m_ThreadCount; ++i)
    m_Threads[i].SetPriority(static_cast<ThreadPriority>(level));
}

bool JobQueue::ScheduleJob(JobFunc function, void* userData)
{
  {
    Mutex::AutoLock lock(m_Lock);
    // m_Quitting alone does not refuse: jobs running during an idle shutdown may still schedule
    // more.
    if (m_Ended || m_Abandoning)
      return false;
    m_Jobs.push_back(Job{function, userData});
  }
  m_WakeUp.Signal();
  return true;
}

void JobQueue::Shutdown(ShutdownMode mode)
{
  {
    Mutex::AutoLock lock(m_Lock);
    if (m_Quitting)
      return;
    m_Quitting = true;
    if (mode == kQuitImmediately)
    {
      m_Abandoning = true;
      m_Jobs.clear();
    }
  }
  for (int32_t i = 0; i < m_ThreadCount; ++i)
    m_WakeUp.Signal();
  // m_Lock must be free during the joins, since workers take it to pop jobs and to read
  // m_Quitting.
  for (int32_t i = 0; i < m_ThreadCount; ++i)
    m_Threads[i].WaitForExit(false);
  Mutex::AutoLock lock(m_Lock);
  m_Ended = true;
  m_Jobs.clear();
}

void* JobQueue::WorkerLoop(void* queue)
{
  static_cast<JobQueue*>(queue)->RunWorker();
  return nullptr;
}

void JobQueue::RunWorker()
{
  // Every signal is taken before a job is popped and every job is signalled
  // after it was pushed, so a worker finds the queue empty only after the
  // shutdown signals: it then ends.
  for (;;)
  {
    m_WakeUp.WaitForSignal();
    Job job;
    {
      Mutex::AutoLock lock(m_Lock);
      if (m_Jobs.empty())
      {
        if (m_Quitting)
          return;
        continue;
      }
      job = m_Jobs.front();
      m_Jobs.pop_front();
    }
    // Called without m_Lock, so the job can call ScheduleJob itself.
    job.function(job.userData);
  }
}
