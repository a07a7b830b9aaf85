#include "Runtime/Foundation/Threads/MainThreadTasks.h"

#include <utility>
#include <vector>

#include "Runtime/Foundation/Threads/Mutex.h"

namespace
{
Mutex gQueueLock;
// Made on first use and never freed, so that no static destructor runs after
// the memory manager has shut down.
std::vector<MainThreadTask>* gQueue = nullptr;
} // namespace

void QueueMainThreadTask(MainThreadTask task)
{
  Mutex::AutoLock lock(gQueueLock);
  if (gQueue == nullptr)
    gQueue = new std::vector<MainThreadTask>();
  gQueue->push_back(std::move(task));
}

void RunMainThreadTasks()
{
  std::vector<MainThreadTask> taken;
  {
    Mutex::AutoLock lock(gQueueLock);
    if (gQueue == nullptr)
      return;
    taken.swap(*gQueue);
  }
  for (MainThreadTask& task : taken)
  {
    task();
    task = nullptr;
  }
}
