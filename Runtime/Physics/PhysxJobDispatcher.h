#pragma once
// The physics kit's CPU dispatcher: each task the kit submits becomes one
// engine job that runs the task and then releases it. Nobody waits on the
// job's fence; whoever needs the work done waits for its completion task.
// Threading: submitTask from any thread.
#include "Kits/Physics3D/Physics3DCallbacks.h"

class PhysxJobDispatcher : public physics3d::CpuDispatcher
{
public:
    void submitTask(physics3d::Task& task) override;
    uint32_t getWorkerCount() const override;
};
