#pragma once
// The host's counting semaphore: starts at 0, Signal adds one wake-up,
// WaitForSignal waits (no time-out) until one is available. A POSIX
// semaphore stands in for the phone's dispatch semaphore.
//
// Threading: any thread may signal or wait. Not copyable.
#include <semaphore.h>

class PlatformSemaphore
{
public:
  PlatformSemaphore() { Create(); }
  ~PlatformSemaphore() { Destroy(); }
  PlatformSemaphore(const PlatformSemaphore&) = delete;
  PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

  void Create();
  void Destroy();
  void Signal();
  void WaitForSignal();
  // Drops every stored wake-up: releases the semaphore and makes a new one at 0.
  void Reset();

private:
  sem_t m_Semaphore;
  bool m_Created = false;
};
