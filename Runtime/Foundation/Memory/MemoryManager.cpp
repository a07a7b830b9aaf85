/*
 * Routes each request by its label to an allocator, and each free back to the allocator that holds
 * the block. Until the main thread's ThreadInitialize has built the allocators, and again after
 * its ThreadCleanup, one fallback heap serves all labels. In between m_Active is set: small blocks
 * come from a heap's cache, temporary ones from the thread's stack or the job allocator. A free or
 * resize that misses the label's own allocator searches the others by address.
 */
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/Heap/DynamicHeapAllocator.h"
#include "Runtime/Foundation/Memory/Heap/IphoneNewLabelAllocator.h"
#include "Runtime/Foundation/Memory/Heap/KyvexDefaultAllocator.h"
#include "Runtime/Foundation/Memory/Temp/StackAllocator.h"
#include "Runtime/Foundation/Memory/Temp/TLSAllocator.h"
#include "Runtime/Foundation/Memory/Temp/ThreadsafeLinearAllocator.h"
#include "Runtime/Foundation/Threads/Atomic.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// The manager and every allocator it creates live here, placed in creation
// order by a bump pointer: no heap exists before them. Never freed.
constexpr size_t kStaticRegionSize = 11880;
// PlaceInStaticRegion rounds offsets, not addresses, so alignments up to 64 hold only because the
// array itself starts on 64.
alignas(64) unsigned char gStaticRegion[kStaticRegionSize];
size_t gStaticRegionUsed = 0;

// Takes no lock, so only one thread may place objects at a time. With 100 bytes used and an
// alignment of 64, start becomes 128.
template <class T, class... Args>
T* PlaceInStaticRegion(Args&&... args)
{
  size_t start = (gStaticRegionUsed + alignof(T) - 1) & ~(alignof(T) - 1);
  if (start + sizeof(T) > kStaticRegionSize)
    FatalErrorTrap();
  gStaticRegionUsed = start + sizeof(T);
  return new (gStaticRegion + start) T(std::forward<Args>(args)...);
}


constexpr uint32_t kTempJobBlockSize = 0x40000; // 256 KB
constexpr uint32_t kTempJobMaxBlocks = 64;
constexpr uint32_t kFallbackPoolSize = 0x100000; // 1 MB
constexpr size_t kOutOfMemoryReportSize = 30720;
constexpr int kOutOfMemoryLogLine = 980;
} // namespace

MemoryManager::MemoryManager()
{
  m_FallbackAllocator = PlaceInStaticRegion<DynamicHeapAllocator<LowLevelAllocator>>(kFallbackPoolSize, 0, true,
                                                                                     "ALLOC_FALLBACK");
  // Chains the slots into a free list: slot 0 holds 1, slot 1 holds 2, and the last holds
  // kMaxCustomLabels, which is no valid index and ends the chain. A link thus never exceeds
  // kMaxCustomLabels, which tells it from an allocator pointer.
  for (uint32_t i = 0; i < kMaxCustomLabels; ++i)
    m_CustomLabels[i] = i + 1;
  m_CustomLabelFreeHead = 0;
  PointAllLabelsAt(m_FallbackAllocator);
}

MemoryManager* gMemoryManager = nullptr;

MemoryManager& CreateMemoryManager()
{
  // The first call comes from static initialisation, on one thread.
  static MemoryManager* manager = [] {
    InitializeMemoryLabels();
    return PlaceInStaticRegion<MemoryManager>();
  }();
  gMemoryManager = manager;
  return *manager;
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const
{
  return m_FallbackAllocator;
}

// Clearing cachingHeap matters as much as the allocator: Allocate and Deallocate test it before
// m_Active, so a leftover pointer would keep small blocks on the old heap after shut-down. The
// temporary flag is left as it was.
void MemoryManager::PointAllLabelsAt(BaseAllocator* allocator)
{
  for (LabelEntry& entry : m_Labels)
  {
    entry.allocator = allocator;
    entry.cachingHeap = nullptr;
  }
}

void MemoryManager::PointLabelAt(MemLabelIdentifier label, DefaultAllocator* heap)
{
  m_Labels[label].allocator = heap;
  m_Labels[label].cachingHeap = heap->CachesSmallBlocks() ? heap : nullptr;
}

// Registration order is the order in which GetAllocatorContainingPtr searches; shut-down walks it
// backwards.
void MemoryManager::RegisterAllocator(BaseAllocator* allocator, bool outlivesShutdown)
{
  if (m_NumAllocators >= kMaxAllocators)
    FatalErrorTrap();
  m_OutlivesShutdown[m_NumAllocators] = outlivesShutdown;
  m_Allocators[m_NumAllocators++] = allocator;
}

void MemoryManager::InitializeDefaultAllocators()
{
  // System-heap allocators outlive the shut-down: their blocks stay valid
  // and must still be freed correctly by late frees.
  DefaultAllocator* defaultAllocator =
      PlaceInStaticRegion<DefaultAllocator>("ALLOC_DEFAULT", DefaultAllocator::kCacheFreedBlocks);
  RegisterAllocator(defaultAllocator, true);
  // A starting point for all built-in labels; the assignments below replace the entries of those
  // with an allocator of their own.
  for (int label = 0; label < kMemLabelCount; ++label)
    PointLabelAt(static_cast<MemLabelIdentifier>(label), defaultAllocator);

  // Not registered, so owner search, frame maintenance and clean-up each handle it separately
  // through m_ThreadTempAllocator.
  m_ThreadTempAllocator = PlaceInStaticRegion<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
  m_Labels[kMemTempAlloc] = LabelEntry{m_ThreadTempAllocator, kTempLabelFlag, nullptr};

  BaseAllocator* jobAllocator =
      PlaceInStaticRegion<ThreadsafeLinearAllocator>(kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_JOB");
  RegisterAllocator(jobAllocator, false);
  m_Labels[kMemTempJobAlloc] = LabelEntry{jobAllocator, kTempLabelFlag, nullptr};
  m_Labels[kMemTempOverflow] = LabelEntry{defaultAllocator, kTempLabelFlag, nullptr};

  BaseAllocator* newDelete = PlaceInStaticRegion<IphoneNewLabelAllocator>("IOS new_delete");
  RegisterAllocator(newDelete, true);
  m_Labels[kMemNewDelete] = LabelEntry{newDelete, 0, nullptr};

  DefaultAllocator* gameObject =
      PlaceInStaticRegion<DefaultAllocator>("ALLOC_GAMEOBJECT", DefaultAllocator::kCacheFreedBlocks);
  RegisterAllocator(gameObject, true);
  PointLabelAt(kMemBaseObject, gameObject);

  DefaultAllocator* gfx = PlaceInStaticRegion<DefaultAllocator>("ALLOC_GFX", DefaultAllocator::kCacheFreedBlocks);
  RegisterAllocator(gfx, true);
  for (MemLabelIdentifier label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                                   kMemBatchedGeometry, kMemTexture})
    PointLabelAt(label, gfx);

  DefaultAllocator* profiler =
      PlaceInStaticRegion<DefaultAllocator>("ALLOC_PROFILER", DefaultAllocator::kCacheFreedBlocks);
  RegisterAllocator(profiler, true);
  for (MemLabelIdentifier label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
    PointLabelAt(label, profiler);

  // ThreadCleanup clears only m_Active, so a ThreadInitialize after shut-down does not place a
  // second set of allocators.
  m_SetUpDone = true;
  m_Active = true;
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelIdentifier label)
{
  if (IsBuiltinMemoryLabel(label))
    return m_Labels[label].allocator;
  // Custom labels: a used slot holds an allocator, a free one the index of
  // the next free slot. None is ever filled, so unknown labels use label 0.
  uint32_t slot = static_cast<uint32_t>(label) - kMemLabelCount;
  // Label 115 gives slot 0. A negative label wraps to a huge slot (-1 gives 4294967180) and ends
  // at the default allocator.
  if (slot < kMaxCustomLabels)
  {
    Mutex::AutoLock lock(m_CustomLabelMutex);
    if (m_CustomLabels[slot] > kMaxCustomLabels)
      return reinterpret_cast<BaseAllocator*>(m_CustomLabels[slot]);
  }
  return m_Labels[kMemDefault].allocator;
}

// For a zero size, size - 1 wraps to the largest value, so one comparison rejects both 0 and
// anything above kLargestSize. AllocateGeneral takes those, and also the requests the cache
// answers with null.
void* MemoryManager::Allocate(size_t size, size_t alignment, MemLabelIdentifier label, int options,
                              const char* file, int line)
{
  // The common case first, with nothing else in this function so that it
  // stays a short leaf: a small block from the thread's cache.
  if (IsBuiltinMemoryLabel(label) && alignment <= 16 && size - 1 < SmallBlockCache::kLargestSize)
    if (DefaultAllocator* heap = m_Labels[label].cachingHeap)
      if (void* pointer = heap->AllocateCached(size))
        return pointer;
  return AllocateGeneral(size, alignment, label, options, file, line);
}

void* MemoryManager::AllocateGeneral(size_t size, size_t alignment, MemLabelIdentifier label, int options,
                                     const char* file, int line)
{
  if (size == 0)
    size = 1;
  alignment = RoundAllocationAlignment(alignment);
  if (BaseAllocator* heap = ActiveHeapOf(label))
  {
    // The common case: a built-in, non-temporary label while active.
    if (void* pointer = heap->Allocate(size, alignment))
      return pointer;
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
      ReportOutOfMemory(size, alignment, label, line, file);
    return nullptr;
  }
  if (label == kMemTempAlloc && m_Active)
  {
    // The common case: a pointer bump on the calling thread's stack.
    if (StackAllocator* stack = ThreadStackAllocatorSlot())
      if (void* pointer = stack->AllocateInBlock(size, alignment))
        return pointer;
  }
  if (!m_Active)
  {
    if (IsTempLabel(label))
      AtomicIncrement(&m_FallbackTempAllocations);
    // A null from the fallback heap goes straight to the caller, without a report, whatever the
    // options say.
    return m_FallbackAllocator->Allocate(size, alignment);
  }
  if (IsTempLabel(label))
  {
    // Temporary requests never report: they fall back to label 0.
    void* pointer = GetAllocator(label)->Allocate(size, alignment);
    // Ends after one step, as label 0 is not temporary. The options go along, so a failure there
    // is reported unless they ask for null.
    return pointer != nullptr ? pointer : Allocate(size, alignment, kMemDefault, options, file, line);
  }
  void* pointer = GetAllocator(label)->Allocate(size, alignment);
  if (pointer == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
    ReportOutOfMemory(size, alignment, label, line, file);
  return pointer;
}

void MemoryManager::Deallocate(void* pointer, MemLabelIdentifier label)
{
  if (pointer == nullptr)
    return;
  if (IsBuiltinMemoryLabel(label))
    if (DefaultAllocator* heap = m_Labels[label].cachingHeap)
    {
      // The label is only a hint: a block allocated under another label, or by the fallback heap
      // before set-up, is refused here and then freed by the owner found from its address.
      if (!heap->TryDeallocate(pointer))
        DeallocateFromOwner(pointer);
      return;
    }
  DeallocateGeneral(pointer, label);
}

void MemoryManager::DeallocateGeneral(void* pointer, MemLabelIdentifier label)
{
  if (BaseAllocator* heap = ActiveHeapOf(label))
  {
    if (!heap->TryDeallocate(pointer))
      DeallocateFromOwner(pointer);
    return;
  }
  if (label == kMemTempAlloc && m_Active)
  {
    StackAllocator* stack = ThreadStackAllocatorSlot();
    if (stack != nullptr && stack->DeallocateInBlock(pointer))
      return;
  }
  if (!m_Active)
  {
    if (IsTempLabel(label))
      AtomicDecrement(&m_FallbackTempAllocations);
    // While inactive the label names only the fallback heap, but a late free may bring a block of
    // a retired allocator, so the owner is looked up by address.
    DeallocateFromOwner(pointer);
    return;
  }
  if (!IsTempLabel(label))
  {
    if (!GetAllocator(label)->TryDeallocate(pointer))
      DeallocateFromOwner(pointer);
    return;
  }
  // A temporary request may have been served by label 0 instead.
  if (!GetAllocator(label)->TryDeallocate(pointer))
    Deallocate(pointer, kMemDefault);
}

void* MemoryManager::Reallocate(void* pointer, size_t size, size_t alignment, MemLabelIdentifier label,
                                int options, const char* file, int line)
{
  if (pointer == nullptr)
    return Allocate(size, alignment, label, options, file, line);
  if (size == 0)
  {
    Deallocate(pointer, label);
    return nullptr;
  }
  // Needed for the direct calls to an allocator's Reallocate below, which do not pass through
  // AllocateGeneral's rounding.
  alignment = RoundAllocationAlignment(alignment);
  if (!m_Active)
  {
    if (m_FallbackAllocator->Contains(pointer))
      return m_FallbackAllocator->Reallocate(pointer, size, alignment);
    return ReallocateAcrossAllocators(pointer, size, alignment, label, options, file, line);
  }
  BaseAllocator* allocator = GetAllocator(label);
  if (IsTempLabel(label))
  {
    // When a 1000-byte stack block cannot grow to 5000, the retry under label 0 finds that the
    // default heap does not contain it, and ReallocateAcrossAllocators copies 1000 bytes into a
    // new block and frees the old one. The caller may keep using the temporary label, since its
    // frees fall back to label 0 too.
    void* resized = allocator->Contains(pointer) ? allocator->Reallocate(pointer, size, alignment) : nullptr;
    return resized != nullptr ? resized : Reallocate(pointer, size, alignment, kMemDefault, options, file, line);
  }
  if (!allocator->Contains(pointer))
    return ReallocateAcrossAllocators(pointer, size, alignment, label, options, file, line);
  void* resized = allocator->Reallocate(pointer, size, alignment);
  if (resized == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
    ReportOutOfMemory(size, alignment, label, line, file);
  return resized;
}

void* MemoryManager::ReallocateAcrossAllocators(void* pointer, size_t size, size_t alignment,
                                                MemLabelIdentifier label, int options, const char* file, int line)
{
  void* moved = Allocate(size, alignment, label, options, file, line);
  if (moved == nullptr)
    return nullptr; // the old block stays untouched
  BaseAllocator* owner = GetAllocatorContainingPtr(pointer);
  if (owner != nullptr)
  {
    // The size must be read and the bytes copied before the owner frees the block. Going from 100
    // to 400 bytes or from 400 to 100 copies 100.
    size_t oldSize = owner->GetPtrSize(pointer);
    std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
    owner->Deallocate(pointer);
  }
  return moved;
}

BaseAllocator* MemoryManager::FindCustomOwner(const void* pointer)
{
  Mutex::AutoLock lock(m_CustomLabelMutex);
  for (uintptr_t slot : m_CustomLabels)
  {
    // A free-list link, not a pointer; it must not be dereferenced.
    if (slot <= kMaxCustomLabels)
      continue;
    BaseAllocator* allocator = reinterpret_cast<BaseAllocator*>(slot);
    if (allocator->Contains(pointer))
      return allocator;
  }
  return nullptr;
}

// Before set-up and after shut-down m_NumAllocators is 0, so the first loop finds nothing; after
// shut-down the retired allocators answer for their surviving blocks. Null means that no allocator
// claims the address.
BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* pointer)
{
  for (int i = 0; i < m_NumAllocators; ++i)
  {
    BaseAllocator* allocator = m_Allocators[i];
    if (allocator->IsActive() && allocator->Contains(pointer))
      return allocator;
  }
  if (m_FallbackAllocator->Contains(pointer))
    return m_FallbackAllocator;
  if (BaseAllocator* custom = FindCustomOwner(pointer))
    return custom;
  if (m_ThreadTempAllocator != nullptr && m_ThreadTempAllocator->Contains(pointer))
    return m_ThreadTempAllocator;
  for (int i = 0; i < m_NumRetired; ++i)
    if (m_RetiredAllocators[i]->Contains(pointer))
      return m_RetiredAllocators[i];
  return nullptr;
}

// An unclaimed address inside a small-block arena is left alone, because std::free accepts only
// blocks the system heap gave out. While inactive, every unclaimed pointer is left alone.
void MemoryManager::DeallocateFromOwner(void* pointer)
{
  if (BaseAllocator* owner = GetAllocatorContainingPtr(pointer))
    owner->Deallocate(pointer);
  else if (m_Active && !SmallBlockHeap::InAnyArena(pointer))
    std::free(pointer); // a block of the system heap itself (small-block arenas never are)
}

void MemoryManager::ThreadInitialize(size_t stackSize)
{
  const bool mainThread = Thread::CurrentThreadIsMainThread();
  if (mainThread && !m_SetUpDone)
    InitializeDefaultAllocators();
  if (m_ThreadTempAllocator == nullptr)
    return; // not set up (or shut down): temporary labels use label 0
  const size_t defaultSize = mainThread ? kMainThreadStackSize : kWorkerThreadStackSize;
  // Must follow the set-up above: kMemManager then points at the default heap, which supplies the
  // stack object.
  StackAllocator* stack =
      KYVEX_NEW(StackAllocator, kMemManager)(stackSize != 0 ? stackSize : defaultSize, "ALLOC_TEMP_THREAD");
  m_ThreadTempAllocator->ThreadInitialize(stack);
}

void MemoryManager::ThreadCleanup()
{
  for (int i = 0; i < m_NumAllocators; ++i)
    m_Allocators[i]->ThreadCleanup();
  if (m_ThreadTempAllocator != nullptr)
    m_ThreadTempAllocator->ThreadCleanup();
  // Worker threads stop here, and so does a second call on the main thread. What follows takes no
  // lock, so other threads must have finished allocating by then.
  if (!Thread::CurrentThreadIsMainThread() || !m_Active)
    return;

  // The main thread's clean-up is the shut-down.
  m_ThreadTempAllocator = nullptr;
  m_Active = false;
  for (int i = m_NumAllocators - 1; i >= 0; --i)
  {
    // Retired allocators stay searchable for late frees. The others get an explicit destructor
    // call, as their storage is part of gStaticRegion and cannot be deleted.
    if (m_OutlivesShutdown[i])
      m_RetiredAllocators[m_NumRetired++] = m_Allocators[i];
    else
      m_Allocators[i]->~BaseAllocator();
    m_Allocators[i] = nullptr;
  }
  m_NumAllocators = 0;
  // Until this call the label entries still name the old allocators, including the destroyed job
  // allocator.
  PointAllLabelsAt(m_FallbackAllocator);
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
  if (m_ThreadTempAllocator != nullptr)
    m_ThreadTempAllocator->FrameMaintenance(cleanup);
  for (int i = 0; i < m_NumAllocators; ++i)
    m_Allocators[i]->FrameMaintenance(cleanup);
}

void MemoryManager::ThreadFrameMaintenance()
{
  if (m_ThreadTempAllocator != nullptr)
    m_ThreadTempAllocator->FrameMaintenance(false);
}

// Changes only the calling thread's stack, and does nothing when that thread has none.
void MemoryManager::SetTempAllocatorSize(size_t size)
{
  if (m_ThreadTempAllocator == nullptr)
    return;
  if (StackAllocator* stack = m_ThreadTempAllocator->GetCurrentThreadAllocator())
    stack->SetBlockSize(size);
}

StackAllocator* MemoryManager::GetCurrentThreadStackAllocator() const
{
  return m_ThreadTempAllocator != nullptr ? m_ThreadTempAllocator->GetCurrentThreadAllocator() : nullptr;
}

size_t MemoryManager::FormatMemoryOverview(char* buffer, size_t capacity)
{
  size_t length = static_cast<size_t>(std::snprintf(buffer, capacity, "Memory overview\n\n"));
  for (int i = 0; i < m_NumAllocators && length < capacity; ++i)
  {
    BaseAllocator* allocator = m_Allocators[i];
    length += static_cast<size_t>(std::snprintf(buffer + length, capacity - length,
                                                "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                                                allocator->GetName(), allocator->GetAllocatedMemorySize(),
                                                allocator->GetPeakAllocatedMemorySize(),
                                                allocator->GetReservedMemorySize()));
  }
  // snprintf returns the length it wanted, not what fitted. With a capacity of 100, the
  // 17-character heading and a line wanting 120 make 137; the loop stops and 99 is returned. The
  // capacity must be at least 1.
  return length < capacity ? length : capacity - 1;
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t alignment, MemLabelIdentifier label, int line,
                                      const char* file)
{
  // The report needs no allocation: memory is what ran out.
  static Mutex reportMutex;
  // Shared by all threads, so the lock is held until the text has been printed and logged.
  static char report[kOutOfMemoryReportSize];
  Mutex::AutoLock lock(reportMutex);
  size_t length = static_cast<size_t>(std::snprintf(
      report, sizeof(report),
      "Could not allocate memory: System out of memory!\n"
      "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n"
      "Allocation happend at: Line:%d in %s\n",
      size, static_cast<int>(alignment), GetMemoryLabelName(label), line, file != nullptr ? file : ""));
  // A long file path can push length past the buffer; the overview is then skipped and the
  // truncated, still terminated text goes out.
  if (length < sizeof(report))
    FormatMemoryOverview(report + length, sizeof(report) - length);
  ConsolePrintf("%s", report);
  LogMessage(report, 0, "", kOutOfMemoryLogLine, kLogModeOutOfMemory | kLogModeFatal | kLogModeError, 0);
}

void InitializeMemory()
{
  GetMemoryManager().ThreadInitialize(0);
}

// On the main thread this shuts the whole manager down; on any other it cleans up that thread's
// share.
void CleanupMemory()
{
  GetMemoryManager().ThreadCleanup();
}

void* operator new(size_t size, KyvexLabelledNewTag, MemLabelIdentifier label, size_t alignment, const char* file,
                   int line)
{
  return AllocateMemory(size, alignment, label, 0, file, line);
}

// Called by the language when a constructor throws inside a labelled new expression. The
// parameters after the pointer must match those of the operator new above, or the block would not
// be freed.
void operator delete(void* pointer, KyvexLabelledNewTag, MemLabelIdentifier label, size_t, const char*,
                     int) noexcept
{
  FreeMemoryNoexcept(pointer, label);
}
