#include "Runtime/Foundation/Jobs/JobRecordPool.h"

#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"

// A block lies in one of the pool's stacks (linked through its node) or in
// one thread's cache; its records are written and read only by the thread
// holding it, and the stacks carry them from one holder to the next.
struct alignas(64) JobRecordBlock
{
  AtomicNode link;
  uint32_t count = 0;
  AtomicNode* records[JobRecordPool::kBlockRecords];
};

namespace
{
// How many records ahead of the one handed out the cache fetches (for
// writing): enough to cover a transfer from another processor while the
// caller fills the records before it.
constexpr uint32_t kFetchAhead = 6;

JobRecordBlock* BlockOfLink(AtomicNode* link)
{
  return reinterpret_cast<JobRecordBlock*>(link);
}

// Asks for the record's first cache line in the state that lets this
// processor write it (a plain prefetch would share the line, and the first
// write would still have to wait for the other copies to go).
void FetchForWriting(const JobRecordBlock* block, uint32_t index)
{
  const char* record = reinterpret_cast<const char*>(block->records[index]);
#if defined(__x86_64__)
  asm volatile("prefetchw %0" : : "m"(*record));
#else
  __builtin_prefetch(record, 1);
#endif
}
} // namespace

JobRecordPool::~JobRecordPool()
{
  while (AtomicNode* link = m_Empty.Pop())
  {
    BlockOfLink(link)->~JobRecordBlock();
    FreeMemory(link, kMemThread);
  }
}

void JobRecordPool::Give(AtomicNode* record)
{
  m_Loose.Push(record);
}

AtomicNode* JobRecordPool::Take()
{
  return m_Loose.Pop();
}

JobRecordBlock* JobRecordPool::TakeFullBlock()
{
  return BlockOfLink(m_Full.Pop());
}

JobRecordBlock* JobRecordPool::TakeEmptyBlock()
{
  if (AtomicNode* link = m_Empty.Pop())
    return BlockOfLink(link);
  return new (AllocateMemory(sizeof(JobRecordBlock), alignof(JobRecordBlock), kMemThread, 0, __FILE__, __LINE__))
    JobRecordBlock();
}

void JobRecordPool::GiveBlock(JobRecordBlock* block)
{
  (block->count != 0 ? m_Full : m_Empty).Push(&block->link);
}

AtomicNode* JobRecordPool::TakeAny()
{
  if (AtomicNode* record = m_Loose.Pop())
    return record;
  while (JobRecordBlock* block = TakeFullBlock())
  {
    if (block->count == 0)
    {
      m_Empty.Push(&block->link);
      continue;
    }
    AtomicNode* record = block->records[--block->count];
    GiveBlock(block);
    return record;
  }
  return nullptr;
}

AtomicNode* JobRecordCache::Take(JobRecordPool& pool)
{
  JobRecordBlock* block = m_Freed != nullptr && m_Freed->count != 0 ? m_Freed : m_Taken;
  if (block == nullptr || block->count == 0)
  {
    if (m_Taken != nullptr)
      pool.GiveBlock(m_Taken);
    m_Taken = block = pool.TakeFullBlock();
    if (block == nullptr)
      return pool.Take();
    for (uint32_t i = 1; i <= kFetchAhead && i < block->count; ++i)
      FetchForWriting(block, block->count - 1 - i);
  }
  const uint32_t index = --block->count;
  if (index >= kFetchAhead)
    FetchForWriting(block, index - kFetchAhead);
  return block->records[index];
}

void JobRecordCache::Give(AtomicNode* record, JobRecordPool& pool)
{
  if (m_Freed == nullptr || m_Freed->count == JobRecordPool::kBlockRecords)
  {
    if (m_Freed != nullptr)
      pool.GiveBlock(m_Freed);
    // The block just emptied by Take, when there is one, saves a trip to
    // the pool.
    if (m_Taken != nullptr && m_Taken->count == 0)
    {
      m_Freed = m_Taken;
      m_Taken = nullptr;
    }
    else
    {
      m_Freed = pool.TakeEmptyBlock();
    }
  }
  m_Freed->records[m_Freed->count++] = record;
}

void JobRecordCache::Flush(JobRecordPool& pool)
{
  if (m_Freed != nullptr)
    pool.GiveBlock(m_Freed);
  if (m_Taken != nullptr)
    pool.GiveBlock(m_Taken);
  m_Freed = m_Taken = nullptr;
}
