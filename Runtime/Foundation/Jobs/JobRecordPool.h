#pragma once
// Free job or group records, kept by pointer in blocks rather than linked
// through the records themselves. A thread frees records into a block of
// its own (JobRecordCache) and hands the block to the process-wide pool
// when it is full, or when the thread goes idle; a thread that runs out
// takes a whole block back. Taking records from a block needs no walk
// through records that another processor holds: the addresses lie side by
// side, so the cache fetches the records ahead of their use (for writing)
// while the caller fills the ones before them. A scheduling thread whose
// records are run and freed by workers gets them back in batches this way.
//
// Threading: JobRecordPool is safe from any thread; a JobRecordCache
// belongs to one thread at a time. Every record given to a pool or a cache
// comes out of one exactly once.
// Ownership: the pool owns its blocks; records are borrowed and freed by
// the caller (DrainRecords).
#include <cstdint>

#include "Runtime/Foundation/Threads/Atomic.h"
#include "Runtime/Foundation/Threads/AtomicContainers.h"

class JobRecordPool;

// A block lies in one of the pool's stacks (linked through its node) or in
// one thread's cache; its records are written and read only by the thread
// holding it, and the stacks carry them from one holder to the next.
struct alignas(64) JobRecordBlock
{
  static constexpr uint32_t kRecords = 64;

  AtomicNode link;
  uint32_t count = 0;
  AtomicNode* records[kRecords];
};

class JobRecordPool
{
public:
  JobRecordPool() = default;
  ~JobRecordPool(); // frees the blocks; the records must be drained first
  JobRecordPool(const JobRecordPool&) = delete;
  JobRecordPool& operator=(const JobRecordPool&) = delete;

  // For threads without a cache: one record at a time.
  void Give(AtomicNode* record);
  AtomicNode* Take(); // null when the pool holds none

  // Hands every pooled record to free (cached ones must be flushed first).
  template <class Free>
  void DrainRecords(Free free)
  {
    while (AtomicNode* record = TakeAny())
      free(record);
  }

private:
  friend class JobRecordCache;

  JobRecordBlock* TakeFullBlock();
  JobRecordBlock* TakeEmptyBlock(); // a new one when none is spare
  void GiveBlock(JobRecordBlock* block); // full or empty as its count says
  AtomicNode* TakeAny();

  AtomicStack m_Full; // blocks holding records
  AtomicStack m_Empty; // spare blocks
  AtomicStack m_Loose; // records given one at a time
};

class JobRecordCache
{
public:
  // A free record, the most recently freed first; null when neither the
  // cache nor the pool holds one.
  AtomicNode* Take(JobRecordPool& pool)
  {
    if (m_Freed != nullptr && m_Freed->count != 0)
      return TakeFrom(*m_Freed);
    if (m_Taken != nullptr && m_Taken->count != 0)
      return TakeFrom(*m_Taken);
    return TakeFromPool(pool);
  }
  void Give(AtomicNode* record, JobRecordPool& pool)
  {
    if (m_Freed == nullptr || m_Freed->count == JobRecordBlock::kRecords)
      StartFreedBlock(pool);
    m_Freed->records[m_Freed->count++] = record;
  }
  // Hands every cached record (and the blocks) to the pool.
  void Flush(JobRecordPool& pool);

private:
  // How many records ahead of the one handed out are fetched (for
  // writing): enough to cover a transfer from another processor while the
  // caller fills the records before it.
  static constexpr uint32_t kFetchAhead = 16;

  static AtomicNode* TakeFrom(JobRecordBlock& block)
  {
    const uint32_t index = --block.count;
    if (index >= kFetchAhead)
      PrefetchForWriting(block.records[index - kFetchAhead]);
    return block.records[index];
  }
  AtomicNode* TakeFromPool(JobRecordPool& pool);
  void StartFreedBlock(JobRecordPool& pool);

  JobRecordBlock* m_Freed = nullptr; // records this thread freed
  JobRecordBlock* m_Taken = nullptr; // a block taken from the pool, used from its end
};
