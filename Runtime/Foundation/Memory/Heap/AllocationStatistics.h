#pragma once
// Used bytes, live block count and peak of one heap allocator, kept in
// cache-line-sized shards so that threads allocating at once do not fight
// over one counter. The first threads each own a shard and update it with
// plain stores; later threads share the last shard and update it
// atomically. Readers fold the shards together.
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
  AllocationStatistics();
  ~AllocationStatistics();
  AllocationStatistics(const AllocationStatistics&) = delete;
  AllocationStatistics& operator=(const AllocationStatistics&) = delete;

  void Add(size_t size)
  {
    Shard& shard = CurrentShard();
    const int64_t used = Change(shard.used, static_cast<int64_t>(size));
    Change(shard.live, 1);
    // Only growth past this shard's own high mark can make a new total peak
    // for a single thread; steady alloc/free pairs never fold.
    if (used > shard.high.load(std::memory_order_relaxed))
    {
      shard.high.store(used, std::memory_order_relaxed);
      RaisePeak(GetUsed());
    }
  }
  void Remove(size_t size)
  {
    Shard& shard = CurrentShard();
    Change(shard.used, -static_cast<int64_t>(size));
    Change(shard.live, -1);
  }

  size_t GetUsed() const;
  uint32_t GetLive() const;
  size_t GetPeak();

private:
  static constexpr size_t kShardCount = 16;
  // Blocks freed on another thread than the one that took them make a
  // shard's counts negative; only the sums mean anything.
  struct alignas(64) Shard
  {
    std::atomic<int64_t> used{0};  // bytes
    std::atomic<int64_t> live{0};  // blocks
    std::atomic<int64_t> high{0};  // largest `used` this shard reached, bytes
  };

  static constexpr size_t kSharedShard = kShardCount - 1;

  static size_t CurrentShardIndex();
  Shard& CurrentShard() { return m_Shards[CurrentShardIndex()]; }
  // Adds `delta` to a counter of the calling thread's shard; answers the new value.
  static int64_t Change(std::atomic<int64_t>& counter, int64_t delta)
  {
    if (CurrentShardIndex() != kSharedShard)
    {
      // Only this thread writes its own shard: no read-modify-write needed.
      const int64_t value = counter.load(std::memory_order_relaxed) + delta;
      counter.store(value, std::memory_order_relaxed);
      return value;
    }
    return counter.fetch_add(delta, std::memory_order_relaxed) + delta;
  }
  void RaisePeak(size_t used);

  Shard* m_Shards; // kShardCount entries
  std::atomic<size_t> m_Peak{0};
};

inline size_t AllocationStatistics::CurrentShardIndex()
{
  static std::atomic<size_t> nextThread{0};
  static thread_local size_t index __attribute__((tls_model("initial-exec"))) = SIZE_MAX;
  if (__builtin_expect(index == SIZE_MAX, 0))
  {
    // Shard indices are never handed out twice, so an owned shard stays
    // owned by one thread even after that thread ends.
    const size_t thread = nextThread.fetch_add(1, std::memory_order_relaxed);
    index = thread < kSharedShard ? thread : kSharedShard;
  }
  return index;
}
