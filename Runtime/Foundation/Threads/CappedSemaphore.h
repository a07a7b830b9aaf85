#pragma once
// A counting semaphore whose stored wake-ups never exceed a cap. A negative
// count is the number of waiting threads; the platform semaphore is touched
// only when a thread really waits or has to be woken.
//
// Threading: lock-free; any thread may signal or wait.
#include <cstdint>

#include "Runtime/Foundation/Threads/Semaphore.h"

class CappedSemaphore
{
public:
  explicit CappedSemaphore(int64_t cap) : m_Cap(cap) {}

  void Signal();
  void WaitForSignal();
  int32_t GetCount() const { return __atomic_load_n(&m_Count, __ATOMIC_SEQ_CST); }

private:
  volatile int32_t m_Count = 0;
  int64_t m_Cap; // the largest count that signals may build up
  Semaphore m_Semaphore;
};
