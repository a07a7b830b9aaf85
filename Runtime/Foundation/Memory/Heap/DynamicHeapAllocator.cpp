/*
 * Serves requests from TLSF pools held in two rings, split by rounded size, and gives a request
 * its own system block when the pools do not take it. Freeing and resizing find the owner by
 * walking the rings; freeing then searches the large-block list. The inner locks on m_Mutex are
 * taken whatever the locking option says, and the optional lock can already be held around them,
 * so the mutex must let its holder lock it again.
 */
#include "Runtime/Foundation/Memory/Heap/DynamicHeapAllocator.h"

#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/Heap/AllocationHeader.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// Holds the allocator's mutex when locking is on.
class OptionalLock
{
public:
  // The choice is kept as the pointer, so the destructor unlocks exactly when the constructor
  // locked.
  OptionalLock(Mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
  {
    if (m_Mutex)
      m_Mutex->Lock();
  }
  ~OptionalLock()
  {
    if (m_Mutex)
      m_Mutex->Unlock();
  }

private:
  Mutex* m_Mutex;
};

size_t RoundUp(size_t value, size_t multiple)
{
  return (value + multiple - 1) / multiple * multiple;
}

// Request sizes are coarsened with their magnitude so that freed blocks
// are more likely to fit the next request.
size_t RoundRequest(size_t size, size_t alignment)
{
  size_t rounded = RoundUp(size, alignment);
  if (rounded > 32)
  {
    // The step is the largest power of two not above rounded / 32, so less than 1/32 is added:
    // 5000 at alignment 16 becomes 5008, the step is 128 (5008 / 32 = 156), and the result is
    // 5120.
    size_t step = size_t(1) << (63 - __builtin_clzll(rounded / 32));
    rounded = RoundUp(rounded, step);
  }
  return rounded;
}

constexpr int kLargeBlockProbes = 5;
} // namespace

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::DynamicHeapAllocator(uint32_t poolSize, size_t splitSize, bool useLocking,
                                                      const char* name, SparePool spare)
    : BaseAllocator(name), m_SplitSize(splitSize), m_UseLocking(useLocking), m_PoolSize(poolSize),
      m_KeepsSpare(spare == kKeepOneEmptyPool)
{
  // A ring's head is a Pool without memory. When it points to itself the ring is empty, so linking
  // and unlinking need no null checks.
  m_SmallPools.next = m_SmallPools.previous = &m_SmallPools;
  m_LargePools.next = m_LargePools.previous = &m_LargePools;
}

template <class LLAlloc>
DynamicHeapAllocator<LLAlloc>::~DynamicHeapAllocator()
{
  Mutex::AutoLock lock(m_Mutex);
  for (Pool* ring : {&m_SmallPools, &m_LargePools})
  {
    while (ring->next != ring)
    {
      Pool* pool = ring->next;
      Unlink(pool);
      LLAlloc::Free(pool->memory);
      LLAlloc::Free(pool);
    }
  }
  if (m_Spare != nullptr)
  {
    LLAlloc::Free(m_Spare->memory);
    LLAlloc::Free(m_Spare);
  }
  while (m_LargeBlocks != nullptr)
  {
    LargeBlock* block = m_LargeBlocks;
    m_LargeBlocks = block->next;
    LLAlloc::Free(block->raw);
    LLAlloc::Free(block);
  }
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::LinkFront(Pool& ring, Pool* pool)
{
  pool->previous = &ring;
  pool->next = ring.next;
  // ring.next must still be the old first pool here; in an empty ring it is the head itself, whose
  // previous then becomes the new pool.
  ring.next->previous = pool;
  ring.next = pool;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::Unlink(Pool* pool)
{
  pool->previous->next = pool->next;
  pool->next->previous = pool->previous;
  pool->next = pool->previous = nullptr;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateInPool(Pool* pool, size_t size, size_t alignment)
{
  void* pointer = tlsf::Memalign(pool->control, alignment, size);
  if (pointer == nullptr)
    return nullptr;
  ++pool->allocations;
  // Registers the size TLSF gave, which may exceed the request; DeallocateOwned reads the same
  // BlockSize, so the totals balance.
  RegisterAllocation(tlsf::BlockSize(pointer), 0);
  return pointer;
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::Pool* DynamicHeapAllocator<LLAlloc>::CreatePool(Pool& ring, size_t size)
{
  // The spare is in neither ring and may serve either one. Its bytes stayed in m_ReservedBytes, so
  // nothing is added here.
  if (m_Spare != nullptr && 2 * size < m_Spare->size)
  {
    Pool* pool = m_Spare;
    m_Spare = nullptr;
    LinkFront(ring, pool);
    return pool;
  }
  // Take the pool size, or less when the system is short of memory. A pool
  // is dense and long-lived: it is a region on huge pages when big enough.
  size_t regionSize = m_PoolSize;
  void* region = LLAlloc::MallocRegion(regionSize);
  // Halves only while the result exceeds twice the request: with a 1024 KB pool size, a 100 KB
  // request tries 1024, 512 and 256 KB, but not 128.
  while (region == nullptr && regionSize / 2 > 2 * size)
  {
    regionSize /= 2;
    region = LLAlloc::MallocRegion(regionSize);
  }
  if (region == nullptr)
    return nullptr;
  Pool* pool = static_cast<Pool*>(LLAlloc::Malloc(sizeof(Pool)));
  tlsf::Control* control = pool ? tlsf::CreateWithPool(region, regionSize) : nullptr;
  if (control == nullptr)
  {
    LLAlloc::Free(pool);
    LLAlloc::Free(region);
    return nullptr;
  }
  *pool = Pool{nullptr, nullptr, control, region, static_cast<uint32_t>(regionSize), 0};
  m_ReservedBytes += regionSize;
  LinkFront(ring, pool);
  return pool;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateFromRing(Pool& ring, size_t size, size_t rounded, size_t alignment)
{
  Mutex::AutoLock lock(m_Mutex);
  // The limits use the unrounded size. With a 1024 KB pool size, 200 KB tries the front pool, then
  // the whole ring, then a new pool; 300 KB skips the ring search; 600 KB tries the front pool
  // only, and Allocate then falls back to a large block.
  if (size < m_PoolSize && ring.next != &ring)
  {
    if (void* pointer = AllocateInPool(ring.next, rounded, alignment))
      return pointer;
  }
  if (size < m_PoolSize / 4)
  {
    // Oldest first; a pool that serves the request moves to the front.
    for (Pool* pool = ring.previous; pool != &ring; pool = pool->previous)
    {
      if (void* pointer = AllocateInPool(pool, rounded, alignment))
      {
        Unlink(pool);
        LinkFront(ring, pool);
        return pointer;
      }
    }
  }
  if (2 * size < m_PoolSize)
  {
    if (Pool* pool = CreatePool(ring, size))
      return AllocateInPool(pool, rounded, alignment);
  }
  return nullptr;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateLargeBlock(size_t size, size_t alignment)
{
  const size_t rawSize = AllocationHeader::RawSize(size, alignment);
  void* raw = nullptr;
  for (int probe = 1; probe <= kLargeBlockProbes; ++probe)
  {
    raw = LLAlloc::Malloc(rawSize);
    if (raw != nullptr)
      break;
    if (probe == kLargeBlockProbes)
    {
      ConsolePrintf("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                    static_cast<unsigned long long>(size));
      return nullptr;
    }
    ConsolePrintf("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation "
                  "%llu.\n",
                  probe, static_cast<unsigned long long>(size));
    // The waits grow from 0.05 to 0.2 over four failures; the fifth has already returned null
    // above.
    Thread::Sleep(probe * 0.05);
  }
  LargeBlock* record = static_cast<LargeBlock*>(LLAlloc::Malloc(sizeof(LargeBlock)));
  if (record == nullptr)
  {
    LLAlloc::Free(raw);
    return nullptr;
  }
  // No lock is needed yet: the block cannot be found until its record is linked below.
  void* user = AllocationHeader::Write(raw, size, alignment);
  Mutex::AutoLock lock(m_Mutex);
  *record = LargeBlock{m_LargeBlocks, raw, user, rawSize, size};
  m_LargeBlocks = record;
  // Reserved bytes count only the user size; header and alignment slack are registered apart. 100
  // bytes at alignment 16 take 123 raw, so 23 are slack. DeallocateOwned must subtract the same
  // amounts.
  m_ReservedBytes += size;
  RegisterAllocation(size, rawSize - size);
  return user;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::AllocateInPools(size_t size, size_t alignment)
{
  OptionalLock lock(m_Mutex, m_UseLocking);
  const size_t rounded = RoundRequest(size, alignment);
  return AllocateFromRing(rounded < m_SplitSize ? m_SmallPools : m_LargePools, size, rounded, alignment);
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Allocate(size_t size, size_t alignment)
{
  if (void* pointer = AllocateInPools(size, alignment))
    return pointer;
  return AllocateLargeBlock(size, alignment);
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::Pool* DynamicHeapAllocator<LLAlloc>::FindPool(const void* pointer)
{
  const char* address = static_cast<const char*>(pointer);
  for (Pool* ring : {&m_SmallPools, &m_LargePools})
  {
    for (Pool* pool = ring->next; pool != ring; pool = pool->next)
    {
      const char* start = static_cast<const char*>(pool->memory);
      if (address >= start && address < start + pool->size)
        return pool;
    }
  }
  return nullptr;
}

template <class LLAlloc>
typename DynamicHeapAllocator<LLAlloc>::LargeBlock*
DynamicHeapAllocator<LLAlloc>::FindLargeBlock(const void* pointer, LargeBlock** previous)
{
  LargeBlock* before = nullptr;
  for (LargeBlock* block = m_LargeBlocks; block != nullptr; before = block, block = block->next)
  {
    // Only the exact user pointer matches, while FindPool accepts any address inside a pool's
    // region.
    if (block->user == pointer)
    {
      if (previous)
        *previous = before;
      return block;
    }
  }
  return nullptr;
}

template <class LLAlloc>
void DynamicHeapAllocator<LLAlloc>::ReleasePool(Pool* pool)
{
  Unlink(pool);
  // At most one spare is kept, and it still counts as reserved; the next pool to empty goes back
  // to the system.
  if (m_KeepsSpare && m_Spare == nullptr)
  {
    m_Spare = pool; // all of it one free block again: ready as it is
    return;
  }
  m_ReservedBytes -= pool->size;
  LLAlloc::Free(pool->memory);
  LLAlloc::Free(pool);
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::DeallocateOwned(void* pointer)
{
  // Null counts as handled; false means that neither a pool nor a large block owns the pointer.
  if (pointer == nullptr)
    return true;
  Mutex::AutoLock lock(m_Mutex);
  if (Pool* pool = FindPool(pointer))
  {
    // Must come before tlsf::Free, which may merge the block with free neighbours and so change
    // its size.
    RegisterDeallocation(tlsf::BlockSize(pointer), 0);
    tlsf::Free(pool->control, pointer);
    if (--pool->allocations == 0)
      ReleasePool(pool);
    return true;
  }
  LargeBlock* previous = nullptr;
  LargeBlock* block = FindLargeBlock(pointer, &previous);
  if (block == nullptr)
    return false;
  RegisterDeallocation(block->size, block->rawSize - block->size);
  (previous ? previous->next : m_LargeBlocks) = block->next;
  m_ReservedBytes -= block->size;
  LLAlloc::Free(block->raw);
  LLAlloc::Free(block);
  return true;
}

template <class LLAlloc>
void* DynamicHeapAllocator<LLAlloc>::Reallocate(void* pointer, size_t size, size_t alignment)
{
  if (pointer == nullptr)
    return Allocate(size, alignment);
  if (size == 0)
  {
    DeallocateOwned(pointer);
    return nullptr;
  }
  OptionalLock lock(m_Mutex, m_UseLocking);
  size_t oldSize;
  {
    // Covers the lookup and the resize even with locking off, and ends before Allocate takes the
    // mutex for itself.
    Mutex::AutoLock ringLock(m_Mutex);
    if (Pool* pool = FindPool(pointer))
    {
      oldSize = tlsf::BlockSize(pointer);
      // Only the owning pool is tried, and its allocation count stays the same. If this fails, the
      // code below still copies from the old pointer, so the old block must be intact.
      if (void* resized = tlsf::ReallocAligned(pool->control, pointer, alignment, RoundUp(size, alignment)))
      {
        size_t newSize = tlsf::BlockSize(resized);
        // A resize bypasses RegisterAllocation, so the used bytes and their peak are adjusted
        // here.
        m_UsedBytes = m_UsedBytes - oldSize + newSize;
        if (m_UsedBytes > m_PeakUsedBytes)
          m_PeakUsedBytes = m_UsedBytes;
        return resized;
      }
    }
    else
    {
      // Outside the pools the pointer is taken for a large block, so an AllocationHeader must
      // precede it. Large blocks always move, even to shrink.
      oldSize = AllocationHeader::GetSize(pointer);
    }
  }
  void* moved = Allocate(size, alignment);
  if (moved == nullptr)
    return nullptr; // the old block stays
  std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
  DeallocateOwned(pointer);
  return moved;
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::Contains(const void* pointer)
{
  OptionalLock lock(m_Mutex, m_UseLocking || !Thread::CurrentThreadIsMainThread());
  return FindPool(pointer) != nullptr || FindLargeBlock(pointer, nullptr) != nullptr;
}

template <class LLAlloc>
size_t DynamicHeapAllocator<LLAlloc>::GetPtrSize(const void* pointer)
{
  OptionalLock lock(m_Mutex, m_UseLocking || !Thread::CurrentThreadIsMainThread());
  // There is no search of the large-block list: a pointer outside the pools must be one of this
  // allocator's large blocks, or the header read is meaningless.
  if (FindPool(pointer) != nullptr)
    return tlsf::BlockSize(pointer);
  return AllocationHeader::GetSize(pointer);
}

template <class LLAlloc>
bool DynamicHeapAllocator<LLAlloc>::CheckIntegrity()
{
  Mutex::AutoLock lock(m_Mutex);
  bool consistent = true;
  for (Pool* ring : {&m_SmallPools, &m_LargePools})
  {
    for (Pool* pool = ring->next; pool != ring; pool = pool->next)
    {
      // After one failed check the && skips tlsf::Check for the remaining pools, but the walk
      // still visits each of them.
      consistent = consistent && tlsf::Check(pool->control) == 0;
      tlsf::WalkPool(tlsf::GetPool(pool->control), [](void*, size_t, bool, void*) {}, nullptr);
    }
  }
  return consistent;
}

template <class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetPoolCount()
{
  Mutex::AutoLock lock(m_Mutex);
  // Counts pools linked in the rings; an empty pool held as the spare is not among them.
  int count = 0;
  for (Pool* ring : {&m_SmallPools, &m_LargePools})
    for (Pool* pool = ring->next; pool != ring; pool = pool->next)
      ++count;
  return count;
}

template <class LLAlloc>
int DynamicHeapAllocator<LLAlloc>::GetLargeBlockCount()
{
  Mutex::AutoLock lock(m_Mutex);
  int count = 0;
  for (LargeBlock* block = m_LargeBlocks; block != nullptr; block = block->next)
    ++count;
  return count;
}

// The member bodies are in this source file, so each LLAlloc that other sources link against needs
// an instantiation here.
template class DynamicHeapAllocator<LowLevelAllocator>;
