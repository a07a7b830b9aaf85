#include "Runtime/Foundation/Jobs/JobGroupRing.h"

#include <algorithm>

namespace
{
constexpr int64_t kMask = JobGroupRing::kCapacity - 1;
static_assert((JobGroupRing::kCapacity & kMask) == 0, "the capacity is a power of two");
} // namespace

JobGroupRing::JobGroupRing()
{
  for (int64_t i = 0; i < kCapacity; ++i)
  {
    m_Cells[i].sequence = i;
    m_Cells[i].group = nullptr;
  }
}

bool JobGroupRing::Push(JobGroup* group)
{
  // Only the owner moves the tail.
  const int64_t tail = __atomic_load_n(&m_Tail, __ATOMIC_RELAXED);
  Cell& cell = m_Cells[tail & kMask];
  // A cell not yet handed back by the thread that took it counts as full.
  if (__atomic_load_n(&cell.sequence, __ATOMIC_ACQUIRE) != tail)
    return false;
  __atomic_store_n(&cell.group, group, __ATOMIC_RELAXED);
  __atomic_store_n(&m_Tail, tail + 1, __ATOMIC_RELEASE);
  return true;
}

uint32_t JobGroupRing::TakeOldest(uint32_t wanted, const JobGroup* first, JobGroup** groups)
{
  for (;;)
  {
    const int64_t head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
    const int64_t tail = __atomic_load_n(&m_Tail, __ATOMIC_ACQUIRE);
    if (head >= tail)
      return 0;
    uint32_t count = static_cast<uint32_t>(std::min<int64_t>(tail - head, wanted));
    if (first == nullptr)
      count = (count + 1) / 2; // half of what is there
    else
      count = 1;
    // The cells from the head to the tail read hold this round's entries
    // until the head moves past them: the owner refills a cell only after
    // its taker handed it back.
    for (uint32_t i = 0; i < count; ++i)
      groups[i] = __atomic_load_n(&m_Cells[(head + i) & kMask].group, __ATOMIC_RELAXED);
    if (first != nullptr && groups[0] != first)
      return 0;
    int64_t expected = head;
    if (!__atomic_compare_exchange_n(&m_Head, &expected, head + count, false, __ATOMIC_SEQ_CST,
                                     __ATOMIC_RELAXED))
    {
      if (first != nullptr)
        return 0;
      continue;
    }
    for (uint32_t i = 0; i < count; ++i)
      __atomic_store_n(&m_Cells[(head + i) & kMask].sequence, head + i + kCapacity, __ATOMIC_RELEASE);
    return count;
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

bool JobGroupRing::IsEmpty() const
{
  return __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE) >= __atomic_load_n(&m_Tail, __ATOMIC_ACQUIRE);
}
