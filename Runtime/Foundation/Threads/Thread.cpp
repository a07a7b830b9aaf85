/*
 * Starts, names, prioritises and joins a pthread. Run publishes the entry function and flags and
 * then creates the thread, whose wrapper sets up the memory manager, calls the entry and clears
 * m_Running. Stopping is cooperative: SignalQuit and WaitForExit only raise m_Quit, and the entry
 * function has to look at IsQuitSignaled and return. The flags are read and written atomically
 * because the owner and the thread share them.
 */
#include "Runtime/Foundation/Threads/Thread.h"

#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <sched.h>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Atomic.h"

ThreadId Thread::mainThreadId = 0;

namespace
{
// Linux keeps at most 15 bytes of a thread name (plus the NUL).
constexpr size_t kMaxThreadNameBytes = 15;

void NameCurrentThread(const char* name)
{
  typedef int (*SetNameFunction)(pthread_t, const char*);
  // Looked up once at run time, so a C library without this function leaves threads unnamed and
  // does not fail to link.
  static SetNameFunction setName = reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
  if (setName == nullptr)
    return;
  // strncpy writes no NUL when the name fills all 15 bytes; the zeroed sixteenth byte ends it. A
  // longer name would be refused by the system, not cut.
  char truncated[kMaxThreadNameBytes + 1] = {};
  std::strncpy(truncated, name, kMaxThreadNameBytes);
  setName(pthread_self(), truncated);
}
} // namespace

void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int32_t processorHint)
{
  __atomic_store_n(&m_Quit, false, __ATOMIC_RELEASE);
  m_Entry = entry;
  m_UserData = userData;
  // Set before creation, because a short entry function may finish and clear the flag before
  // pthread_create returns; setting it afterwards would mark an ended thread as running.
  __atomic_store_n(&m_Running, true, __ATOMIC_RELEASE);

  // Set before the thread exists: the thread itself may join (and read it) at once.
  m_HasHandle = true;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (stackSize != 0)
    pthread_attr_setstacksize(&attributes, stackSize);
  int error = pthread_create(&m_Handle, &attributes, &Thread::RunThreadWrapper, this);
  pthread_attr_destroy(&attributes);
  if (error != 0)
  {
    // Undoes the early settings, so a later WaitForExit does not join a thread that was never
    // created.
    __atomic_store_n(&m_Running, false, __ATOMIC_RELEASE);
    m_HasHandle = false;
    ErrorString(FormatString("Error creating thread '%s': %d", m_Name ? m_Name : "", error));
    return;
  }

  int policy;
  sched_param parameters;
  // The starting priority is saved before ApplyPriority uses it as the base for its targets. A
  // priority chosen before Run was only stored and takes effect here.
  if (pthread_getschedparam(m_Handle, &policy, &parameters) == 0)
    m_DefaultPriority = parameters.sched_priority;
  if (m_Priority != kNormalPriority)
    ApplyPriority();
  m_ProcessorHint = processorHint; // affinity is not applied on this platform
}

void* Thread::RunThreadWrapper(void* argument)
{
  Thread* thread = static_cast<Thread*>(argument);
  GetMemoryManager().ThreadInitialize(0);
  if (thread->m_Name != nullptr)
    NameCurrentThread(thread->m_Name);
  void* result = thread->m_Entry(thread->m_UserData);
  // The owner may destroy the Thread as soon as it sees this flag cleared.
  __atomic_store_n(&thread->m_Running, false, __ATOMIC_RELEASE);
  // From here on only the local result and the memory manager are used, since the Thread object
  // may be gone.
  MemoryBarrier();
  GetMemoryManager().ThreadCleanup();
  return result;
}

void Thread::WaitForExit(bool signalQuit)
{
  if (IsRunning() && signalQuit)
  {
    __atomic_store_n(&m_Quit, true, __ATOMIC_RELEASE);
    MemoryBarrier();
  }
  if (m_HasHandle)
  {
    if (pthread_equal(m_Handle, pthread_self()))
      ErrorString(FormatString("***Thread '%s' tried to join itself!***", m_Name ? m_Name : ""));
    int error = pthread_join(m_Handle, nullptr);
    if (error != 0)
      ErrorString(FormatString("Error joining threads: %d", error));
    // Lets WaitForExit be called again: a pthread must not be joined twice, and the cleared flag
    // skips the join.
    m_HasHandle = false;
    m_Handle = 0;
  }
  __atomic_store_n(&m_Running, false, __ATOMIC_RELEASE);
}

void Thread::SignalQuit()
{
  __atomic_store_n(&m_Quit, true, __ATOMIC_RELEASE);
  MemoryBarrier();
}

bool Thread::IsQuitSignaled() const
{
  return __atomic_load_n(&m_Quit, __ATOMIC_ACQUIRE);
}

bool Thread::IsRunning() const
{
  return __atomic_load_n(&m_Running, __ATOMIC_ACQUIRE);
}

int Thread::ComputePriorityTarget(ThreadPriority priority, int minimum, int maximum, int defaultPriority)
{
  switch (priority)
  {
  case kHighestPriority:
    return maximum;
  case kNormalPriority:
    return defaultPriority;
  case kBelowNormalPriority:
    // Halfway between minimum and default: with 1 and 51 this gives 1 + 50 / 2 = 26. Where
    // minimum, maximum and default are all 0, as in Linux's normal scheduling policy, every
    // priority maps to 0 and ApplyPriority changes nothing.
    return minimum + (defaultPriority - minimum) / 2;
  default:
    return minimum;
  }
}

void Thread::SetPriority(ThreadPriority priority)
{
  if (priority == m_Priority)
    return;
  m_Priority = priority;
  // For a thread that is not running the value is only kept, and Run applies it.
  if (IsRunning())
    ApplyPriority();
}

void Thread::ApplyPriority()
{
  if (!m_HasHandle)
    return;
  int policy;
  sched_param parameters;
  if (pthread_getschedparam(m_Handle, &policy, &parameters) != 0)
    return;
  int target = ComputePriorityTarget(m_Priority, sched_get_priority_min(policy), sched_get_priority_max(policy),
                                     m_DefaultPriority);
  if (target == parameters.sched_priority)
    return;
  parameters.sched_priority = target;
  pthread_setschedparam(m_Handle, policy, &parameters);
}

timespec Thread::SleepInterval(double seconds)
{
  // The interval is truncated to whole microseconds and split with integer
  // arithmetic, so the nanosecond field is always in [0, 1e9). A negative
  // value goes down to the next whole second with a positive remainder (the
  // interval is then rejected by the system).
  const int64_t kMicrosecondsPerSecond = 1000000;
  int64_t microseconds = static_cast<int64_t>(seconds * 1000000.0);
  int64_t wholeSeconds = microseconds / kMicrosecondsPerSecond;
  int64_t remainder = microseconds % kMicrosecondsPerSecond;
  // The remainder takes the sign of the dividend: -0.25 s gives 0 s and -250000, which becomes -1
  // s and 750000 microseconds.
  if (remainder < 0)
  {
    remainder += kMicrosecondsPerSecond;
    wholeSeconds -= 1;
  }
  timespec interval;
  interval.tv_sec = static_cast<time_t>(wholeSeconds);
  interval.tv_nsec = static_cast<long>(remainder * 1000);
  return interval;
}

void Thread::Sleep(double seconds)
{
  timespec interval = SleepInterval(seconds);
  nanosleep(&interval, nullptr);
}

ThreadId Thread::GetCurrentThreadID()
{
  return pthread_self();
}

void Thread::SetCurrentThreadAsMainThread()
{
  mainThreadId = pthread_self();
}

bool Thread::CurrentThreadIsMainThread()
{
  // Needs an earlier SetCurrentThreadAsMainThread call on the main thread; until then the
  // comparison is with the initial 0.
  return pthread_equal(pthread_self(), mainThreadId) != 0;
}
