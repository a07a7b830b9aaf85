#include "Runtime/Foundation/Jobs/JobGroupDeque.h"

// Memory orders follow Le, Pop, Cohen and Zappa Nardelli, "Correct and
// efficient work-stealing for weak memory models" (2013), for a ring that
// never grows. Entries are read and written atomically: a thief may read a
// slot that the owner is about to reuse, and then fails its top update.

namespace
{
constexpr int64_t kMask = JobGroupDeque::kCapacity - 1;
static_assert((JobGroupDeque::kCapacity & kMask) == 0, "the capacity is a power of two");
} // namespace

bool JobGroupDeque::Push(JobGroup* group)
{
  int64_t bottom = __atomic_load_n(&m_Bottom, __ATOMIC_RELAXED);
  if (bottom - m_TopSeen >= kCapacity)
  {
    // Top only grows, so a stale value errs on the full side.
    m_TopSeen = __atomic_load_n(&m_Top, __ATOMIC_ACQUIRE);
    if (bottom - m_TopSeen >= kCapacity)
      return false;
  }
  __atomic_store_n(&m_Entries[bottom & kMask], group, __ATOMIC_RELAXED);
  __atomic_store_n(&m_Bottom, bottom + 1, __ATOMIC_RELEASE);
  return true;
}

JobGroup* JobGroupDeque::Pop()
{
  // An empty ring stays empty (only the owner adds): no barrier for it.
  if (IsEmpty())
    return nullptr;
  int64_t bottom = __atomic_load_n(&m_Bottom, __ATOMIC_RELAXED) - 1;
  // The store and the top read must not pass each other (a thief does the
  // reverse): a sequentially consistent exchange orders them.
  __atomic_exchange_n(&m_Bottom, bottom, __ATOMIC_SEQ_CST);
  int64_t top = __atomic_load_n(&m_Top, __ATOMIC_SEQ_CST);
  if (top > bottom)
  {
    __atomic_store_n(&m_Bottom, bottom + 1, __ATOMIC_RELEASE);
    return nullptr;
  }
  JobGroup* group = __atomic_load_n(&m_Entries[bottom & kMask], __ATOMIC_RELAXED);
  if (top == bottom)
  {
    // The last entry: the owner and the thieves race for it through top.
    if (!__atomic_compare_exchange_n(&m_Top, &top, top + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
      group = nullptr;
    __atomic_store_n(&m_Bottom, bottom + 1, __ATOMIC_RELEASE);
  }
  return group;
}

JobGroup* JobGroupDeque::PeekNewest() const
{
  int64_t bottom = __atomic_load_n(&m_Bottom, __ATOMIC_RELAXED);
  if (bottom <= __atomic_load_n(&m_Top, __ATOMIC_ACQUIRE))
    return nullptr;
  return __atomic_load_n(&m_Entries[(bottom - 1) & kMask], __ATOMIC_RELAXED);
}

JobGroup* JobGroupDeque::Steal()
{
  // A lost race with another thief (or the owner) tries again while
  // entries remain: a thief that gave up might go to sleep with work left.
  for (;;)
  {
    int64_t top = __atomic_load_n(&m_Top, __ATOMIC_SEQ_CST);
    int64_t bottom = __atomic_load_n(&m_Bottom, __ATOMIC_SEQ_CST);
    if (top >= bottom)
      return nullptr;
    JobGroup* group = __atomic_load_n(&m_Entries[top & kMask], __ATOMIC_ACQUIRE);
    if (__atomic_compare_exchange_n(&m_Top, &top, top + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
      return group;
  }
}

bool JobGroupDeque::IsEmpty() const
{
  return __atomic_load_n(&m_Top, __ATOMIC_ACQUIRE) >= __atomic_load_n(&m_Bottom, __ATOMIC_ACQUIRE);
}

bool JobGroupDeque::StealIfOldest(const JobGroup* group)
{
  // The slot at top cannot change while top does not (the owner only
  // writes it once the ring has room past it), so a successful update
  // removed the entry just compared.
  int64_t top = __atomic_load_n(&m_Top, __ATOMIC_SEQ_CST);
  int64_t bottom = __atomic_load_n(&m_Bottom, __ATOMIC_SEQ_CST);
  if (top >= bottom || __atomic_load_n(&m_Entries[top & kMask], __ATOMIC_ACQUIRE) != group)
    return false;
  return __atomic_compare_exchange_n(&m_Top, &top, top + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED);
}
