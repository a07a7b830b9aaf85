#pragma once
// One thread's share of the queued job groups: a fixed ring that only its
// owning thread fills, at the newest end, and that any thread (the owner
// included) empties from the oldest end. Filling writes one cell: each
// cell holds its entry tagged with the parity of the lap it was filled in,
// so a thread looking for work tells a filled cell from a stale one by the
// cell alone and never reads the filling position (which stays the
// owner's). Takers read the cells from the oldest on and then advance a
// shared taking position by compare-and-swap, one group or several at once
// (an idle worker takes half of what it finds, so a thread that schedules a
// burst of groups sees its cells taken in batches rather than one by one).
// Takers write nothing else: a cell counts as free again once the taking
// position has passed it, and the owner reads that position only when the
// ring looks full by the copy it keeps. So a burst of pushes shares a cache
// line with the takers only where they meet the newest cells, once per
// line of cells, not once per push.
//
// Threading: Push only on the owning thread; every Take* and IsEmpty on any
// thread. Each pushed entry is taken exactly once. Entries are at least
// 2-byte aligned (the lap tag uses the low bit).
// Ownership: entries are borrowed pointers; the ring frees nothing.
#include <cstdint>

#include "Runtime/Foundation/Threads/Atomic.h"

struct JobGroup;

class JobGroupRing
{
public:
  static constexpr int64_t kCapacity = 1024; // entries; Push fails beyond
  static constexpr uint32_t kMaxBatch = 64; // the most groups TakeBatch takes

  JobGroupRing();

  // False when the ring is full (the caller queues elsewhere).
  bool Push(JobGroup* group)
  {
    const int64_t tail = m_Tail;
    if (tail - m_KnownHead >= kCapacity && !SeesFreeCell(tail))
      return false;
    // Every cell line was read by the takers of the previous lap: asking
    // for a line a few lines ahead in the state that lets this thread
    // write it keeps the first write into each line from waiting for it.
    PrefetchForWriting(&m_Cells[(tail + kFetchAheadCells) & kMask]);
    // Release: the group's record was written before.
    __atomic_store_n(&m_Cells[tail & kMask], reinterpret_cast<uintptr_t>(group) | LapTag(tail), __ATOMIC_RELEASE);
    m_Tail = tail + 1;
    return true;
  }
  // The oldest entry, or null when empty.
  JobGroup* Take();
  // Takes the oldest entry only when it is group; answers whether it did.
  bool TakeIfOldest(const JobGroup* group)
  {
    JobGroup* taken = nullptr;
    return TakeOldest(1, 1, false, [group](const JobGroup* entry) { return entry == group; }, &taken) == 1;
  }
  // Takes about half of the oldest entries (at least one, at most
  // kMaxBatch) into groups, oldest first, when there are at least minimum;
  // answers how many.
  uint32_t TakeBatch(JobGroup** groups, uint32_t minimum = 1)
  {
    return TakeOldest(2 * kMaxBatch, minimum, true, AnyEntry, groups);
  }
  // Takes the oldest entries as long as accept(entry) holds (at most
  // kMaxBatch) into groups, oldest first; answers how many.
  template <class Accept>
  uint32_t TakeOldestWhile(Accept accept, JobGroup** groups)
  {
    return TakeOldest(kMaxBatch, 1, false, accept, groups);
  }
  // A hint: another thread may push or take meanwhile.
  bool IsEmpty() const;

private:
  static bool AnyEntry(const JobGroup*) { return true; }
  // Takes up to wanted of the oldest entries for which accept holds, half
  // of those there when half is set (so at most kMaxBatch when wanted is
  // twice that), none when there are fewer than minimum; answers how many
  // it took. groups may be written even when it took none.
  template <class Accept>
  uint32_t TakeOldest(uint32_t wanted, uint32_t minimum, bool half, Accept accept, JobGroup** groups)
  {
    for (;;)
    {
      const int64_t head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
      // The filled cells from the head on are this lap's entries until the
      // head moves past them: the owner refills a cell only once the head
      // is beyond it, and then the compare-and-swap below fails, so a cell
      // read here after its refill is never used.
      uint32_t found = 0;
      for (JobGroup* entry; found < wanted && (entry = EntryAt(head + found)) != nullptr && accept(entry);)
        ++found;
      if (found < minimum)
      {
        if (found == 0 && HeadMovedFrom(head))
          continue;
        return 0;
      }
      const uint32_t count = half ? (found + 1) / 2 : found;
      for (uint32_t i = 0; i < count; ++i)
        groups[i] = EntryAt(head + i);
      int64_t expected = head;
      if (__atomic_compare_exchange_n(&m_Head, &expected, head + count, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
        return count;
    }
  }
  static constexpr int64_t kMask = kCapacity - 1;
  static constexpr int64_t kCellsPerLine = 64 / sizeof(uintptr_t);
  static constexpr int64_t kFetchAheadCells = 2 * kCellsPerLine;
  static_assert((kCapacity & kMask) == 0, "the capacity is a power of two");

  static uintptr_t LapTag(int64_t position) { return static_cast<uintptr_t>(position / kCapacity) & 1; }
  // The entry in the cell of position when it was filled for that
  // position, else null.
  JobGroup* EntryAt(int64_t position) const
  {
    // Acquire: the entry's record was written before the cell was filled.
    const uintptr_t cell = __atomic_load_n(&m_Cells[position & kMask], __ATOMIC_ACQUIRE);
    if ((cell & 1) != LapTag(position))
      return nullptr;
    return reinterpret_cast<JobGroup*>(cell & ~uintptr_t(1));
  }
  // The owner's look at the head when the ring seems full by its copy:
  // answers whether the cell of tail is free.
  bool SeesFreeCell(int64_t tail);
  // Whether the head is no longer the one read before (an empty-looking
  // cell is then looked at again).
  bool HeadMovedFrom(int64_t head) const;

  alignas(64) int64_t m_Head = 0; // the oldest entry; takers move it
  // The owner's alone: one past the newest entry, and its last look at
  // m_Head.
  alignas(64) int64_t m_Tail = 0;
  int64_t m_KnownHead = 0;
  // Entry address | lap parity (the lap of position p: p / kCapacity).
  alignas(64) uintptr_t m_Cells[kCapacity];
};
