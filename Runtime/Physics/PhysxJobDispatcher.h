#pragma once
// The physics kit's CPU dispatcher: each task the kit submits becomes one
// engine job that runs the task and then releases it. The fences of tasks
// submitted on the main thread are kept, so that the main thread can wait
// for them (running them itself when no worker has); the fences of tasks
// submitted on job threads are dropped at once: whoever needs that work
// done waits for its completion task.
// Threading: submitTask from any thread; WaitForTasksSubmittedHere on the
// main thread.
#include <vector>

#include "Kits/Physics3D/Physics3DCallbacks.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"

class PhysxJobDispatcher : public physics3d::CpuDispatcher
{
public:
    void submitTask(physics3d::Task& task) override;
    uint32_t getWorkerCount() const override;
    // Waits for every task submitted on the main thread so far; false when
    // there was none.
    bool WaitForTasksSubmittedHere();

private:
    std::vector<JobFence> m_MainThreadFences;
};
