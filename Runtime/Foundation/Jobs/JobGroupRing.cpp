#include "Runtime/Foundation/Jobs/JobGroupRing.h"

JobGroupRing::JobGroupRing()
{
  // Lap -1: no cell holds an entry for the first lap's positions.
  for (int64_t i = 0; i < kCapacity; ++i)
    m_Cells[i] = 1;
}

bool JobGroupRing::SeesFreeCell(int64_t tail)
{
  // Acquire: the takers that moved the head past a cell have read it.
  m_KnownHead = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
  return tail - m_KnownHead < kCapacity;
}

uint32_t JobGroupRing::TakeOldest(uint32_t wanted, uint32_t minimum, bool half, JobGroup** groups)
{
  for (;;)
  {
    const int64_t head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
    // The filled cells from the head on are this lap's entries until the
    // head moves past them: the owner refills a cell only once the head is
    // beyond it, and then the compare-and-swap below fails, so a cell read
    // here after its refill is never used.
    uint32_t found = 0;
    while (found < wanted && EntryAt(head + found) != nullptr)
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

JobGroup* JobGroupRing::Take()
{
  // The slot is written before a lost race too: only a take counts.
  JobGroup* group = nullptr;
  return TakeOldest(1, 1, false, &group) == 1 ? group : nullptr;
}

uint32_t JobGroupRing::TakeBatch(JobGroup** groups, uint32_t minimum)
{
  return TakeOldest(2 * kMaxBatch, minimum, true, groups);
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
