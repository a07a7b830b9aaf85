#include "Runtime/Physics/PhysxJobDispatcher.h"

#include "Runtime/Foundation/Jobs/JobScheduler.h"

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
    JobFence fence;
    ScheduleJob(fence, &RunKitTask, &task);
    ClearJobFence(fence);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    return uint32_t(GetJobWorkerThreadCount());
}
