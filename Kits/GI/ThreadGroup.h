#pragma once
// How the kit spreads a solve step over worker threads. The host implements
// IThreadGroup; during an update the kit fills one WorkRecord per thread and
// calls RunOnAllThreads, which must return only when every thread is done.
// Each thread loops on ExecuteNextTask with its record's queue and index
// until it answers false or the record's controller asks it to stop.
//
// Threading: the group's operations are called by the thread that updates
// the manager; ExecuteNextTask by any number of workers at once.
#include <cstdint>

namespace kgi
{
class TaskQueue;

class IWorkController
{
public:
  virtual ~IWorkController() = default;
  virtual bool ShouldStop() = 0;
};

struct WorkRecord
{
  TaskQueue* queue = nullptr;
  IWorkController* controller = nullptr; // may be null
  int32_t workerIndex = 0;
};
static_assert(sizeof(WorkRecord) == 24);

class IThreadGroup
{
public:
  virtual void Release() = 0;
  virtual ~IThreadGroup() = default;
  virtual void StartThreads() = 0;
  virtual void StopThreads() = 0;
  virtual int32_t GetNumThreads() const = 0;
  // records: GetNumThreads() entries.
  virtual void RunOnAllThreads(WorkRecord* records) = 0;
};

// Runs the next task of the queue; false when none was left.
bool ExecuteNextTask(TaskQueue* queue, int32_t workerIndex);
} // namespace kgi
