#pragma once
// The queue of tasks that other threads hand to the main thread. The main
// loop drains it once per frame with RunMainThreadTasks: the whole queue is
// taken over under the lock, so a task may queue further tasks (they run at
// the next drain) and producers never wait for a running task.
//
// Threading: QueueMainThreadTask from any thread; RunMainThreadTasks on the
// main thread only. The queue owns a task until it has run; running releases it.

#include <functional>

using MainThreadTask = std::function<void()>;

void QueueMainThreadTask(MainThreadTask task);
// Runs every task queued so far, in queue order, releasing each after it ran.
void RunMainThreadTasks();
