#include "Runtime/Foundation/Jobs/JobGroupRing.h"

#include <algorithm>

namespace
{
constexpr int64_t kMask = JobGroupRing::kCapacity - 1;
static_assert((JobGroupRing::kCapacity & kMask) == 0, "the capacity is a power of two");

uintptr_t LapTag(int64_t position)
{
  return static_cast<uintptr_t>(position / JobGroupRing::kCapacity) & 1;
}
} // namespace

JobGroupRing::JobGroupRing()
{
  // Lap -1: no cell holds an entry for the first lap's positions.
  for (int64_t i = 0; i < kCapacity; ++i)
    m_Cells[i] = 1;
}

JobGroup* JobGroupRing::EntryAt(int64_t position) const
{
  // Acquire: the entry's record was written before the cell was filled.
  const uintptr_t cell = __atomic_load_n(&m_Cells[position & kMask], __ATOMIC_ACQUIRE);
  if ((cell & 1) != LapTag(position))
    return nullptr;
  return reinterpret_cast<JobGroup*>(cell & ~uintptr_t(1));
}

bool JobGroupRing::Push(JobGroup* group)
{
  const int64_t tail = m_Tail;
  if (tail - m_KnownHead >= kCapacity)
  {
    // Acquire: the takers that moved the head past a cell have read it.
    m_KnownHead = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
    if (tail - m_KnownHead >= kCapacity)
      return false;
  }
  __atomic_store_n(&m_Cells[tail & kMask], reinterpret_cast<uintptr_t>(group) | LapTag(tail), __ATOMIC_RELEASE);
  m_Tail = tail + 1;
  return true;
}

uint32_t JobGroupRing::TakeOldest(uint32_t wanted, const JobGroup* first, JobGroup** groups)
{
  for (;;)
  {
    const int64_t head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
    // The filled cells from the head on are this lap's entries until the
    // head moves past them: the owner refills a cell only once the head is
    // beyond it, and then the compare-and-swap below fails, so a cell read
    // here after its refill is never used.
    uint32_t found = 0;
    const uint32_t limit = first != nullptr ? 1 : wanted;
    while (found < limit && EntryAt(head + found) != nullptr)
      ++found;
    if (found == 0 && HeadMovedFrom(head))
      continue;
    const uint32_t count = first != nullptr ? found : (found + 1) / 2; // half of what is there
    for (uint32_t i = 0; i < count; ++i)
      groups[i] = EntryAt(head + i);
    if (count == 0 || (first != nullptr && groups[0] != first))
      return 0;
    int64_t expected = head;
    if (__atomic_compare_exchange_n(&m_Head, &expected, head + count, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
      return count;
    if (first != nullptr)
      return 0;
  }
}

JobGroup* JobGroupRing::Take()
{
  // The slot is written before a lost race too: only a take counts.
  JobGroup* group = nullptr;
  return TakeOldest(1, nullptr, &group) == 1 ? group : nullptr;
}

bool JobGroupRing::TakeIfOldest(const JobGroup* group)
{
  JobGroup* taken = nullptr;
  return TakeOldest(1, group, &taken) == 1;
}

uint32_t JobGroupRing::TakeBatch(JobGroup** groups)
{
  return TakeOldest(2 * kMaxBatch, nullptr, groups);
}

bool JobGroupRing::HeadMovedFrom(int64_t head) const
{
  // A cell refilled for the next lap reads as unfilled too: the head read
  // before it was stale by a whole lap, and reads ahead of it now.
  return __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE) != head;
}

bool JobGroupRing::IsEmpty() const
{
  for (;;)
  {
    const int64_t head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
    if (EntryAt(head) != nullptr)
      return false;
    if (!HeadMovedFrom(head))
      return true;
  }
}
