#pragma once
// A recursive mutex: the thread that holds it may lock it again and must
// unlock it as many times. Mutex::AutoLock holds one for a scope.
//
// Threading: any thread. Not copyable. Needs no heap, so it may live inside
// the memory manager itself.
#include <pthread.h>

class Mutex
{
public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock();
  void Unlock();
  // True when the lock was taken without waiting.
  bool TryLock();

  class AutoLock
  {
  public:
    explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~AutoLock() { m_Mutex.Unlock(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

  private:
    Mutex& m_Mutex;
  };

private:
  pthread_mutex_t m_Mutex;
};
