/*
 * Gathers the group and version of several scheduled for-each groups in one block, whose address
 * sits in the caller's fence while the list is open. EndJobFenceList replaces that address with
 * the fence of a real job, which waits for the entries one by one and then frees the block.
 */
#include "Runtime/Foundation/Jobs/JobFenceList.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
struct JobFenceListEntry
{
  JobGroup* group;
  uint64_t version; // a 32-bit fence version
};

// Header and entries in one allocation.
struct alignas(16) JobFenceListBlock
{
  uint32_t capacity;
  uint32_t count;
  uint64_t closed; // 1 once EndJobFenceList handed the list over

  // Entries start directly behind the header, so the allocation must include room for them.
  JobFenceListEntry* Entries() { return reinterpret_cast<JobFenceListEntry*>(this + 1); }
};

// While a list is open the fence carries its block in place of a group.
JobFenceListBlock* BlockOf(const JobFence& fence)
{
  // Valid only between BeginJobFenceList and EndJobFenceList; outside that span the field holds a
  // real group or null.
  return reinterpret_cast<JobFenceListBlock*>(fence.group);
}

void WaitForJobFenceListJob(void* userData)
{
  JobFenceListBlock* block = static_cast<JobFenceListBlock*>(userData);
  JobFenceListEntry* entries = block->Entries();
  // An empty list skips the loop, and the job only frees the block.
  for (uint32_t i = 0; i < block->count; ++i)
    GetJobScheduler().WaitForGroup(entries[i].group, static_cast<uint32_t>(entries[i].version), false);
  FreeMemory(block, kMemTempJobAlloc);
}
} // namespace

void BeginJobFenceList(JobFence& fence, uint32_t capacity)
{
  if (fence.HasGroup())
    SyncJobFence(fence);
  // With 64-bit pointers, a capacity of 8 takes 16 + 8 * 16 = 144 bytes.
  size_t size = sizeof(JobFenceListBlock) + sizeof(JobFenceListEntry) * capacity;
  JobFenceListBlock* block =
    static_cast<JobFenceListBlock*>(AllocateMemory(size, 16, kMemTempJobAlloc, 0, __FILE__, __LINE__));
  block->capacity = capacity;
  block->count = 0;
  block->closed = 0;
  fence.group = reinterpret_cast<JobGroup*>(block);
  fence.version = 0;
}

void ScheduleJobForEachToFenceList(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                                   const JobFence& dependsOn, JobFunc combine, int32_t flags)
{
  // A local fence receives the group because the caller's fence holds the block address, which
  // must not be taken for a group.
  JobFence scheduled;
  ScheduleJobForEachDepends(scheduled, function, userData, count, dependsOn, combine, flags);
  if (!scheduled.HasGroup())
    return;
  JobFenceListBlock* block = BlockOf(fence);
  // The entries cannot grow in place, so a full list waits here instead of recording the group.
  if (block->count == block->capacity)
  {
    SyncJobFence(scheduled);
    return;
  }
  block->Entries()[block->count++] = JobFenceListEntry{scheduled.group, scheduled.version};
}

void EndJobFenceList(JobFence& fence, int32_t flags)
{
  JobFenceListBlock* block = BlockOf(fence);
  // Cleared after the block is fetched and before scheduling, so that ScheduleJob does not see the
  // block address as an earlier group.
  fence = JobFence();
  block->closed = 1;
  ScheduleJob(fence, &WaitForJobFenceListJob, block, flags);
}
