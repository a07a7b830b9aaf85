#include "Runtime/Foundation/Jobs/JobRecordPool.h"

#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
JobRecordBlock* BlockOfLink(AtomicNode* link)
{
  return reinterpret_cast<JobRecordBlock*>(link);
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
  // Blocks go into the full stack only while they hold records.
  JobRecordBlock* block = TakeFullBlock();
  if (block == nullptr)
    return nullptr;
  AtomicNode* record = block->records[--block->count];
  GiveBlock(block);
  return record;
}

AtomicNode* JobRecordCache::TakeFromPool(JobRecordPool& pool)
{
  if (m_Taken != nullptr)
    pool.GiveBlock(m_Taken);
  m_Taken = pool.TakeFullBlock();
  if (m_Taken == nullptr)
    return pool.Take();
  // The block comes from the thread that filled it: all its lines are
  // fetched at once rather than one miss per eight records.
  const char* lines = reinterpret_cast<const char*>(m_Taken);
  for (size_t offset = 64; offset < sizeof(JobRecordBlock); offset += 64)
    __builtin_prefetch(lines + offset);
  for (uint32_t i = 1; i <= kFetchAhead && i < m_Taken->count; ++i)
    PrefetchForWriting(m_Taken->records[m_Taken->count - 1 - i]);
  return TakeFrom(*m_Taken);
}

void JobRecordCache::StartFreedBlock(JobRecordPool& pool)
{
  if (m_Freed != nullptr)
    pool.GiveBlock(m_Freed);
  // The block just emptied by Take, when there is one, saves a trip to the
  // pool.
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

void JobRecordCache::Flush(JobRecordPool& pool)
{
  if (m_Freed != nullptr)
    pool.GiveBlock(m_Freed);
  if (m_Taken != nullptr)
    pool.GiveBlock(m_Taken);
  m_Freed = m_Taken = nullptr;
}
