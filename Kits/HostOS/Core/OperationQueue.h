#pragma once
// A queue of operations run one at a time, in order, on its own worker thread.
// Any thread may add operations. Destroying the queue runs what is already
// queued, then joins the worker.
#include <functional>
#include <memory>

namespace hostos {

class OperationQueue {
 public:
  OperationQueue();
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  void addOperation(std::function<void()> operation);
  // Drops the operations that have not started; the running one finishes.
  void cancelAllOperations();
  // Blocks until the queue is empty and no operation runs. Not from an operation.
  void waitUntilAllOperationsAreFinished();
  // Whether the calling thread is this queue's worker.
  bool isCurrent() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace hostos
