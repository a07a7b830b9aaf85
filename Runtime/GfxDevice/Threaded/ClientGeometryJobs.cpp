/*
 * Replays client geometry jobs on the real device by swapping client fences and buffer proxies for
 * real ones. The schedule calls go through Translate, which records each real fence under its
 * client index; Wait and WaitAll later use or drop those records and free the kept chunk copies.
 */
#include "Runtime/GfxDevice/Threaded/ClientGeometryJobs.h"

#include "Runtime/Foundation/Types/VersionedHandleAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Threaded/ThreadedDeviceObjects.h"

GeometryJobData* ClientGeometryJobs::Translate(GfxDevice& real, const GeometryJobData* jobs, int count)
{
  // Works on a copy, so the caller's records keep their client handles; the returned pointer holds
  // only until the next Translate refills m_Jobs.
  m_Jobs.assign(jobs, jobs + count);
  for (GeometryJobData& job : m_Jobs)
  {
    const uint32_t index = VersionedHandleAllocator::IndexOf(job.fence);
    // With 3 slots, index 5 grows the table to 6 and leaves slots 3 and 4 at 0.
    if (index >= m_RealFences.size())
      m_RealFences.resize(index + 1, 0);
    m_RealFences[index] = job.fence = real.CreateGeometryJobFence();
    if (job.vertexBuffer != nullptr)
      job.vertexBuffer = static_cast<ThreadedVertexBuffer*>(job.vertexBuffer)->real;
    if (job.indexBuffer != nullptr)
      job.indexBuffer = static_cast<ThreadedIndexBuffer*>(job.indexBuffer)->real;
  }
  return m_Jobs.data();
}

void ClientGeometryJobs::Schedule(GfxDevice& real, GeometryJobFunc function, const GeometryJobData* jobs, int count)
{
  if (count > 0)
    real.ScheduleGeometryJobs(function, Translate(real, jobs, count), count);
}

void ClientGeometryJobs::ScheduleParts(GfxDevice& real, GeometryJobPartFunc function, GeometryJobFunc finish,
                                       const GeometryJobData& job, uint32_t parts)
{
  real.ScheduleGeometryJobParts(function, finish, *Translate(real, &job, 1), parts);
}

void ClientGeometryJobs::ScheduleDynamicVBO(GfxDevice& real, GeometryJobFunc function, const GeometryJobData* jobs,
                                            int count, int topology, DynamicVBOChunk* chunk, bool keepCopy)
{
  if (count <= 0)
    return;
  GeometryJobData* translated = Translate(real, jobs, count);
  std::unique_ptr<DynamicVBOChunk> kept;
  if (keepCopy && chunk != nullptr)
  {
    // The copy lives on the heap, so moving its owner into m_Chunks leaves the address given to
    // the device unchanged.
    kept = std::make_unique<DynamicVBOChunk>(*chunk);
    chunk = kept.get();
  }
  real.ScheduleDynamicVBOGeometryJobs(function, translated, count, topology, chunk);
  // The device sorted the jobs: the first one's fence releases the chunk.
  if (kept != nullptr)
    m_Chunks[translated[0].fence] = std::move(kept);
}

void ClientGeometryJobs::Wait(GfxDevice& real, uint32_t index)
{
  if (index >= m_RealFences.size() || m_RealFences[index] == 0)
    return;
  const GeometryJobFence fence = m_RealFences[index];
  // Cleared so that a second wait on this index returns early; the chunk is freed only after the
  // device's wait ends.
  m_RealFences[index] = 0;
  real.WaitForGeometryJob(fence);
  m_Chunks.erase(fence);
}

void ClientGeometryJobs::WaitAll(GfxDevice& real)
{
  real.WaitForAllGeometryJobs();
  m_RealFences.clear();
  m_Chunks.clear();
}
