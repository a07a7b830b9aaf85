#pragma once
// One thread's share of the queued job groups: a fixed ring that only its
// owning thread fills, at the newest end, and that any thread (the owner
// included) empties from the oldest end. Filling writes the cell and the
// filling position; takers advance a shared taking position by
// compare-and-swap, one group or several at once (an idle worker takes half
// of what it finds, so a thread that schedules a burst of groups sees its
// cells taken in batches rather than one by one), and hand each cell back
// through its own sequence number. The two positions and the cells lie on
// separate cache lines: a thread looking for work reads the positions
// alone.
//
// Threading: Push only on the owning thread; every Take* and IsEmpty on any
// thread. Each pushed entry is taken exactly once.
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
  struct Cell
  {
    // position + kCapacity once the cell was taken for that position and
    // may be filled again (it starts at its index: free).
    int64_t sequence;
    JobGroup* group;
  };

  // Takes up to wanted of the oldest entries (half of those there when
  // first is null; only the oldest, and only when it is first, otherwise);
  // answers how many it took. groups may be written even when it took none.
  uint32_t TakeOldest(uint32_t wanted, const JobGroup* first, JobGroup** groups);

  alignas(64) int64_t m_Head = 0; // the oldest entry; takers move it
  alignas(64) int64_t m_Tail = 0; // one past the newest; the owner moves it
  alignas(64) Cell m_Cells[kCapacity];
};
