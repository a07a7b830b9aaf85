#pragma once
// The physics kit's CPU dispatcher: each task the kit submits becomes one
// engine job that runs the task and then releases it. The rigid scene's
// dispatcher makes a task submitted on the main thread (the scene's step,
// and what follows it there) a main-thread job: the main thread waits for
// the step anyway, and running it itself keeps the bodies' data in its
// caches for the write-back; its fence is kept until the main thread waits
// for it. The cloth scene's sends every task to the workers (a step task
// per cloth, side by side). Tasks for the workers have their fences
// dropped at once: whoever needs that work done waits for its completion
// task.
// Threading: submitTask from any thread; WaitForTasksSubmittedHere on the
// main thread.
#include <vector>

#include "Kits/Physics3D/Physics3DCallbacks.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"

class PhysxJobDispatcher : public physics3d::CpuDispatcher
{
public:
    enum class MainThreadTasks
    {
        kRunOnMainThread,
        kToWorkers,
    };
    explicit PhysxJobDispatcher(MainThreadTasks mainThreadTasks = MainThreadTasks::kRunOnMainThread)
        : m_MainThreadTasks(mainThreadTasks)
    {
    }
    void submitTask(physics3d::Task& task) override;
    uint32_t getWorkerCount() const override;
    // Waits for every task submitted on the main thread so far; false when
    // there was none.
    bool WaitForTasksSubmittedHere();

private:
    MainThreadTasks m_MainThreadTasks;
    std::vector<JobFence> m_MainThreadFences;
};
