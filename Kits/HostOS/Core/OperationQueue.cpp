/*
 * Runs queued functions one at a time, in the order added, on a single worker thread. The worker
 * sleeps on a condition variable shared with callers waiting for the queue to drain. Destroying
 * the queue runs what is still queued before joining the worker.
 */
#include "Kits/HostOS/Core/OperationQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace hostos {

struct OperationQueue::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> operations;
  // Covers the time when the last operation has left the deque but has not finished.
  bool running = false;
  bool stopping = false;
  std::thread worker;

  void work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || !operations.empty(); });
      if (operations.empty()) return;  // stopping and drained
      auto operation = std::move(operations.front());
      operations.pop_front();
      running = true;
      // Released while the operation runs, so it can add or cancel operations itself.
      lock.unlock();
      operation();
      lock.lock();
      running = false;
      changed.notify_all();
    }
  }
};

OperationQueue::OperationQueue() : state_(std::make_unique<State>()) {
  state_->worker = std::thread([state = state_.get()] { state->work(); });
}

OperationQueue::~OperationQueue() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
  state_->worker.join();
}

void OperationQueue::addOperation(std::function<void()> operation) {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->operations.push_back(std::move(operation));
  }
  state_->changed.notify_all();
}

void OperationQueue::cancelAllOperations() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->operations.clear();
  state_->changed.notify_all();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock<std::mutex> lock(state_->mutex);
  // Must not be called from an operation: running stays true until that operation returns, so the
  // wait would never end.
  state_->changed.wait(lock, [this] { return state_->operations.empty() && !state_->running; });
}

bool OperationQueue::isCurrent() const { return std::this_thread::get_id() == state_->worker.get_id(); }

}  // namespace hostos
