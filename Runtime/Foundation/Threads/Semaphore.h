#pragma once
// The engine's counting semaphore: starts at 0; Signal stores one wake-up,
// WaitForSignal blocks (no time-out) until one is there.
//
// Threading: any thread. Owners that need it by pointer allocate it with new.
#include "Runtime/Platform/PlatformSemaphore.h"

class Semaphore
{
public:
  Semaphore() = default;
  ~Semaphore() = default;
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  void Signal() { m_Semaphore.Signal(); }
  void WaitForSignal() { m_Semaphore.WaitForSignal(); }
  // Drops stored wake-ups.
  void Reset() { m_Semaphore.Reset(); }

private:
  PlatformSemaphore m_Semaphore;
};
