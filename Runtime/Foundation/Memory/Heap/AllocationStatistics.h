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
    const size_t index = ThreadShardIndex();
    if (__builtin_expect(index == kSharedShard, 0))
    {
      AddShared(size);
      return;
    }
    // Only this thread writes its own shard: no read-modify-write needed.
    Shard& shard = m_Shards[index];
    const int64_t used = shard.used.load(std::memory_order_relaxed) + static_cast<int64_t>(size);
    shard.used.store(used, std::memory_order_relaxed);
    shard.live.store(shard.live.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    NoteUsed(shard, used);
  }
  void Remove(size_t size)
  {
    const size_t index = ThreadShardIndex();
    if (__builtin_expect(index == kSharedShard, 0))
    {
      RemoveShared(size);
      return;
    }
    Shard& shard = m_Shards[index];
    shard.used.store(shard.used.load(std::memory_order_relaxed) - static_cast<int64_t>(size),
                     std::memory_order_relaxed);
    shard.live.store(shard.live.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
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

  // Only growth past a shard's own high mark can make a new total peak for
  // a single thread; steady alloc/free pairs never fold.
  void NoteUsed(Shard& shard, int64_t used)
  {
    if (__builtin_expect(used > shard.high.load(std::memory_order_relaxed), 0))
    {
      shard.high.store(used, std::memory_order_relaxed);
      RaisePeak(GetUsed());
    }
  }
  // The thread has no shard of its own: the first time, it tries to lease
  // one; otherwise (or when none is free) the shared shard.
  __attribute__((noinline)) void AddShared(size_t size);
  __attribute__((noinline)) void RemoveShared(size_t size);
  // The calling thread's shard: the shared one until it leases its own.
  static size_t& ThreadShardIndex()
  {
    static thread_local size_t index __attribute__((tls_model("initial-exec"))) = kSharedShard;
    return index;
  }
  // True when the calling thread has just leased a shard of its own; only
  // its first call tries (a lease is returned when the thread ends).
  static bool LeaseShard();
  void RaisePeak(size_t used);

  Shard* m_Shards; // kShardCount entries
  std::atomic<size_t> m_Peak{0};
};
