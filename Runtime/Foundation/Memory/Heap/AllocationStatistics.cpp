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

namespace
{
// Bit i set: owned shard i is free. The shared shard is never leased.
std::atomic<uint32_t> gFreeShards{(uint32_t(1) << AllocationStatistics::kSharedShard) - 1};

// Gives the thread's shard back when the thread ends.
struct ShardLease
{
  size_t* index;
  ~ShardLease()
  {
    const size_t owned = *index;
    *index = AllocationStatistics::kSharedShard; // later frees of this thread go shared
    gFreeShards.fetch_or(uint32_t(1) << owned, std::memory_order_release);
  }
};
} // namespace

size_t AllocationStatistics::LeaseShard()
{
  size_t& index = ThreadShardIndex();
  index = kSharedShard; // also covers allocations made while the lease is set up
  uint32_t free = gFreeShards.load(std::memory_order_relaxed);
  while (free != 0)
  {
    const uint32_t bit = free & (~free + 1);
    if (gFreeShards.compare_exchange_weak(free, free & ~bit, std::memory_order_acquire, std::memory_order_relaxed))
    {
      static thread_local ShardLease lease{nullptr};
      lease.index = &index;
      index = static_cast<size_t>(__builtin_ctz(bit));
      break;
    }
  }
  return index;
}
