#include "Runtime/Foundation/Memory/Heap/AddressOwnershipMap.h"

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"
#include "Runtime/Foundation/Threads/Atomic.h"

namespace
{
constexpr int kLeafShift = 15;  // a leaf covers 32 KB
constexpr int kLeafWords = 64; // address bits 9-14, 32 granules per word (bits 4-8)
} // namespace

struct AddressOwnershipMap::Leaf
{
  std::atomic<uint32_t> words[kLeafWords];
  // Set while a release checks that the leaf is empty, and for good once it
  // goes: a mark that finds it set takes its bit back and tries again.
  std::atomic<uint32_t> dead;
  std::atomic<uint32_t> queued; // on the empty list, or being released
  std::atomic<void*>* slot;     // the table entry that holds the leaf
  Leaf* nextEmpty;
};

namespace
{
typedef AddressOwnershipMap::Leaf Leaf;

// Levels of tables from the top: {shift, bits} of the index at that level.
struct Level
{
  int shift;
  int bits;
};
constexpr Level kLevels[] = {{40, 8}, {32, 8}, {25, 7}, {18, 7}, {kLeafShift, 3}};
constexpr int kLevelCount = 5;
constexpr uint32_t kReleaseBatch = 64; // emptied leaves that make a release due

size_t IndexAt(uintptr_t address, const Level& level)
{
  return (address >> level.shift) & ((uintptr_t(1) << level.bits) - 1);
}

// Blocks start on granules: any other address (an interior pointer 8
// bytes into a block, say) is never claimed.
bool InRange(uintptr_t address)
{
  return (address >> 48) == 0 && (address & 15) == 0;
}

size_t TableBytes(int level)
{
  return (size_t(1) << kLevels[level].bits) * sizeof(std::atomic<void*>);
}

size_t WordIndex(uintptr_t address)
{
  return (address >> 9) & (kLeafWords - 1);
}

std::atomic<uint32_t>& WordOf(Leaf* leaf, uintptr_t address)
{
  return leaf->words[WordIndex(address)];
}

uint32_t BitOf(uintptr_t address)
{
  return uint32_t(1) << ((address >> 4) & 31);
}

bool IsEmpty(const Leaf* leaf)
{
  for (const std::atomic<uint32_t>& word : leaf->words)
    if (word.load(std::memory_order_seq_cst) != 0)
      return false;
  return true;
}

// After the word at `index` emptied: blocks are usually freed near each
// other, so the neighbours answer "not empty" before a full scan.
bool IsEmptyAfterClearing(const Leaf* leaf, size_t index)
{
  if (index > 0 && leaf->words[index - 1].load(std::memory_order_relaxed) != 0)
    return false;
  if (index + 1 < kLeafWords && leaf->words[index + 1].load(std::memory_order_relaxed) != 0)
    return false;
  return IsEmpty(leaf);
}

void FreeTable(void* table, int level)
{
  if (table == nullptr)
    return;
  if (level < kLevelCount)
  {
    std::atomic<void*>* children = static_cast<std::atomic<void*>*>(table);
    for (size_t i = 0; i < (size_t(1) << kLevels[level].bits); ++i)
      FreeTable(children[i].load(std::memory_order_relaxed), level + 1);
  }
  LowLevelAllocator::Free(table);
}

// Threads inside a map operation. Each thread leases a slot whose count is
// odd while it is inside; a thread without one (all taken, or its lease
// ended with it) counts in the shared counter instead. The thread itself
// only stores: a release pays for the ordering with the kernel's
// process-wide memory barrier.
constexpr uint32_t kReaderSlots = 128;
constexpr uint32_t kNoSlot = UINT32_MAX;
constexpr uint32_t kUnassigned = UINT32_MAX - 1;

struct alignas(64) ReaderSlot
{
  std::atomic<uint64_t> count{0};
};
ReaderSlot gReaderSlots[kReaderSlots];
std::atomic<uint64_t> gFreeReaderSlots[kReaderSlots / 64] = {~uint64_t(0), ~uint64_t(0)};
std::atomic<int64_t> gSharedReaders{0};
// Changes before and after leaves are unlinked: a thread's remembered leaf
// is only used while the generation it was found in holds.
std::atomic<uint64_t> gLeafGeneration{1};

// A leaf a thread used lately: its map, address bits 15-47 and the
// generation it was found in.
struct RememberedLeaf
{
  const AddressOwnershipMap* map;
  uintptr_t key;
  uint64_t generation;
  Leaf* leaf;
};
constexpr size_t kRememberedLeaves = 16; // by map and key; several maps and heap regions interleave

struct ThreadState
{
  uint32_t slot;
  RememberedLeaf leaves[kRememberedLeaves];
};

ThreadState& CurrentThreadState()
{
  static thread_local ThreadState state __attribute__((tls_model("initial-exec"))) = {kUnassigned, {}};
  return state;
}

RememberedLeaf& RememberedLeafFor(const AddressOwnershipMap* map, uintptr_t key)
{
  const uintptr_t mix = key ^ (reinterpret_cast<uintptr_t>(map) >> 6);
  return CurrentThreadState().leaves[(mix ^ (mix >> 4)) & (kRememberedLeaves - 1)];
}

// Gives the thread's slot back when the thread ends.
struct ReaderSlotLease
{
  uint32_t* slot;
  ~ReaderSlotLease()
  {
    const uint32_t owned = *slot;
    *slot = kNoSlot;
    gFreeReaderSlots[owned / 64].fetch_or(uint64_t(1) << (owned % 64), std::memory_order_release);
  }
};

uint32_t LeaseReaderSlot()
{
  uint32_t& slot = CurrentThreadState().slot;
  slot = kNoSlot; // also covers map operations made while the lease is set up
  for (uint32_t group = 0; group < kReaderSlots / 64; ++group)
  {
    uint64_t free = gFreeReaderSlots[group].load(std::memory_order_relaxed);
    while (free != 0)
    {
      const uint64_t bit = free & (~free + 1);
      if (gFreeReaderSlots[group].compare_exchange_weak(free, free & ~bit, std::memory_order_acquire,
                                                        std::memory_order_relaxed))
      {
        static thread_local ReaderSlotLease lease{nullptr};
        lease.slot = &slot;
        slot = group * 64 + static_cast<uint32_t>(__builtin_ctzll(bit));
        return slot;
      }
    }
  }
  return slot;
}

class ReadSection
{
public:
  ReadSection()
  {
    uint32_t index = CurrentThreadState().slot;
    if (__builtin_expect(index == kUnassigned, 0))
      index = LeaseReaderSlot();
    if (index == kNoSlot)
    {
      gSharedReaders.fetch_add(1, std::memory_order_seq_cst);
      return;
    }
    m_Slot = &gReaderSlots[index].count;
    m_Count = m_Slot->load(std::memory_order_relaxed) + 1;
    m_Slot->store(m_Count, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  ~ReadSection()
  {
    if (m_Slot != nullptr)
      m_Slot->store(m_Count + 1, std::memory_order_release);
    else
      gSharedReaders.fetch_sub(1, std::memory_order_release);
  }
  ReadSection(const ReadSection&) = delete;
  ReadSection& operator=(const ReadSection&) = delete;

private:
  std::atomic<uint64_t>* m_Slot = nullptr;
  uint64_t m_Count = 0;
};

long ProcessMemoryBarrier(int command)
{
  return syscall(__NR_membarrier, command, 0, 0);
}

bool ProcessBarrierAvailable()
{
  static const bool available = ProcessMemoryBarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
  return available;
}

// Returns once every thread that was inside a map operation has left it.
void WaitForReaders()
{
  ProcessMemoryBarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
  for (ReaderSlot& slot : gReaderSlots)
  {
    const uint64_t count = slot.count.load(std::memory_order_acquire);
    if (count & 1)
      while (slot.count.load(std::memory_order_acquire) == count)
        sched_yield();
  }
  while (gSharedReaders.load(std::memory_order_acquire) != 0)
    sched_yield();
}
} // namespace

AddressOwnershipMap::~AddressOwnershipMap()
{
  FreeTable(m_Directory.load(std::memory_order_relaxed), 0);
  // A later map at this address must not find this one's leaves remembered.
  gLeafGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void* AddressOwnershipMap::GetOrCreate(std::atomic<void*>& slot, size_t bytes, bool leaf)
{
  void* table = slot.load(std::memory_order_acquire);
  if (table != nullptr)
    return table;
  void* fresh = LowLevelAllocator::Calloc(1, bytes);
  if (fresh == nullptr)
    return nullptr;
  if (leaf)
    static_cast<Leaf*>(fresh)->slot = &slot;
  if (slot.compare_exchange_strong(table, fresh, std::memory_order_acq_rel))
  {
    m_TableBytes.fetch_add(bytes, std::memory_order_relaxed);
    return fresh;
  }
  LowLevelAllocator::Free(fresh); // another thread made it first
  return table;
}

// Inlined into each map operation: it is most of their work.
__attribute__((always_inline)) inline Leaf* AddressOwnershipMap::LookupLeaf(uintptr_t address) const
{
  const uint64_t generation = gLeafGeneration.load(std::memory_order_acquire);
  const uintptr_t key = address >> kLeafShift;
  RememberedLeaf& remembered = RememberedLeafFor(this, key);
  if (remembered.map == this && remembered.key == key && remembered.generation == generation)
    return remembered.leaf;
  void* table = m_Directory.load(std::memory_order_acquire);
  for (const Level& level : kLevels)
  {
    if (table == nullptr)
      return nullptr;
    table = static_cast<std::atomic<void*>*>(table)[IndexAt(address, level)].load(std::memory_order_acquire);
  }
  if (table != nullptr)
    remembered = RememberedLeaf{this, key, generation, static_cast<Leaf*>(table)};
  return static_cast<Leaf*>(table);
}

Leaf* AddressOwnershipMap::CreateLeaf(uintptr_t address)
{
  void* table = GetOrCreate(m_Directory, TableBytes(0), false);
  for (int level = 0; level < kLevelCount && table != nullptr; ++level)
  {
    const bool leaf = level + 1 == kLevelCount;
    table = GetOrCreate(static_cast<std::atomic<void*>*>(table)[IndexAt(address, kLevels[level])],
                        leaf ? sizeof(Leaf) : TableBytes(level + 1), leaf);
  }
  return static_cast<Leaf*>(table);
}

bool AddressOwnershipMap::Mark(const void* pointer)
{
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  if (!InRange(address))
    return false;
  ReadSection section;
  const uint32_t bit = BitOf(address);
  // Tables are created once and then only read: look before creating.
  Leaf* leaf = LookupLeaf(address);
  for (;;)
  {
    if (leaf == nullptr)
      leaf = CreateLeaf(address);
    if (leaf == nullptr)
      return false;
    std::atomic<uint32_t>& word = WordOf(leaf, address);
    word.fetch_or(bit, std::memory_order_seq_cst);
    if (leaf->dead.load(std::memory_order_seq_cst) == 0)
      return true;
    // A release is checking this leaf: wait until it lets the leaf live or
    // unlinks it, then mark wherever the address now belongs.
    word.fetch_and(~bit, std::memory_order_relaxed);
    while (leaf->slot->load(std::memory_order_acquire) == leaf && leaf->dead.load(std::memory_order_acquire) != 0)
      CpuYield();
    leaf = LookupLeaf(address);
  }
}

void AddressOwnershipMap::Clear(const void* pointer)
{
  TestAndClear(pointer);
}

bool AddressOwnershipMap::TestAndClear(const void* pointer)
{
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  if (!InRange(address))
    return false;
  bool wasSet = false;
  bool releaseDue = false;
  {
    ReadSection section;
    Leaf* leaf = LookupLeaf(address);
    if (leaf == nullptr)
      return false;
    // Only the cleared bit of the old value is used: one bit-test-and-reset
    // instead of a compare-and-swap loop.
    const uint32_t bit = BitOf(address);
    std::atomic<uint32_t>& word = WordOf(leaf, address);
    wasSet = (word.fetch_and(~bit, std::memory_order_acq_rel) & bit) != 0;
    // Of threads clearing one word at once, the last sees it empty.
    if (wasSet && word.load(std::memory_order_relaxed) == 0 && IsEmptyAfterClearing(leaf, WordIndex(address)))
      releaseDue = AddEmptyLeaf(leaf);
  }
  // Outside the section: the release waits for every thread inside one.
  if (releaseDue)
    ReleaseEmptyLeaves();
  return wasSet;
}

bool AddressOwnershipMap::IsMarked(const void* pointer) const
{
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  if (!InRange(address))
    return false;
  ReadSection section;
  Leaf* leaf = LookupLeaf(address);
  return leaf != nullptr && (WordOf(leaf, address).load(std::memory_order_acquire) & BitOf(address)) != 0;
}

bool AddressOwnershipMap::AddEmptyLeaf(Leaf* leaf)
{
  // A leaf that empties again and again while queued costs one load.
  if (leaf->queued.load(std::memory_order_relaxed) != 0 || leaf->queued.exchange(1, std::memory_order_acq_rel) != 0)
    return false;
  Leaf* head = m_EmptyLeaves.load(std::memory_order_relaxed);
  do
    leaf->nextEmpty = head;
  while (!m_EmptyLeaves.compare_exchange_weak(head, leaf, std::memory_order_release, std::memory_order_relaxed));
  return m_EmptyLeafCount.fetch_add(1, std::memory_order_relaxed) + 1 >= kReleaseBatch;
}

void AddressOwnershipMap::ReleaseEmptyLeaves()
{
  // Without the process-wide barrier no release is safe: leaves stay (and
  // stay queued, so they are not queued again).
  if (m_EmptyLeaves.load(std::memory_order_relaxed) == nullptr || !ProcessBarrierAvailable())
    return;
  if (m_Releasing.exchange(true, std::memory_order_acquire))
    return; // another thread is releasing
  Leaf* released = nullptr;
  uint32_t taken = 0;
  for (Leaf* leaf = m_EmptyLeaves.exchange(nullptr, std::memory_order_acquire); leaf != nullptr;)
  {
    Leaf* next = leaf->nextEmpty;
    ++taken;
    leaf->dead.store(1, std::memory_order_seq_cst);
    if (IsEmpty(leaf))
    {
      leaf->nextEmpty = released;
      released = leaf;
    }
    else
    {
      // Marked again meanwhile: it lives on, and may be queued again.
      leaf->dead.store(0, std::memory_order_release);
      leaf->queued.store(0, std::memory_order_release);
    }
    leaf = next;
  }
  m_EmptyLeafCount.fetch_sub(taken, std::memory_order_relaxed);
  if (released != nullptr)
  {
    // Remembered leaves are dropped before the unlink (a thread that finds
    // the new leaf cannot use the old one) and after it (one remembered
    // during the unlink is not used again).
    gLeafGeneration.fetch_add(1, std::memory_order_acq_rel);
    for (Leaf* leaf = released; leaf != nullptr; leaf = leaf->nextEmpty)
      leaf->slot->store(nullptr, std::memory_order_release);
    gLeafGeneration.fetch_add(1, std::memory_order_acq_rel);
    WaitForReaders();
    while (released != nullptr)
    {
      Leaf* next = released->nextEmpty;
      LowLevelAllocator::Free(released);
      m_TableBytes.fetch_sub(sizeof(Leaf), std::memory_order_relaxed);
      released = next;
    }
  }
  m_Releasing.store(false, std::memory_order_release);
}
