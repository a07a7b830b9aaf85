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

struct JobGroup;

class JobGroupRing
{
public:
  static constexpr int64_t kCapacity = 1024; // entries; Push fails beyond
  static constexpr uint32_t kMaxBatch = 64; // the most groups TakeBatch takes

  JobGroupRing();

  // False when the ring is full (the caller queues elsewhere).
  bool Push(JobGroup* group);
  // The oldest entry, or null when empty.
  JobGroup* Take();
  // Takes the oldest entry only when it is group; answers whether it did.
  bool TakeIfOldest(const JobGroup* group);
  // Takes about half of the oldest entries (at least one, at most
  // kMaxBatch) into groups, oldest first; answers how many.
  uint32_t TakeBatch(JobGroup** groups);
  // A hint: another thread may push or take meanwhile.
  bool IsEmpty() const;

private:
  // Takes up to wanted of the oldest entries (half of those there when
  // first is null; only the oldest, and only when it is first, otherwise);
  // answers how many it took. groups may be written even when it took none.
  uint32_t TakeOldest(uint32_t wanted, const JobGroup* first, JobGroup** groups);
  // The entry in the cell of position when it was filled for that
  // position, else null.
  JobGroup* EntryAt(int64_t position) const;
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
