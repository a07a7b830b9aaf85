#include "Runtime/Foundation/Memory/Heap/AllocationStatistics.h"

#include <cstdlib>
#include <new>

#include "Runtime/Foundation/Memory/LowLevelAllocator.h"

AllocationStatistics::AllocationStatistics()
{
  // Straight from the system heap: this runs while the memory manager
  // itself is being built.
  void* table = nullptr;
  if (posix_memalign(&table, alignof(Shard), kShardCount * sizeof(Shard)) != 0)
    std::abort();
  m_Shards = static_cast<Shard*>(table);
  for (size_t i = 0; i < kShardCount; ++i)
    new (&m_Shards[i]) Shard();
}

AllocationStatistics::~AllocationStatistics()
{
  LowLevelAllocator::Free(m_Shards);
}

size_t AllocationStatistics::GetUsed() const
{
  int64_t total = 0;
  for (size_t i = 0; i < kShardCount; ++i)
    total += m_Shards[i].used.load(std::memory_order_relaxed);
  return total > 0 ? static_cast<size_t>(total) : 0;
}

uint32_t AllocationStatistics::GetLive() const
{
  int64_t total = 0;
  for (size_t i = 0; i < kShardCount; ++i)
    total += m_Shards[i].live.load(std::memory_order_relaxed);
  return total > 0 ? static_cast<uint32_t>(total) : 0;
}

size_t AllocationStatistics::GetPeak()
{
  RaisePeak(GetUsed());
  return m_Peak.load(std::memory_order_relaxed);
}

void AllocationStatistics::RaisePeak(size_t used)
{
  size_t peak = m_Peak.load(std::memory_order_relaxed);
  while (used > peak && !m_Peak.compare_exchange_weak(peak, used, std::memory_order_relaxed))
  {
  }
}
