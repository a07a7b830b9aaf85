#pragma once
// Records the render-engine calls the procedural-texture system makes (from
// the worker or the test thread) through link-time wrappers.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

struct KitCallRecorder
{
  struct SetInput
  {
    unsigned int flags, index, type;
  };
  std::mutex mutex;
  std::vector<SetInput> setInputs;
  std::vector<uint64_t> budgets;
  std::vector<std::vector<unsigned int>> queued; // value-pass queues (flags 2)
  int computes = 0;
  // While set, a compute waits before it starts, so that a test can let the
  // frame that hands work over end before the worker asks anything of it.
  std::atomic<bool> holdComputes{false};

  void Clear()
  {
    std::lock_guard lock(mutex);
    setInputs.clear();
    budgets.clear();
    queued.clear();
    computes = 0;
  }
  template<class T>
  T Read(T KitCallRecorder::*field)
  {
    std::lock_guard lock(mutex);
    return this->*field;
  }
};

KitCallRecorder& GetKitCalls();
