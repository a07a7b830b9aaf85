#pragma once
// The labelled memory manager: the one door every allocation of the process
// goes through (global new/delete included, under kMemNewDelete). Each label
// maps to one allocator; the temporary labels (kMemTempAlloc, kMemTempJobAlloc,
// kMemTempOverflow) are kept apart and never report out-of-memory themselves.
//
// The manager is built on first use inside a fixed static region, so static
// initialisers may allocate before main(); until InitializeMemory() (and
// again after CleanupMemory()) a fallback heap serves every label.
//
// Threading: any thread may allocate and free; the label table is written
// only on the main thread during construction, set-up and shut-down.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"

class BaseAllocator;
struct LowLevelAllocator;
template <class LLAlloc>
class DynamicHeapAllocator;
template <class ThreadAllocator>
class TLSAllocator;
template <class LLAlloc>
class KyvexDefaultAllocator;

// Options of AllocateMemory/ReallocateMemory.
enum AllocateOptions : int
{
  kAllocateOptionNone = 0,
  kAllocateOptionReturnNullIfOutOfMemory = 1, // no report: just answer null
};

class MemoryManager
{
public:
  static constexpr int kMaxAllocators = 16;
  static constexpr int kMaxCustomLabels = 512;
  static constexpr size_t kMainThreadStackSize = 0x100000; // 1 MB
  static constexpr size_t kWorkerThreadStackSize = 0x10000; // 64 KB

  MemoryManager();

  void* Allocate(size_t size, size_t alignment, MemLabelIdentifier label, int options, const char* file, int line);
  void Deallocate(void* pointer, MemLabelIdentifier label);
  void* Reallocate(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                   const char* file, int line);

  // Gives the calling thread its temporary stack allocator (stackSize 0: the
  // default, 1 MB on the main thread, 64 KB elsewhere). On the main thread
  // before set-up this performs the set-up.
  void ThreadInitialize(size_t stackSize);
  // Releases the calling thread's stack allocator; on the main thread this is
  // the shut-down of the manager.
  void ThreadCleanup();
  // Once per frame (cleanup false) and once at clean-up (cleanup true).
  void FrameMaintenance(bool cleanup);
  // The stack allocator's frame hook only (threads that run their own loop).
  void ThreadFrameMaintenance();
  // Resizes the calling thread's temporary stack; only before it is used.
  void SetTempAllocatorSize(size_t size);

  BaseAllocator* GetAllocator(MemLabelIdentifier label);
  BaseAllocator* GetAllocatorContainingPtr(const void* pointer);
  void DeallocateFromOwner(void* pointer);

  bool IsTempLabel(MemLabelIdentifier label) const
  {
    return IsBuiltinMemoryLabel(label) && (m_Labels[label].flags & kTempLabelFlag) != 0;
  }
  bool IsActive() const { return m_Active; }
  bool IsSetUp() const { return m_SetUpDone; }
  int GetAllocatorCount() const { return m_NumAllocators; }
  BaseAllocator* GetRegisteredAllocator(int index) const { return m_Allocators[index]; }
  BaseAllocator* GetFallbackAllocator() const;
  // Temporary-label allocations served by the fallback heap while inactive.
  int32_t GetFallbackTempAllocationCount() const { return m_FallbackTempAllocations; }

  // Called before and after the unused-asset collection; nothing to do here.
  void BeforeUnusedAssetCollection() {}
  void AfterUnusedAssetCollection() {}

  // Prints and logs the out-of-memory report with the memory overview.
  void ReportOutOfMemory(size_t size, size_t alignment, MemLabelIdentifier label, int line, const char* file);
  // Writes the "Memory overview" block of that report; answers its length.
  size_t FormatMemoryOverview(char* buffer, size_t capacity);
  // The calling thread's temporary stack, or null.
  StackAllocator* GetCurrentThreadStackAllocator() const;

private:
  typedef KyvexDefaultAllocator<LowLevelAllocator> DefaultAllocator;
  struct LabelEntry
  {
    BaseAllocator* allocator;
    uint32_t flags; // kTempLabelFlag marks a temporary label
    // The same allocator while it is a caching default heap and the manager
    // is active: the common requests skip the general path (and its
    // virtual calls). Null otherwise.
    DefaultAllocator* cachingHeap;
  };
  static constexpr uint32_t kTempLabelFlag = 2;

  // The allocator of a built-in, non-temporary label while the manager is
  // active; null otherwise (the caller takes the general path).
  BaseAllocator* ActiveHeapOf(MemLabelIdentifier label) const
  {
    if (!IsBuiltinMemoryLabel(label) || !m_Active || m_Labels[label].flags != 0)
      return nullptr;
    return m_Labels[label].allocator;
  }
  // Everything but the small cached blocks; kept apart from Allocate and
  // Deallocate so that their common path stays short.
  __attribute__((noinline)) void* AllocateGeneral(size_t size, size_t alignment, MemLabelIdentifier label,
                                                  int options, const char* file, int line);
  __attribute__((noinline)) void DeallocateGeneral(void* pointer, MemLabelIdentifier label);
  void InitializeDefaultAllocators();
  void RegisterAllocator(BaseAllocator* allocator, bool outlivesShutdown);
  void PointAllLabelsAt(BaseAllocator* allocator);
  void PointLabelAt(MemLabelIdentifier label, DefaultAllocator* heap);
  void* ReallocateAcrossAllocators(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label,
                                   int options, const char* file, int line);
  BaseAllocator* FindCustomOwner(const void* pointer);

  int32_t m_NumAllocators = 0;
  bool m_SetUpDone = false;
  bool m_Active = false;
  TLSAllocator<StackAllocator>* m_ThreadTempAllocator = nullptr;
  DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator = nullptr;
  int32_t m_FallbackTempAllocations = 0;
  BaseAllocator* m_Allocators[kMaxAllocators] = {};
  bool m_OutlivesShutdown[kMaxAllocators] = {};
  // Heap allocators taken off duty by the shut-down. Their blocks live on in
  // the system heap, so late frees (static destructors) still find an owner.
  BaseAllocator* m_RetiredAllocators[kMaxAllocators] = {};
  int32_t m_NumRetired = 0;
  Mutex m_CustomLabelMutex;
  // A free slot holds the index of the next free slot; a used one an allocator.
  uintptr_t m_CustomLabels[kMaxCustomLabels] = {};
  uint32_t m_CustomLabelFreeHead = 0;
  LabelEntry m_Labels[kMemLabelCount] = {};
};

// The process's manager, created on first use.
MemoryManager& CreateMemoryManager();
extern MemoryManager* gMemoryManager;
inline MemoryManager& GetMemoryManager()
{
  if (__builtin_expect(gMemoryManager == nullptr, 0))
    return CreateMemoryManager();
  return *gMemoryManager;
}

// Alignment as the allocators see it: a multiple of 16.
inline size_t RoundAllocationAlignment(size_t alignment)
{
  return ((alignment - 1) | 15) + 1;
}

// Entry points. Alignment is rounded up to a multiple of 16; size 0 is 1.
inline void* AllocateMemory(size_t size, size_t alignment, MemLabelIdentifier label, int options, const char* file,
                            int line)
{
  // Temporary memory of a thread with a stack is a pointer bump in place.
  if (label == kMemTempAlloc)
    if (StackAllocator* stack = ThreadStackAllocatorSlot())
      if (void* pointer = stack->AllocateInBlock(size != 0 ? size : 1, RoundAllocationAlignment(alignment)))
        return pointer;
  return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}
inline void* AllocateMemoryAligned(size_t size, MemLabelIdentifier label, size_t alignment, const char* file,
                                   int line)
{
  return GetMemoryManager().Allocate(size, alignment, label, 0, file, line);
}
inline void FreeMemory(void* pointer, MemLabelIdentifier label)
{
  if (label == kMemTempAlloc)
    if (StackAllocator* stack = ThreadStackAllocatorSlot(); stack != nullptr && stack->DeallocateInBlock(pointer))
      return;
  GetMemoryManager().Deallocate(pointer, label);
}
inline void FreeMemoryNoexcept(void* pointer, MemLabelIdentifier label) noexcept
{
  FreeMemory(pointer, label);
}
inline void* ReallocateMemory(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label, int options,
                              const char* file, int line)
{
  return GetMemoryManager().Reallocate(pointer, size, alignment, label, options, file, line);
}

// Main-thread set-up and shut-down, called by the runtime start-up/clean-up.
void InitializeMemory();
void CleanupMemory();

// Convenience macros that record the calling source position.
#define KYVEX_MALLOC(label, size) AllocateMemory((size), 16, (label), 0, __FILE__, __LINE__)
#define KYVEX_MALLOC_ALIGNED(label, size, align) AllocateMemory((size), (align), (label), 0, __FILE__, __LINE__)
#define KYVEX_MALLOC_NULL(label, size) \
  AllocateMemory((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define KYVEX_REALLOC(label, pointer, size) ReallocateMemory((pointer), (size), 16, (label), 0, __FILE__, __LINE__)
#define KYVEX_FREE(label, pointer) FreeMemory((pointer), (label))

// Labelled object construction: KYVEX_NEW(Foo, kMemManager)(args...) places
// a Foo in memory of that label (aligned for Foo); KYVEX_DELETE(p, label)
// destroys it and frees the memory under the same label.
struct KyvexLabelledNewTag
{
};
void* operator new(size_t size, KyvexLabelledNewTag, MemLabelIdentifier label, size_t alignment, const char* file,
                   int line);
void operator delete(void* pointer, KyvexLabelledNewTag, MemLabelIdentifier label, size_t alignment,
                     const char* file, int line) noexcept;

#define KYVEX_NEW(Type, label) new (KyvexLabelledNewTag(), (label), alignof(Type), __FILE__, __LINE__) Type
#define KYVEX_DELETE(pointer, label) DeleteWithLabel((pointer), (label))

template <class T>
void DeleteWithLabel(T* pointer, MemLabelIdentifier label) noexcept
{
  if (pointer == nullptr)
    return;
  // The most-derived object's address is where the memory starts.
  void* start;
  if constexpr (std::is_polymorphic_v<T>)
    start = const_cast<void*>(dynamic_cast<const volatile void*>(pointer));
  else
    start = const_cast<void*>(static_cast<const volatile void*>(pointer));
  pointer->~T();
  FreeMemoryNoexcept(start, label);
}
