/*
 * Keeps the count with compare-and-swap loops and calls the platform semaphore only to block or
 * wake a thread.
 */
#include "Runtime/Foundation/Threads/CappedSemaphore.h"

#include <climits>

#include "Runtime/Foundation/Threads/Atomic.h"

void CappedSemaphore::Signal()
{
  MemoryBarrier();
  int32_t count;
  do
  {
    count = AtomicLoad(&m_Count);
    if (count == m_Cap)
      return; // enough wake-ups stored already
  } while (!AtomicCompareExchange(&m_Count, count + 1, count));
  // Going from -1 to 0 wakes one waiter; going from 0 to 1 just stores a wake-up.
  if (count < 0)
    m_Semaphore.Signal(); // a thread waits
}

void CappedSemaphore::WaitForSignal()
{
  int32_t count;
  do
  {
    count = AtomicLoad(&m_Count);
    if (count == INT_MIN + 1)
      return; // the count cannot go lower
  } while (!AtomicCompareExchange(&m_Count, count - 1, count));
  // A count of 1 drops to 0 without blocking; 0 drops to -1 and waits.
  if (count <= 0)
    m_Semaphore.WaitForSignal();
  MemoryBarrier();
}
