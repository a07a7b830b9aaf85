#include "Runtime/CloudWebServices/Scheduler/CloudJobScheduler.h"

namespace KyvexEngine::CloudWebService
{
namespace
{
// The queue flags the service passes; the queue itself runs the same with any.
constexpr int32_t kQueueFlags = 3;

struct ScheduledJob
{
    CloudJob function;
    void* userData;
    Mutex* lock; // the scheduler's job lock
};
}

CloudJobScheduler::~CloudJobScheduler()
{
    Stop();
}

bool CloudJobScheduler::Start()
{
    if (m_Started)
        return false;
    JobQueue* queue = new JobQueue(1, -1, kQueueFlags, kThreadName);
    queue->SetThreadsPriority(kBelowNormalPriority);
    m_JobQueue.store(queue);
    m_Started = true;
    return true;
}

bool CloudJobScheduler::Stop()
{
    if (!m_Started)
        return false;
    JobQueue* queue = m_JobQueue.exchange(nullptr);
    queue->Shutdown(JobQueue::kQuitWhenIdle);
    delete queue;
    m_Started = false;
    return true;
}

bool CloudJobScheduler::Schedule(CloudJob function, void* userData)
{
    JobQueue* queue = m_JobQueue.load();
    if (queue == nullptr)
        return false;
    ScheduledJob* job = new ScheduledJob{function, userData, &m_JobLock};
    if (queue->ScheduleJob(&CloudJobScheduler::RunJob, job))
        return true;
    delete job;
    return false;
}

void CloudJobScheduler::RunJob(void* record)
{
    ScheduledJob* job = static_cast<ScheduledJob*>(record);
    {
        Mutex::AutoLock lock(*job->lock);
        job->function(job->userData);
    }
    delete job;
}
}
