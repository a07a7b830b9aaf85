#pragma once
// Thread: the frame every engine-started thread runs in. The wrapper gives
// the thread its temporary allocator, its name (visible in /proc, truncated
// to the 15 bytes Linux allows) and a quit flag its own loop polls; joins
// report misuse through the log.
//
// Threading: start, priority, name and join are done by the owning thread;
// the running flag is cleared by the thread itself.
// Ownership: the name text is not copied and must outlive the thread.
#include <cstdint>
#include <pthread.h>
#include <time.h>

typedef pthread_t ThreadId;

enum ThreadPriority : int32_t
{
  kLowPriority = 0,
  kBelowNormalPriority = 1,
  kNormalPriority = 2,
  kHighestPriority = 4,
};

class Thread
{
public:
  typedef void* (*EntryFunction)(void* userData);

  Thread() = default;
  ~Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread. stackSize 0 takes the platform default; the processor
  // hint is kept but has no effect on this platform.
  void Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int32_t processorHint = -1);
  // Joins; with signalQuit set, raises the quit flag first.
  void WaitForExit(bool signalQuit = true);
  void SignalQuit();
  bool IsQuitSignaled() const;
  bool IsRunning() const;

  void SetName(const char* name) { m_Name = name; }
  const char* GetName() const { return m_Name; }
  void SetPriority(ThreadPriority priority);
  ThreadPriority GetPriority() const { return m_Priority; }

  static void Sleep(double seconds);
  // The interval Sleep asks the system for (exposed for tests).
  static timespec SleepInterval(double seconds);
  static ThreadId GetCurrentThreadID();
  static void SetCurrentThreadAsMainThread();
  static bool CurrentThreadIsMainThread();
  static ThreadId mainThreadId;

  // The scheduling target for a priority given the policy's range and the
  // priority read at creation (exposed for tests: under the default Linux
  // policy the range is 0..0).
  static int ComputePriorityTarget(ThreadPriority priority, int minimum, int maximum, int defaultPriority);

private:
  static void* RunThreadWrapper(void* thread);
  void ApplyPriority();

  pthread_t m_Handle = 0;
  bool m_HasHandle = false;
  int32_t m_DefaultPriority = 0; // read from the new thread right after creation
  int32_t m_ProcessorHint = -1;
  void* m_UserData = nullptr;
  EntryFunction m_Entry = nullptr;
  volatile bool m_Running = false;
  volatile bool m_Quit = false;
  ThreadPriority m_Priority = kNormalPriority;
  const char* m_Name = nullptr; // null: unnamed
};
