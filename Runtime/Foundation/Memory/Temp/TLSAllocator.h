#pragma once
// The single front of the per-thread temporary stacks ("ALLOC_TEMP_THREAD"):
// every operation goes to the calling thread's own stack allocator. A thread
// without one (never initialised) gets null from Allocate; the memory
// manager then serves the request from kMemDefault.
//
// A block of another thread's stack is owned here too (Contains, GetPtrSize),
// so that it never reaches the system heap; freeing it on the wrong thread
// is refused with a logged error and the block stays with its own thread.
//
// Threading: the per-thread slot makes every forward lock-free; the list of
// registered stacks (for statistics) changes under a process-wide mutex.
// Only one instance may exist.
#include "Runtime/Foundation/Memory/BaseAllocator.h"

template <class ThreadAllocator>
class TLSAllocator : public BaseAllocator
{
public:
  static constexpr int kMaxThreads = 128;

  explicit TLSAllocator(const char* name);
  ~TLSAllocator() override;

  void* Allocate(size_t size, size_t alignment) override;
  void* Reallocate(void* pointer, size_t size, size_t alignment) override;
  void Deallocate(void* pointer) override;
  bool TryDeallocate(void* pointer) override;
  bool Contains(const void* pointer) override;
  size_t GetPtrSize(const void* pointer) override;
  bool IsActive() override { return GetCurrentThreadAllocator() != nullptr; }

  size_t GetAllocatedMemorySize() override;
  size_t GetReservedMemorySize() override;
  size_t GetBookKeepingMemorySize() override;

  // Takes ownership of the calling thread's stack (allocated under kMemManager).
  void ThreadInitialize(StackAllocator* stack) override;
  // Destroys the calling thread's stack.
  void ThreadCleanup() override;
  void FrameMaintenance(bool cleanup) override;

  ThreadAllocator* GetCurrentThreadAllocator() const;

private:
  // The stack of another registered thread whose block holds `pointer`, or null.
  ThreadAllocator* FindOtherThreadsStack(const void* pointer);
  template <class Read>
  size_t SumOverThreads(Read read);

  ThreadAllocator* m_ThreadAllocators[kMaxThreads] = {};
};
