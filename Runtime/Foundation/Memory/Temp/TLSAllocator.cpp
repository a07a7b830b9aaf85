#include "Runtime/Foundation/Memory/Temp/TLSAllocator.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

namespace
{
int gInstanceCount = 0;

Mutex& GetThreadListMutex()
{
  static Mutex mutex;
  return mutex;
}
} // namespace

template <class ThreadAllocator>
TLSAllocator<ThreadAllocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
  if (gInstanceCount++ > 0)
    LogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, __FILE__,
               __LINE__, kLogModeError, 0);
}

template <class ThreadAllocator>
TLSAllocator<ThreadAllocator>::~TLSAllocator()
{
  --gInstanceCount;
}

template <class ThreadAllocator>
ThreadAllocator* TLSAllocator<ThreadAllocator>::GetCurrentThreadAllocator() const
{
  return ThreadStackAllocatorSlot();
}

template <class ThreadAllocator>
void* TLSAllocator<ThreadAllocator>::Allocate(size_t size, size_t alignment)
{
  ThreadAllocator* stack = GetCurrentThreadAllocator();
  return stack != nullptr ? stack->Allocate(size, alignment) : nullptr;
}

template <class ThreadAllocator>
void* TLSAllocator<ThreadAllocator>::Reallocate(void* pointer, size_t size, size_t alignment)
{
  ThreadAllocator* stack = GetCurrentThreadAllocator();
  return stack != nullptr ? stack->Reallocate(pointer, size, alignment) : nullptr;
}

template <class ThreadAllocator>
void TLSAllocator<ThreadAllocator>::Deallocate(void* pointer)
{
  // Reached through the owner lookup (Contains), which also answers for
  // other threads' stacks; only its own thread may change a stack.
  if (!TryDeallocate(pointer) && FindOtherThreadsStack(pointer) != nullptr)
    LogMessage("A temporary block was freed on another thread than the one that allocated it; it stays allocated", 0,
               __FILE__, __LINE__, kLogModeError, 0);
}

template <class ThreadAllocator>
bool TLSAllocator<ThreadAllocator>::TryDeallocate(void* pointer)
{
  // The memory manager tries this first for every free under the temporary
  // label, blocks served by the default label included: no other thread's
  // stack is looked at here. A block of one is refused by Deallocate once
  // the owner lookup names this allocator.
  ThreadAllocator* stack = GetCurrentThreadAllocator();
  return stack != nullptr && stack->TryDeallocate(pointer);
}

template <class ThreadAllocator>
bool TLSAllocator<ThreadAllocator>::Contains(const void* pointer)
{
  ThreadAllocator* stack = GetCurrentThreadAllocator();
  return (stack != nullptr && stack->Contains(pointer)) || FindOtherThreadsStack(pointer) != nullptr;
}

template <class ThreadAllocator>
size_t TLSAllocator<ThreadAllocator>::GetPtrSize(const void* pointer)
{
  ThreadAllocator* stack = GetCurrentThreadAllocator();
  if (stack != nullptr && stack->Contains(pointer))
    return stack->GetPtrSize(pointer);
  // The other thread's record is read, not changed.
  ThreadAllocator* other = FindOtherThreadsStack(pointer);
  return other != nullptr ? other->GetPtrSize(pointer) : 0;
}

template <class ThreadAllocator>
ThreadAllocator* TLSAllocator<ThreadAllocator>::FindOtherThreadsStack(const void* pointer)
{
  ThreadAllocator* current = GetCurrentThreadAllocator();
  Mutex::AutoLock lock(GetThreadListMutex());
  for (ThreadAllocator* stack : m_ThreadAllocators)
    if (stack != nullptr && stack != current && stack->BlockContains(pointer))
      return stack;
  return nullptr;
}

template <class ThreadAllocator>
template <class Read>
size_t TLSAllocator<ThreadAllocator>::SumOverThreads(Read read)
{
  Mutex::AutoLock lock(GetThreadListMutex());
  size_t total = 0;
  for (ThreadAllocator* stack : m_ThreadAllocators)
    if (stack != nullptr)
      total += read(stack);
  return total;
}

template <class ThreadAllocator>
size_t TLSAllocator<ThreadAllocator>::GetAllocatedMemorySize()
{
  return SumOverThreads([](ThreadAllocator* stack) { return stack->GetAllocatedMemorySize(); });
}

template <class ThreadAllocator>
size_t TLSAllocator<ThreadAllocator>::GetReservedMemorySize()
{
  return SumOverThreads([](ThreadAllocator* stack) { return stack->GetReservedMemorySize(); });
}

template <class ThreadAllocator>
size_t TLSAllocator<ThreadAllocator>::GetBookKeepingMemorySize()
{
  return SumOverThreads([](ThreadAllocator* stack) { return stack->GetBookKeepingMemorySize(); });
}

template <class ThreadAllocator>
void TLSAllocator<ThreadAllocator>::ThreadInitialize(StackAllocator* stack)
{
  ThreadStackAllocatorSlot() = stack;
  Mutex::AutoLock lock(GetThreadListMutex());
  for (ThreadAllocator*& slot : m_ThreadAllocators)
  {
    if (slot == nullptr)
    {
      slot = stack;
      return;
    }
  }
  // Threads beyond the list work all the same; they are just not counted.
}

template <class ThreadAllocator>
void TLSAllocator<ThreadAllocator>::ThreadCleanup()
{
  ThreadAllocator* stack = ThreadStackAllocatorSlot();
  if (stack == nullptr)
    return;
  ThreadStackAllocatorSlot() = nullptr;
  {
    Mutex::AutoLock lock(GetThreadListMutex());
    for (ThreadAllocator*& slot : m_ThreadAllocators)
      if (slot == stack)
        slot = nullptr;
  }
  KYVEX_DELETE(stack, kMemManager);
}

template <class ThreadAllocator>
void TLSAllocator<ThreadAllocator>::FrameMaintenance(bool cleanup)
{
  if (ThreadAllocator* stack = GetCurrentThreadAllocator())
    stack->FrameMaintenance(cleanup);
}

template class TLSAllocator<StackAllocator>;
