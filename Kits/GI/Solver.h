#pragma once
// One solve step's work: a queue of tasks, one per object to solve, that
// the update's threads take in turn (ExecuteNextTask, ThreadGroup.h), and
// the solve of each kind of object. See UpdateManager.h for what a step
// computes.
//
// Threading: tasks run on any thread; each writes only its own object's
// outputs. The queue is filled before the step and read-only during it.
#include <atomic>
#include <vector>

#include "Kits/GI/Environment.h"
#include "Kits/GI/Systems.h"

namespace kgi
{
struct SolveTask
{
  enum Kind
  {
    kSystem,
    kProbeSet,
    kCubeMap,
  };
  Kind kind;
  SolvedObject* object;
  const Environment* environment; // null: black
};

class TaskQueue
{
public:
  TaskQueue(std::vector<SolveTask> tasks, int32_t byteOrder) : m_Tasks(std::move(tasks)), m_ByteOrder(byteOrder) {}

  const std::vector<SolveTask>& GetTasks() const { return m_Tasks; }
  // The next task to run, or null once all were taken.
  const SolveTask* Take();
  int32_t GetByteOrder() const { return m_ByteOrder; }

private:
  std::vector<SolveTask> m_Tasks;
  std::atomic<size_t> m_Next{0};
  int32_t m_ByteOrder;
};

void SolveSystem(CpuSystem& system, const Environment* environment, int32_t byteOrder);
void SolveProbeSet(BaseProbeSet& probeSet, const Environment* environment);
void SolveCubeMap(CubeMap& cubeMap, const Environment* environment, int32_t byteOrder);
} // namespace kgi
