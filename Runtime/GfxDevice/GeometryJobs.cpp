/*
 * Runs jobs that write vertices and indices straight into GPU buffer memory, and closes those
 * writes once the jobs are done. A caller takes a fence per job, schedules through one of three
 * entry points, and later waits on the fence. Scheduling opens the buffer writes or the dynamic
 * chunk and notes them in the record the fence indexes; waiting syncs the job, ends what the
 * record names and clears it. Without a job scheduler the functions run inside the scheduling
 * call, but the wait is still needed to end the writes.
 */
#include "Runtime/GfxDevice/GeometryJobs.h"

#include <algorithm>
#include <array>
#include <optional>

#include "Runtime/Foundation/Jobs/JobBatchDispatcher.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"

GeometryJobTable::GeometryJobTable() : m_Fences(kMemGfxDevice) {}

// Asking for at least the present capacity makes repeat calls free. Up to the reserved count,
// growth in InstanceOf then does not move records that are still referenced.
void GeometryJobTable::Reserve()
{
  m_Instances.reserve(std::max(m_Instances.capacity(), kReservedInstances));
}

// Only the index part of the fence is used, so this also finds the record of a fence already
// freed. Growing past the capacity invalidates references returned earlier.
GeometryJobInstance& GeometryJobTable::InstanceOf(GeometryJobFence fence)
{
  const size_t index = VersionedHandleAllocator::IndexOf(fence);
  if (index >= m_Instances.size())
    m_Instances.resize(index + 1);
  return m_Instances[index];
}

namespace
{

constexpr int32_t kGeometryJobBatchSize = 64;

// Without a job scheduler (tools, early start-up) the jobs run right here.
bool HaveJobSystem() { return IsJobSchedulerCreated(); }

// Sort key: the vertex count the caller left in the output record.
uint32_t SortKey(const GeometryJobData& job) { return job.output != nullptr ? job.output->vertexCount : 0; }

// Every job needs a live fence of this device: the fence picks its record.
bool FencesAreLive(const GeometryJobTable& table, const char* operation, GeometryJobData* jobs, int count)
{
  // The whole list is checked before any buffer is opened, so a refusal leaves nothing to undo.
  // Clearing the outputs keeps stale pointers from an earlier call out of the caller's hands.
  for (int i = 0; i < count; ++i)
    if (!table.IsValid(jobs[i].fence))
    {
      ErrorString(FormatString("%s: job %d has no live fence (take one with CreateGeometryJobFence); no job of the "
                               "call is run",
                               operation, i));
      for (int k = 0; k < count; ++k)
        *jobs[k].output = GeometryJobOutput();
      return false;
    }
  return true;
}

// An insertion sort: few jobs, no allocation, equal keys keep their order.
void SortLargestFirst(GeometryJobData* jobs, int count)
{
  for (int i = 1; i < count; ++i)
  {
    // The job is copied because the shifting overwrites its place. Keys 3, 9, 1, 9 become 9, 9, 3,
    // 1; the strict comparison stops at an equal key, which keeps the two nines in order.
    const GeometryJobData job = jobs[i];
    int j = i;
    for (; j > 0 && SortKey(jobs[j - 1]) < SortKey(job); --j)
      jobs[j] = jobs[j - 1];
    jobs[j] = job;
  }
}

} // namespace

GeometryJobFence GfxDevice::CreateGeometryJobFence() { return m_GeometryJobs->CreateFence(); }

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count)
{
  GeometryJobTable& table = *m_GeometryJobs;
  if (!FencesAreLive(table, "ScheduleGeometryJobs", jobs, count))
    return;
  table.Reserve();
  const bool jobSystem = HaveJobSystem();
  std::optional<JobBatchDispatcher> dispatcher;
  if (jobSystem)
    dispatcher.emplace(0, kGeometryJobBatchSize);
  for (int i = 0; i < count; ++i)
  {
    GeometryJobData& job = jobs[i];
    GeometryJobInstance& instance = table.InstanceOf(job.fence);
    LockGeometryJobOutput(job, instance);
    if (jobSystem)
      dispatcher->ScheduleJobDepends(instance.jobFence, function, job.output, job.dependency);
    else
      function(job.output);
  }
  if (dispatcher)
    dispatcher->KickJobs();
}

// Opens the writes a job asks for and points its output at them. A buffer goes into the record
// only if its write began, so the wait never ends one that failed. The job is still run after a
// failure, with a null pointer but a nonzero count; the counts here are the sizes passed to the
// write.
void GfxDevice::LockGeometryJobOutput(const GeometryJobData& job, GeometryJobInstance& instance)
{
  GeometryJobOutput& output = *job.output;
  output = GeometryJobOutput();
  if (job.vertexBuffer != nullptr)
  {
    output.vertices = BeginVertexBufferWrite(job.vertexBuffer, job.vertexOffset, job.vertexSize);
    output.vertexCount = static_cast<uint32_t>(job.vertexSize);
    if (output.vertices != nullptr)
    {
      instance.vertexBuffer = job.vertexBuffer;
      instance.vertexSize = job.vertexSize;
    }
  }
  if (job.indexBuffer != nullptr)
  {
    output.indices = BeginIndexBufferWrite(job.indexBuffer, job.indexOffset, job.indexSize);
    output.indexCount = static_cast<uint32_t>(job.indexSize);
    if (output.indices != nullptr)
    {
      instance.indexBuffer = job.indexBuffer;
      instance.indexSize = job.indexSize;
    }
  }
}

void GfxDevice::ScheduleGeometryJobParts(GeometryJobPartFunc function, GeometryJobFunc finish, GeometryJobData& job,
                                         uint32_t parts)
{
  GeometryJobTable& table = *m_GeometryJobs;
  if (!FencesAreLive(table, "ScheduleGeometryJobParts", &job, 1))
    return;
  table.Reserve();
  parts = std::max(parts, 1u);
  GeometryJobInstance& instance = table.InstanceOf(job.fence);
  LockGeometryJobOutput(job, instance);
  if (HaveJobSystem())
  {
    ScheduleJobForEachDepends(instance.jobFence, function, job.output, parts, job.dependency, finish);
    return;
  }
  RunGeometryJobPartsInOrder(function, finish, job.output, parts);
}

// The finish function may rely on all parts being complete, so it comes after the loop and runs
// once.
void RunGeometryJobPartsInOrder(GeometryJobPartFunc function, GeometryJobFunc finish, void* output, uint32_t parts)
{
  for (uint32_t part = 0; part < parts; ++part)
    function(output, part);
  if (finish != nullptr)
    finish(output);
}

// Places the jobs of one call in a single dynamic chunk and runs them as one group. The caller's
// array may be reordered in place, so its indices need not hold afterwards. The sort reads counts
// from the outputs and must come before the loop that resets them.
void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc function, GeometryJobData* jobs, int count,
                                               int topology, DynamicVBOChunk* chunk)
{
  if (count <= 0 || !FencesAreLive(*m_GeometryJobs, "ScheduleDynamicVBOGeometryJobs", jobs, count))
    return;
  // The job list: on the stack for the usual few jobs, temporary memory beyond.
  std::array<JobFunctionAndData, GeometryJobTable::kMaxStackJobs> stackJobs;
  JobFunctionAndData* jobList = stackJobs.data();
  if (count > GeometryJobTable::kMaxStackJobs)
    jobList = static_cast<JobFunctionAndData*>(KYVEX_MALLOC(kMemTempAlloc, sizeof(JobFunctionAndData) * count));

  GeometryJobTable& table = *m_GeometryJobs;
  table.Reserve();
  DynamicVBO& vbo = GetDynamicVBO();

  // Largest first; sizing and placement then walk the same order, so the
  // padding between blocks is the same in both and the chunk holds them all.
  if (count <= GeometryJobTable::kMaxSortedJobs)
    SortLargestFirst(jobs, count);
  // Totals are kept in 64 bits so that the check against the 32-bit limit below sees the true sum
  // and not a wrapped one.
  uint64_t vertexEnd = 0, indexTotal = 0;
  for (int i = 0; i < count; ++i)
  {
    vertexEnd = GeometryJobVertexBlockStart(vertexEnd, jobs[i]) + GeometryJobVertexBytes(jobs[i]);
    indexTotal += static_cast<uint64_t>(std::max(jobs[i].indexCount, 0));
  }
  const auto withVertices = std::find_if(jobs, jobs + count, [](const GeometryJobData& j) { return j.vertexStride > 0; });
  const uint32_t stride = withVertices != jobs + count ? static_cast<uint32_t>(withVertices->vertexStride) : 0;
  // Rounds up so a partial vertex still gets room: 100 bytes at stride 32 ask for 4 vertices.
  // Stride 0 means no job has vertices.
  const uint64_t chunkVertices = stride != 0 ? (vertexEnd + stride - 1) / stride : 0;

  bool granted = false;
  if (chunk == nullptr)
    ErrorString("ScheduleDynamicVBOGeometryJobs: no chunk given; the jobs get no memory");
  else if (chunkVertices > 0xFFFFFFFFu || indexTotal > 0xFFFFFFFFu)
    ErrorString("ScheduleDynamicVBOGeometryJobs: the jobs ask for more than one chunk can hold");
  else if (chunkVertices != 0 || indexTotal != 0)
    granted = vbo.GetChunk(stride, static_cast<uint32_t>(chunkVertices), static_cast<uint32_t>(indexTotal), topology,
                           *chunk);
  if (granted)
  {
    // One record alone holds the chunk, so it is released once. That is early enough for none of
    // the jobs: they share a fence, and waiting on this record waits for the whole group.
    GeometryJobInstance& first = table.InstanceOf(jobs[0].fence);
    first.chunk = chunk;
    first.chunkVertices = static_cast<uint32_t>(chunkVertices);
    first.chunkIndices = static_cast<uint32_t>(indexTotal);
  }

  // The vertex offset counts bytes while firstIndex counts 16-bit indices: after a job with 6
  // indices the next starts at index 6, byte 12. When no chunk was granted the jobs still run,
  // with their counts set and null pointers.
  uint64_t vertexOffset = 0, firstIndex = 0;
  for (int i = 0; i < count; ++i)
  {
    const GeometryJobData& job = jobs[i];
    GeometryJobOutput& output = *job.output;
    output = GeometryJobOutput();
    output.vertexCount = static_cast<uint32_t>(std::max(job.vertexCount, 0));
    output.indexCount = static_cast<uint32_t>(std::max(job.indexCount, 0));
    vertexOffset = GeometryJobVertexBlockStart(vertexOffset, job);
    if (granted && GeometryJobVertexBytes(job) != 0)
      output.vertices = static_cast<uint8_t*>(chunk->vertices) + vertexOffset;
    if (granted && output.indexCount != 0)
      output.indices = static_cast<uint16_t*>(chunk->indices) + firstIndex;
    vertexOffset += GeometryJobVertexBytes(job);
    firstIndex += output.indexCount;
    jobList[i] = {function, &output};
  }

  if (HaveJobSystem())
  {
    JobFence fence;
    ScheduleDifferentJobsConcurrentNoDepends(fence, jobList, static_cast<uint32_t>(count));
    // Every job of the call waits on the one group, whichever fence it is waited by.
    for (int i = 0; i < count; ++i)
      table.InstanceOf(jobs[i].fence).jobFence = fence;
  }
  else
  {
    for (int i = 0; i < count; ++i)
      jobList[i].function(jobList[i].userData);
  }
  if (jobList != stackJobs.data())
    KYVEX_FREE(kMemTempAlloc, jobList);
}

void GfxDevice::FinishGeometryJobInstance(GeometryJobInstance& instance)
{
  // The sync must come first, since a running job may still be writing through the pointers that
  // the calls below give up.
  if (instance.jobFence.HasGroup())
    SyncJobFence(instance.jobFence);
  if (instance.vertexBuffer != nullptr)
    EndVertexBufferWrite(instance.vertexBuffer, static_cast<size_t>(instance.vertexSize));
  if (instance.indexBuffer != nullptr)
    EndIndexBufferWrite(instance.indexBuffer, static_cast<size_t>(instance.indexSize));
  if (instance.chunk != nullptr && m_DynamicVBO != nullptr)
    m_DynamicVBO->ReleaseChunk(*instance.chunk, instance.chunkVertices, instance.chunkIndices);
  // An empty record makes a second finish do nothing, which WaitForAllGeometryJobs relies on when
  // it walks records already waited for.
  instance = GeometryJobInstance();
}

void GfxDevice::WaitForGeometryJob(GeometryJobFence fence)
{
  GeometryJobTable& table = *m_GeometryJobs;
  // A fence that was already waited for fails this test, so waiting twice is harmless.
  if (!table.IsValid(fence))
    return;
  table.FreeFence(fence);
  FinishGeometryJobInstance(table.InstanceOf(fence));
}

void GfxDevice::WaitForAllGeometryJobs()
{
  GeometryJobTable& table = *m_GeometryJobs;
  for (size_t i = 0; i < table.GetInstanceCount(); ++i)
    FinishGeometryJobInstance(table.InstanceAt(i));
  table.FreeAllFences();
}
