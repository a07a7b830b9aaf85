/*
 * Sums per-thread shards into one allocator's used bytes, live count and peak. A thread starts on
 * the shared shard; its first update there tries to lease a private shard from a process-wide bit
 * mask, and if it wins one, its updates bypass the slow paths here until it ends. A returned shard
 * keeps its counts for the next owner.
 */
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
  // The relaxed reads are no snapshot: seeing another thread's free of 100 bytes but not the
  // matching allocation gives -100, reported as 0.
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
    // Pairs with the acquire in LeaseShard: the next owner updates by plain load and store, so it
    // must see this thread's last counts.
    gFreeShards.fetch_or(uint32_t(1) << owned, std::memory_order_release);
  }
};
} // namespace

bool AllocationStatistics::LeaseShard()
{
  static thread_local bool tried __attribute__((tls_model("initial-exec"))) = false;
  if (tried)
    return false;
  // Never reset, so a thread whose lease has ended cannot take a second one that nothing would
  // return.
  tried = true;
  size_t& index = ThreadShardIndex();
  uint32_t free = gFreeShards.load(std::memory_order_relaxed);
  while (free != 0)
  {
    // The lowest set bit: for free = 0b0110 it is 0b0010, which leases shard 1.
    const uint32_t bit = free & (~free + 1);
    if (gFreeShards.compare_exchange_weak(free, free & ~bit, std::memory_order_acquire, std::memory_order_relaxed))
    {
      static thread_local ShardLease lease{nullptr};
      lease.index = &index;
      index = static_cast<size_t>(__builtin_ctz(bit));
      return true;
    }
  }
  return false;
}

void AllocationStatistics::AddShared(size_t size)
{
  if (LeaseShard())
  {
    // The index now names the leased shard, so this takes the plain path and does not come back
    // here.
    Add(size);
    return;
  }
  Shard& shard = m_Shards[kSharedShard];
  const int64_t used = shard.used.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) +
                       static_cast<int64_t>(size);
  shard.live.fetch_add(1, std::memory_order_relaxed);
  NoteUsed(shard, used);
}

void AllocationStatistics::RemoveShared(size_t size)
{
  if (LeaseShard())
  {
    Remove(size);
    return;
  }
  Shard& shard = m_Shards[kSharedShard];
  shard.used.fetch_sub(static_cast<int64_t>(size), std::memory_order_relaxed);
  shard.live.fetch_sub(1, std::memory_order_relaxed);
}
