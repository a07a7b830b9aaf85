#pragma once
// Used bytes, live block count and peak of one heap allocator, kept in
// cache-line-sized shards so that threads allocating at once do not fight
// over one counter. A thread leases a shard of its own and updates it with
// plain stores; when none is free it uses the last, shared shard and
// updates it atomically. A thread's lease ends with the thread (its later
// updates go to the shared shard); the shard keeps its counts for the next
// owner. Shard indices are common to every allocator. Readers fold the
// shards together.
//
// Used bytes and live count are exact at any quiet moment. The peak is
// exact for a single allocating thread; while several threads allocate it
// is the largest total seen whenever a shard passed its own high mark (and
// at every read), which can lag a short-lived simultaneous peak.
//
// Threading: any thread. Ownership: the shard table comes from the system
// heap and is freed by the destructor.
#include <atomic>
#include <cstddef>
#include <cstdint>

class AllocationStatistics
{
public:
  static constexpr size_t kShardCount = 16;
  static constexpr size_t kSharedShard = kShardCount - 1; // the others are leased to one thread each

  AllocationStatistics();
  ~AllocationStatistics();
  AllocationStatistics(const AllocationStatistics&) = delete;
  AllocationStatistics& operator=(const AllocationStatistics&) = delete;

  void Add(size_t size)
  {
    const size_t index = CurrentShardIndex();
    Shard& shard = m_Shards[index];
    int64_t used;
    if (__builtin_expect(index != kSharedShard, 1))
    {
      // Only this thread writes its own shard: no read-modify-write needed.
      used = shard.used.load(std::memory_order_relaxed) + static_cast<int64_t>(size);
      shard.used.store(used, std::memory_order_relaxed);
      shard.live.store(shard.live.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    else
    {
      used = shard.used.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) + static_cast<int64_t>(size);
      shard.live.fetch_add(1, std::memory_order_relaxed);
    }
    // Only growth past this shard's own high mark can make a new total peak
    // for a single thread; steady alloc/free pairs never fold.
    if (__builtin_expect(used > shard.high.load(std::memory_order_relaxed), 0))
    {
      shard.high.store(used, std::memory_order_relaxed);
      RaisePeak(GetUsed());
    }
  }
  void Remove(size_t size)
  {
    const size_t index = CurrentShardIndex();
    Shard& shard = m_Shards[index];
    if (__builtin_expect(index != kSharedShard, 1))
    {
      shard.used.store(shard.used.load(std::memory_order_relaxed) - static_cast<int64_t>(size),
                       std::memory_order_relaxed);
      shard.live.store(shard.live.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
      return;
    }
    shard.used.fetch_sub(static_cast<int64_t>(size), std::memory_order_relaxed);
    shard.live.fetch_sub(1, std::memory_order_relaxed);
  }

  size_t GetUsed() const;
  uint32_t GetLive() const;
  size_t GetPeak();

private:
  // Blocks freed on another thread than the one that took them make a
  // shard's counts negative; only the sums mean anything.
  struct alignas(64) Shard
  {
    std::atomic<int64_t> used{0};  // bytes
    std::atomic<int64_t> live{0};  // blocks
    std::atomic<int64_t> high{0};  // largest `used` this shard reached, bytes
  };

  static constexpr size_t kUnassigned = SIZE_MAX;

  static size_t CurrentShardIndex();
  static size_t& ThreadShardIndex()
  {
    static thread_local size_t index __attribute__((tls_model("initial-exec"))) = kUnassigned;
    return index;
  }
  // Takes a free owned shard for the calling thread (returned when the
  // thread ends), or the shared one when all are taken.
  static size_t LeaseShard();
  void RaisePeak(size_t used);

  Shard* m_Shards; // kShardCount entries
  std::atomic<size_t> m_Peak{0};
};

inline size_t AllocationStatistics::CurrentShardIndex()
{
  size_t& index = ThreadShardIndex();
  if (__builtin_expect(index == kUnassigned, 0))
    index = LeaseShard();
  return index;
}
