#include "Runtime/Platform/PlatformSemaphore.h"

#include <cerrno>

void PlatformSemaphore::Create()
{
  if (!m_Created)
    m_Created = sem_init(&m_Semaphore, 0, 0) == 0;
}

void PlatformSemaphore::Destroy()
{
  if (m_Created)
    sem_destroy(&m_Semaphore);
  m_Created = false;
}

void PlatformSemaphore::Signal()
{
  sem_post(&m_Semaphore);
}

void PlatformSemaphore::WaitForSignal()
{
  // A signal delivered to the waiting thread interrupts the wait; keep waiting.
  while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
  {
  }
}

void PlatformSemaphore::Reset()
{
  Destroy();
  Create();
}
