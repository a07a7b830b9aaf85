/*
 * Hands the physics kit's tasks to the engine's job system. A submitted task runs at once without
 * a scheduler, or becomes a main-thread job whose fence is kept or a worker job whose fence is
 * dropped; WaitForTasksSubmittedHere then drains the kept fences.
 */
#include "Runtime/Physics/PhysxJobDispatcher.h"

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
void RunKitTask(void* userData)
{
    physics3d::Task& task = *static_cast<physics3d::Task*>(userData);
    task.run();
    task.release();
}
} // namespace

void PhysxJobDispatcher::submitTask(physics3d::Task& task)
{
    if (!IsJobSchedulerCreated())
        return RunKitTask(&task);
    const bool onMainThread =
        m_MainThreadTasks == MainThreadTasks::kRunOnMainThread && Thread::CurrentThreadIsMainThread();
    JobFence fence;
    ScheduleJob(fence, &RunKitTask, &task, onMainThread ? JobScheduleMainThread : 0);
    if (onMainThread)
        m_MainThreadFences.push_back(fence);
    else
        ClearJobFence(fence);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    return uint32_t(GetJobWorkerThreadCount());
}

bool PhysxJobDispatcher::WaitForTasksSubmittedHere()
{
    if (m_MainThreadFences.empty())
        return false;
    // A task run here may submit the next one: wait on a copy.
    std::vector<JobFence> fences;
    // The swap empties the member, so a fence pushed during the waits can't disturb the loop; it
    // stays for the next call.
    fences.swap(m_MainThreadFences);
    for (JobFence& fence : fences)
        SyncJobFence(fence);
    return true;
}
