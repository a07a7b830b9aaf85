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

JobGroup* JobGroupRing::Take()
{
  // The slot is written before a lost race too: only a take counts.
  JobGroup* group = nullptr;
  return TakeOldest(1, 1, false, AnyEntry, &group) == 1 ? group : nullptr;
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
