#pragma once
// One thread's share of the queued job groups: a fixed ring that its owning
// thread pushes and pops at the newest end while any other thread steals
// from the oldest end (the work-stealing deque of Chase and Lev). A thread
// that schedules and at once waits for a group takes it back without
// touching a shared queue, and idle workers spread older groups among
// themselves.
//
// Threading: Push, Pop and PeekNewest only on the owning thread; Steal,
// StealIfOldest and IsEmpty on any thread. Only the owner and one successful thief can get an
// entry: every entry leaves exactly once.
// Ownership: entries are borrowed pointers; the deque frees nothing.
#include <cstdint>

struct JobGroup;

class JobGroupDeque
{
public:
  static constexpr int64_t kCapacity = 1024; // entries; Push fails beyond

  // False when the ring is full (the caller queues elsewhere).
  bool Push(JobGroup* group);
  // The newest entry, or null when empty or a thief took the last one.
  JobGroup* Pop();
  // The newest entry as the owner sees it, without taking it.
  JobGroup* PeekNewest() const;
  // The oldest entry, or null when empty.
  JobGroup* Steal();
  // Takes the oldest entry only when it is group; answers whether it did.
  bool StealIfOldest(const JobGroup* group);
  // A hint: another thread may push or take meanwhile.
  bool IsEmpty() const;

private:
  // Top (oldest, advanced by thieves) and bottom (one past the newest,
  // moved by the owner) sit on their own cache lines.
  alignas(64) int64_t m_Top = 0;
  alignas(64) int64_t m_Bottom = 0;
  int64_t m_TopSeen = 0; // the owner's last read of top: a push reads top only when this says full
  alignas(64) JobGroup* m_Entries[kCapacity] = {};
};
