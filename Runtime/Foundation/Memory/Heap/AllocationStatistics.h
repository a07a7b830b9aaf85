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
  size_t& index = ThreadShardIndex();
  if (__builtin_expect(index == kUnassigned, 0))
    index = LeaseShard();
  return index;
}
