#include "Runtime/Foundation/Memory/Heap/SmallBlockHeap.h"

#include <new>
#include <sched.h>
#include <sys/mman.h>

#include "Runtime/Foundation/Memory/HugePageRegions.h"
#include "Runtime/Foundation/Memory/MappedPages.h"
#include "Runtime/Foundation/Threads/Atomic.h"

namespace
{
constexpr size_t kArenaSize = size_t(1) << SmallBlockHeap::kArenaShift;
constexpr uint32_t kBatch = SmallBlockCache::kBlocksPerClass / 2; // blocks moved per refill or overflow

// Held for a few pointer moves only.
class SpinLock
{
public:
  void Lock()
  {
    for (int spins = 0; m_Held.exchange(true, std::memory_order_acquire); ++spins)
    {
      while (m_Held.load(std::memory_order_relaxed))
        if (++spins < 64)
          CpuYield();
        else
          sched_yield();
    }
  }
  void Unlock() { m_Held.store(false, std::memory_order_release); }

private:
  std::atomic<bool> m_Held{false};
};

class AutoSpinLock
{
public:
  explicit AutoSpinLock(SpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
  ~AutoSpinLock() { m_Lock.Unlock(); }
  AutoSpinLock(const AutoSpinLock&) = delete;
  AutoSpinLock& operator=(const AutoSpinLock&) = delete;

private:
  SpinLock& m_Lock;
};

// Where a slab's first block starts: slabs are 64 KB aligned, so without
// this offset the first blocks of every class would share the few cache
// sets of the slab starts.
size_t ColorOf(size_t classIndex, uint32_t slab)
{
  return ((classIndex * 3 + slab) & 31) * 64;
}

void*& NextOf(void* block)
{
  return *static_cast<void**>(block);
}

// A batch in a shared list is a null-terminated chain of free blocks linked
// through their first words. The second word of its first block links the
// next batch and carries the chain's length in its top bits (arena
// addresses fit in 48 bits); every block has room for both words.
constexpr int kLengthShift = 48;
constexpr uintptr_t kLinkMask = (uintptr_t(1) << kLengthShift) - 1;

uintptr_t& BatchWordOf(void* first)
{
  return static_cast<uintptr_t*>(first)[1];
}

// The leak checker of a sanitizer build that links this library scans only
// memory it allocated or was told about: each arena is named to it as a root
// region, so what live small blocks point to is not reported as leaked.
extern "C" void __lsan_register_root_region(const void* begin, size_t size) __attribute__((weak));

// Slabs are carved in address order, so an arena is dense up to its newest
// slab: a huge page covers 32 slabs with one TLB entry. A huge page is asked
// for (before any of it is touched) only where the heap has already filled
// one: an arena's first half when it is not the heap's first arena, its
// second half when carving reaches it. A heap of a few small blocks thus
// stays in small pages. A kernel without huge pages refuses the advice,
// harmlessly.
constexpr size_t kHugePageBytes = HugePageRegions::kAlignment;
constexpr uint32_t kSlabsPerHugePage = kHugePageBytes / SmallBlockHeap::kSlabSize;

void AdviseHugePage(char* start)
{
  madvise(start, kHugePageBytes, MADV_HUGEPAGE);
}

// An arena-aligned run of kArenaSize bytes.
void* MapArena()
{
  void* arena = mappedpages::MapAligned(kArenaSize, kArenaSize);
  if (arena == nullptr)
    return nullptr;
  if (__lsan_register_root_region != nullptr)
    __lsan_register_root_region(arena, kArenaSize);
  return arena;
}
} // namespace

struct SmallBlockHeap::State
{
  struct alignas(64) Class
  {
    SpinLock lock;
    void* batches = nullptr; // the first block of the newest batch
    char* carve = nullptr; // the next uncarved block of the current slab
    char* carveEnd = nullptr;
  };
  Class classes[SmallBlockCache::kClassCount];
  SpinLock arenaLock;
  Arena* arenas = nullptr; // the newest first
  std::atomic<size_t> mappedBytes{0};
};

std::atomic<SmallBlockHeap::Directory*> SmallBlockHeap::sDirectories[size_t(1) << 16];

namespace
{
// Under the class's lock.
void PushBatch(SmallBlockHeap::State::Class& shared, void* first, uint32_t length)
{
  BatchWordOf(first) = reinterpret_cast<uintptr_t>(shared.batches) | (uintptr_t(length) << kLengthShift);
  shared.batches = first;
}

// Under the class's lock; null when the list is empty.
void* PopBatch(SmallBlockHeap::State::Class& shared, uint32_t& length)
{
  void* first = shared.batches;
  if (first != nullptr)
  {
    const uintptr_t word = BatchWordOf(first);
    shared.batches = reinterpret_cast<void*>(word & kLinkMask);
    length = static_cast<uint32_t>(word >> kLengthShift);
  }
  return first;
}
} // namespace

void SmallBlockHeap::Enable()
{
  void* pages = mappedpages::Map(sizeof(State));
  if (pages == nullptr)
    return;
  const int owner = SmallBlockCache::Register(this, &ReleaseCachedBlock);
  if (owner < 0)
  {
    mappedpages::Unmap(pages, sizeof(State));
    return;
  }
  m_State = new (pages) State();
  m_State->mappedBytes.store(sizeof(State), std::memory_order_relaxed);
  m_CacheSlots = static_cast<size_t>(owner);
}

size_t SmallBlockHeap::GetMappedBytes() const
{
  return m_State != nullptr ? m_State->mappedBytes.load(std::memory_order_relaxed) : 0;
}

bool SmallBlockHeap::Register(Arena* arena)
{
  const uintptr_t address = reinterpret_cast<uintptr_t>(arena);
  if ((address >> 48) != 0)
    return false;
  Directory* directory = mappedpages::TableAt(sDirectories[address >> 32]);
  if (directory == nullptr)
    return false;
  directory->arenas[(address >> kArenaShift) & ((size_t(1) << (32 - kArenaShift)) - 1)].store(
      arena, std::memory_order_release);
  return true;
}

char* SmallBlockHeap::NewSlab(size_t classIndex)
{
  AutoSpinLock lock(m_State->arenaLock);
  Arena* arena = m_State->arenas;
  if (arena == nullptr || arena->nextSlab == kSlabsPerArena)
  {
    void* pages = MapArena();
    if (pages == nullptr)
      return nullptr;
    if (m_State->arenas != nullptr)
      AdviseHugePage(static_cast<char*>(pages));
    arena = new (pages) Arena();
    arena->owner = m_State;
    arena->nextSlab = 1; // slab 0 holds the header
    if (!Register(arena))
    {
      mappedpages::Unmap(pages, kArenaSize);
      return nullptr;
    }
    arena->next = m_State->arenas;
    m_State->arenas = arena;
    m_State->mappedBytes.fetch_add(kArenaSize, std::memory_order_relaxed);
  }
  const uint32_t slab = arena->nextSlab++;
  if (slab % kSlabsPerHugePage == 0)
    AdviseHugePage(reinterpret_cast<char*>(arena) + slab * kSlabSize);
  const size_t stride = ClassCapacity(classIndex) + kBlockOffset;
  const size_t color = ColorOf(classIndex, slab);
  arena->classes[slab] = static_cast<uint8_t>(classIndex);
  for (size_t block = color; block + stride <= kSlabSize; block += stride)
  {
    const size_t granule = (block + kBlockOffset) / 16;
    arena->starts[slab][granule / 64].fetch_or(uint64_t(1) << (granule % 64), std::memory_order_release);
  }
  return reinterpret_cast<char*>(arena) + slab * kSlabSize + color;
}

void* SmallBlockHeap::Refill(size_t classIndex)
{
  State::Class& shared = m_State->classes[classIndex];
  uint32_t length = 0;
  void* chain;
  {
    AutoSpinLock lock(shared.lock);
    chain = PopBatch(shared, length);
    if (chain == nullptr)
      chain = Carve(classIndex, length);
  }
  if (chain == nullptr)
    return nullptr;
  void* rest = NextOf(chain);
  const size_t slot = m_CacheSlots + classIndex;
  // The first refill on a thread opens its caches; an ending thread keeps
  // nothing, so the rest goes back as it came.
  if (rest != nullptr && !SmallBlockCache::Adopt(slot, rest, length - 1) &&
      !(SmallBlockCache::Open() && SmallBlockCache::Adopt(slot, rest, length - 1)))
  {
    AutoSpinLock lock(shared.lock);
    PushBatch(shared, rest, length - 1);
  }
  return chain;
}

void* SmallBlockHeap::Carve(size_t classIndex, uint32_t& length)
{
  State::Class& shared = m_State->classes[classIndex];
  const size_t stride = ClassCapacity(classIndex) + kBlockOffset;
  // Chained in address order: the first block taken is the lowest.
  void* chain = nullptr;
  void** tail = &chain;
  for (length = 0; length < kBatch; ++length)
  {
    if (shared.carve + stride > shared.carveEnd)
    {
      char* slab = NewSlab(classIndex);
      if (slab == nullptr)
        break;
      shared.carve = slab;
      shared.carveEnd = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(slab) & ~(kSlabSize - 1)) + kSlabSize;
    }
    void* block = shared.carve + kBlockOffset;
    shared.carve += stride;
    *tail = block;
    tail = &NextOf(block);
  }
  *tail = nullptr;
  return chain;
}

void SmallBlockHeap::Overflow(void* block, size_t classIndex)
{
  // Half the thread's blocks of the class go along with this one, so that
  // a thread that only frees does not come back here on every block.
  // The first block freed on a thread opens its caches.
  if (SmallBlockCache::Open() && SmallBlockCache::Push(m_CacheSlots + classIndex, block))
    return;
  uint32_t detached = 0;
  NextOf(block) = SmallBlockCache::Detach(m_CacheSlots + classIndex, kBatch, detached);
  State::Class& shared = m_State->classes[classIndex];
  AutoSpinLock lock(shared.lock);
  PushBatch(shared, block, detached + 1);
}

void SmallBlockHeap::ReleaseCachedBlock(void* heap, void* block)
{
  SmallBlockHeap* self = static_cast<SmallBlockHeap*>(heap);
  const int classIndex = self->ClassOfBlock(block);
  if (classIndex < 0)
    return;
  State::Class& shared = self->m_State->classes[classIndex];
  AutoSpinLock lock(shared.lock);
  // An ending thread's blocks join the newest batch while it has room.
  uint32_t length = 0;
  void* first = PopBatch(shared, length);
  if (first != nullptr && length < kBatch)
  {
    NextOf(block) = first;
    PushBatch(shared, block, length + 1);
    return;
  }
  if (first != nullptr)
    PushBatch(shared, first, length);
  NextOf(block) = nullptr;
  PushBatch(shared, block, 1);
}
