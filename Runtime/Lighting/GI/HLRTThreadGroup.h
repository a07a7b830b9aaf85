#pragma once
// HLRTThreadGroup: the worker threads that run the GI kit's solver tasks.
// Started, it runs one "EnlightenWorker" thread per count, at below-normal
// priority, each waiting on its start semaphore; RunOnAllThreads hands
// worker i record i, wakes every worker and returns once each has signalled
// done. A worker runs its record's tasks until the kit's queue is empty or
// the record's controller asks it to stop.
//
// Threading: start, stop, run and destruction are called by one thread (the
// thread that updates the kit, the main thread), which blocks in
// RunOnAllThreads while the workers run. Signals never pile up: the
// dispatcher resets a worker's done semaphore before it signals start, the
// worker resets its start semaphore after each record.
// Ownership: made by CreateHLRTThreadGroup under the "GI" label and freed
// by Release; the group owns its threads and worker slots.
#include <cstdint>

#include "Kits/GI/ThreadGroup.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

class HLRTThreadGroup : public kgi::IThreadGroup
{
public:
  explicit HLRTThreadGroup(int32_t threadCount);
  void Release() override;
  ~HLRTThreadGroup() override;

  // Stops running threads first; prints the set-up line on the console.
  void StartThreads() override;
  // Wakes, stops and joins every thread, then frees threads and slots; the
  // thread count stays.
  void StopThreads() override;
  int32_t GetNumThreads() const override { return m_ThreadCount; }
  void RunOnAllThreads(kgi::WorkRecord* records) override;

  // Worker i's thread while started, else null.
  const Thread* GetWorkerThread(int index) const;

private:
  struct WorkerSlot
  {
    Thread* thread = nullptr;               // owned by m_Threads
    const kgi::WorkRecord* work = nullptr;  // null while idle
    Semaphore start;
    Semaphore done;
  };

  static void* WorkerRoutine(void* slot);
  static void Execute(const kgi::WorkRecord& record);

  int32_t m_ThreadCount;
  dynamic_array<Thread*> m_Threads;
  dynamic_array<WorkerSlot*> m_Slots;
};

HLRTThreadGroup* CreateHLRTThreadGroup(int32_t threadCount);
