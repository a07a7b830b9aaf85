/*
 * Runs the kit's work records on worker threads through a handshake of two semaphores per worker.
 * RunOnAllThreads stores a record in each slot, signals start and waits for done; WorkerRoutine
 * drains the record through Execute and answers. StopThreads wakes idle workers through the same
 * start semaphore, so they can see the quit request.
 */
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

HLRTThreadGroup* CreateHLRTThreadGroup(int32_t threadCount)
{
  return KYVEX_NEW(HLRTThreadGroup, kMemGI)(threadCount);
}

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(threadCount), m_Threads(kMemGI), m_Slots(kMemGI)
{
}

void HLRTThreadGroup::Release()
{
  HLRTThreadGroup* self = this;
  KYVEX_DELETE(self, kMemGI);
}

HLRTThreadGroup::~HLRTThreadGroup() { StopThreads(); }

void HLRTThreadGroup::StartThreads()
{
  StopThreads();
  // A negative count starts no threads.
  const size_t count = m_ThreadCount > 0 ? size_t(m_ThreadCount) : 0;
  m_Threads.resize_initialized(count, nullptr);
  m_Slots.resize_initialized(count, nullptr);
  for (size_t i = 0; i < count; ++i)
  {
    m_Threads[i] = KYVEX_NEW(Thread, kMemGI)();
    m_Slots[i] = KYVEX_NEW(WorkerSlot, kMemGI)();
    m_Slots[i]->thread = m_Threads[i];
  }
  ConsolePrintf("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
  for (size_t i = 0; i < count; ++i)
  {
    m_Threads[i]->SetName("EnlightenWorker");
    // Set by the starting thread, as Thread asks; in force from the
    // worker's first instruction.
    m_Threads[i]->SetPriority(kBelowNormalPriority);
    m_Threads[i]->Run(&HLRTThreadGroup::WorkerRoutine, m_Slots[i]);
  }
}

void HLRTThreadGroup::StopThreads()
{
  for (size_t i = 0; i < m_Threads.size(); ++i)
  {
    if (m_Threads[i] == nullptr)
      continue;
    // Quit is set before start is signalled. In the other order a worker could wake, see no quit,
    // reset start and wait again, and the join would never return.
    m_Threads[i]->SignalQuit();
    m_Slots[i]->start.Signal();
    m_Threads[i]->WaitForExit(false);
  }
  // Slots are freed only after every join, since a worker uses its slot until it exits. The arrays
  // keep their size with null entries, which the other loops skip.
  for (size_t i = 0; i < m_Threads.size(); ++i)
  {
    KYVEX_DELETE(m_Threads[i], kMemGI);
    KYVEX_DELETE(m_Slots[i], kMemGI);
    m_Threads[i] = nullptr;
    m_Slots[i] = nullptr;
  }
}

void HLRTThreadGroup::RunOnAllThreads(kgi::WorkRecord* records)
{
  for (size_t i = 0; i < m_Slots.size(); ++i)
  {
    if (m_Slots[i] == nullptr)
      continue;
    m_Slots[i]->work = &records[i];
    // Resetting done after start could erase the worker's answer and leave the wait below hanging.
    m_Slots[i]->done.Reset();
    m_Slots[i]->start.Signal();
  }
  // Waiting begins only once all workers are started, so that they run side by side.
  for (WorkerSlot* slot : m_Slots)
    if (slot != nullptr)
      slot->done.WaitForSignal();
}

const Thread* HLRTThreadGroup::GetWorkerThread(int index) const
{
  return index >= 0 && size_t(index) < m_Threads.size() ? m_Threads[size_t(index)] : nullptr;
}

void HLRTThreadGroup::Execute(const kgi::WorkRecord& record)
{
  while (kgi::ExecuteNextTask(record.queue, record.workerIndex))
  {
    // The controller is asked after a task, so a started task is always finished.
    if (record.controller != nullptr && record.controller->ShouldStop())
      break;
  }
}

void* HLRTThreadGroup::WorkerRoutine(void* data)
{
  WorkerSlot& slot = *static_cast<WorkerSlot*>(data);
  Thread& thread = *slot.thread;
  ConsolePrintf("  Thread -> id: %lx -> priority: %d \n", static_cast<unsigned long>(Thread::GetCurrentThreadID()),
                int(thread.GetPriority()));
  while (!thread.IsQuitSignaled())
  {
    slot.start.WaitForSignal();
    if (thread.IsQuitSignaled())
      break;
    if (slot.work != nullptr)
      Execute(*slot.work);
    // Work and start are cleared before done is signalled: after that the dispatcher may hand over
    // the next record, which a late clear would lose.
    slot.work = nullptr;
    slot.start.Reset();
    slot.done.Signal();
  }
  return nullptr;
}
