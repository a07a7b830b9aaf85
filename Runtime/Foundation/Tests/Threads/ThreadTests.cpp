/*
 * Tests the thread wrapper and the locking primitives with real threads, plus the pure
 * calculations behind priorities and sleep intervals. Thread bodies are plain functions taking one
 * data pointer, so results are written to locals of the test and read after the thread has
 * finished. Where timing matters, the tests spin on a visible state, such as a round counter or a
 * semaphore count, before taking the next step.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Foundation/Threads/CappedSemaphore.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// Asks the kernel, through procfs, for the name of the calling thread, so it must run on the
// thread being examined.
std::string CurrentThreadComm()
{
  std::ifstream comm("/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

void* RecordComm(void* out)
{
  *static_cast<std::string*>(out) = CurrentThreadComm();
  return nullptr;
}
} // namespace

TEST(Thread, NamesAreTruncatedToFifteenBytes)
{
  struct Case
  {
    const char* name;
    const char* comm;
  };
  // Linux keeps 16 bytes for a thread name, terminator included, so longer names are cut after 15.
  for (Case c : {Case{"KyvexWorker", "KyvexWorker"}, Case{"KyvexGfxDeviceWorker", "KyvexGfxDeviceW"},
                 Case{"CloudJobScheduler::FileSystemJobQueue", "CloudJobSchedul"}})
  {
    std::string comm;
    Thread thread;
    thread.SetName(c.name);
    thread.Run(&RecordComm, &comm);
    thread.WaitForExit(false);
    EXPECT_EQ(comm, c.comm);
  }
}

TEST(Thread, UnnamedThreadKeepsThePlatformName)
{
  std::string comm;
  Thread thread;
  thread.Run(&RecordComm, &comm, 256 * 1024);
  thread.WaitForExit(false);
  // On Linux a new thread inherits the name of its creator, so both names must match.
  EXPECT_EQ(comm, CurrentThreadComm());
}

TEST(Thread, QuitFlagEndsTheThreadLoop)
{
  std::atomic<int> rounds{0};
  Thread thread;
  // The thread body gets a single pointer, so the pair carries both the thread, for its quit flag,
  // and the counter.
  std::pair<Thread*, std::atomic<int>*> context(&thread, &rounds);
  thread.Run(
      [](void* data) -> void* {
        auto* self = static_cast<std::pair<Thread*, std::atomic<int>*>*>(data);
        while (!self->first->IsQuitSignaled())
        {
          ++*self->second;
          Thread::Sleep(0.0005);
        }
        return nullptr;
      },
      &context);
  EXPECT_TRUE(thread.IsRunning());
  // Waits for one full pass to begin; otherwise the quit request could arrive before the loop is
  // entered and the body would never run.
  while (rounds.load() == 0)
    std::this_thread::yield();
  // Passing true raises the quit flag before joining; with false this loop would not end.
  thread.WaitForExit(true);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_TRUE(thread.IsQuitSignaled());
}

// The thread receives its own object and joins it. The pthread library reports EDEADLK for a
// self-join, and both messages must reach the console.
TEST(Thread, JoiningItselfIsReported)
{
  ConsoleCapture capture;
  Thread thread;
  thread.SetName("Selfish");
  thread.Run(
      [](void* self) -> void* {
        static_cast<Thread*>(self)->WaitForExit(false);
        return nullptr;
      },
      &thread);
  // The thread cleared its own handle; join it through pthread here.
  while (thread.IsRunning())
    std::this_thread::yield();
  const std::string text = capture.Text();
  EXPECT_NE(text.find("***Thread 'Selfish' tried to join itself!***"), std::string::npos) << text;
  EXPECT_NE(text.find("Error joining threads: " + std::to_string(EDEADLK)), std::string::npos) << text;
}

TEST(Thread, PriorityTargets)
{
  struct Case
  {
    ThreadPriority priority;
    int target;
  };
  // Policy range 1..99, priority read at creation 50.
  for (Case c : {Case{kLowPriority, 1}, Case{kBelowNormalPriority, 25}, Case{kNormalPriority, 50},
                 Case{static_cast<ThreadPriority>(3), 1}, Case{kHighestPriority, 99}})
    EXPECT_EQ(Thread::ComputePriorityTarget(c.priority, 1, 99, 50), c.target) << c.priority;
  EXPECT_EQ(Thread::ComputePriorityTarget(kBelowNormalPriority, -10, 10, -3), -7) << "truncates toward zero";
}

// The nanosecond part must not be negative, so -0.5 seconds splits into -1 second plus 500000000
// nanoseconds.
TEST(Thread, SleepIntervals)
{
  struct Case
  {
    double seconds;
    time_t wholeSeconds;
    long nanoseconds;
  };
  for (Case c : {Case{1.25, 1, 250000000}, Case{-0.5, -1, 500000000}, Case{0.0, 0, 0}, Case{2.0, 2, 0}})
  {
    timespec interval = Thread::SleepInterval(c.seconds);
    EXPECT_EQ(interval.tv_sec, c.wholeSeconds) << c.seconds;
    EXPECT_EQ(interval.tv_nsec, c.nanoseconds) << c.seconds;
  }
  Thread::Sleep(-0.5); // rejected by the system: returns at once

  // Just below a whole second the split stays in range (a float of the whole
  // seconds would round up and leave a negative nanosecond field).
  for (double seconds : {63.9999985, 1000.99998, 0.9999999})
  {
    timespec interval = Thread::SleepInterval(seconds);
    EXPECT_EQ(interval.tv_sec, static_cast<time_t>(seconds)) << seconds;
    EXPECT_GE(interval.tv_nsec, 0) << seconds;
    EXPECT_LT(interval.tv_nsec, 1000000000) << seconds;
    // Cutting to whole microseconds can lose almost one of them, hence the tolerance of 1e-6.
    EXPECT_NEAR(interval.tv_sec + interval.tv_nsec * 1e-9, seconds, 1e-6) << seconds;
    EXPECT_EQ(interval.tv_nsec % 1000, 0) << "whole microseconds";
  }
}

TEST(Thread, MainThreadIdentity)
{
  EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
  // Starts as true so that false proves the worker stored its answer.
  bool onWorker = true;
  std::thread worker([&] { onWorker = Thread::CurrentThreadIsMainThread(); });
  worker.join();
  EXPECT_FALSE(onWorker);
}

TEST(Mutex, IsRecursive)
{
  Mutex mutex;
  mutex.Lock();
  EXPECT_TRUE(mutex.TryLock());
  bool takenElsewhere = true;
  // The attempt needs another thread, because the owner would simply succeed again.
  std::thread other([&] { takenElsewhere = mutex.TryLock(); });
  other.join();
  EXPECT_FALSE(takenElsewhere);
  // Two locks need two unlocks; after just one the mutex would still be held and the later thread
  // would fail.
  mutex.Unlock();
  mutex.Unlock();
  std::thread later([&] {
    takenElsewhere = mutex.TryLock();
    if (takenElsewhere)
      mutex.Unlock();
  });
  later.join();
  EXPECT_TRUE(takenElsewhere);
}

TEST(Semaphore, SignalBeforeWaitReturnsAtOnce)
{
  Semaphore semaphore;
  semaphore.Signal();
  semaphore.WaitForSignal();
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    semaphore.WaitForSignal();
    woke = true;
  });
  // The signal may come before or after the waiter blocks; either way it must let the thread
  // finish.
  semaphore.Signal();
  waiter.join();
  EXPECT_TRUE(woke.load());
}

TEST(CappedSemaphore, StoredWakeUpsStopAtTheCap)
{
  CappedSemaphore none(0);
  none.Signal();
  EXPECT_EQ(none.GetCount(), 0) << "cap 0 stores no wake-up";

  CappedSemaphore capped(2);
  for (int i = 0; i < 5; ++i)
    capped.Signal();
  // Five signals leave only two stored, so the two waits below return without blocking and bring
  // the count to zero.
  EXPECT_EQ(capped.GetCount(), 2);
  capped.WaitForSignal();
  capped.WaitForSignal();
  EXPECT_EQ(capped.GetCount(), 0);
}

TEST(CappedSemaphore, WakesAWaitingThread)
{
  CappedSemaphore semaphore(1);
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    semaphore.WaitForSignal();
    woke = true;
  });
  // A count of -1 means one thread is waiting. Spinning until then makes sure the signal meets a
  // waiter instead of being stored.
  while (semaphore.GetCount() != -1)
    std::this_thread::yield();
  semaphore.Signal();
  waiter.join();
  EXPECT_TRUE(woke.load());
  // The signal brought the count from -1 to 0 and was used by the waiter, so nothing is left for a
  // later wait.
  EXPECT_EQ(semaphore.GetCount(), 0);
}
