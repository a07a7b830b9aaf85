#include "Runtime/Foundation/Threads/MainThreadTasks.h"

#include <atomic>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Threads/Mutex.h"

namespace
{
Mutex gQueueLock;
// Made on first use and never freed, so that no static destructor runs after
// the memory manager has shut down.
std::vector<MainThreadTask>* gQueue = nullptr;
// True while the queue holds tasks (written under the lock): the drain of an
// empty queue, once a frame, takes no lock.
std::atomic<bool> gHasTasks{false};
} // namespace

void QueueMainThreadTask(MainThreadTask task)
{
  Mutex::AutoLock lock(gQueueLock);
  if (gQueue == nullptr)
    gQueue = new std::vector<MainThreadTask>();
  gQueue->push_back(std::move(task));
  gHasTasks.store(true, std::memory_order_release);
}

void RunMainThreadTasks()
{
  if (!gHasTasks.load(std::memory_order_acquire))
    return;
  std::vector<MainThreadTask> taken;
  {
    Mutex::AutoLock lock(gQueueLock);
    taken.swap(*gQueue);
    gHasTasks.store(false, std::memory_order_relaxed);
  }
  for (MainThreadTask& task : taken)
  {
    task();
    task = nullptr;
  }
}
