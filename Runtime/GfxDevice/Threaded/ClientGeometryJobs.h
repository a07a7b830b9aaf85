#pragma once
// Geometry jobs that a device client issued, run on the real device. The
// client hands out its own job fences (GfxDevice::CreateGeometryJobFence on
// the client), which the real device's job set does not know: each job gets
// a fence of the real device here, remembered under the client fence's
// index, and the waits find it again. Job records name client buffer
// proxies; the real buffers take their place. A dynamic-buffer call keeps
// its chunk record here until the job holding it has been waited for.
//
// Threading: the thread that owns the real device (the worker thread, or the
// direct client's thread). Ownership: the real device's fences and the
// chunk records of calls not yet waited for.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"

class GfxDevice;
using GeometryJobFunc = void (*)(void* jobOutput);

class ClientGeometryJobs
{
public:
  // The jobs carry client fences and client buffer proxies.
  void Schedule(GfxDevice& real, GeometryJobFunc function, const GeometryJobData* jobs, int count);
  void ScheduleParts(GfxDevice& real, GeometryJobPartFunc function, GeometryJobFunc finish, const GeometryJobData& job,
                     uint32_t parts);
  // With `keepCopy` the chunk record is copied and kept here until the
  // wait (the worker's case); otherwise the caller's record is used.
  void ScheduleDynamicVBO(GfxDevice& real, GeometryJobFunc function, const GeometryJobData* jobs, int count,
                          int topology, DynamicVBOChunk* chunk, bool keepCopy);
  // `index` is the client fence's index; an index with no job does nothing.
  void Wait(GfxDevice& real, uint32_t index);
  void WaitAll(GfxDevice& real);

private:
  // A copy of the jobs with real fences and real buffers.
  GeometryJobData* Translate(GfxDevice& real, const GeometryJobData* jobs, int count);

  std::vector<GeometryJobFence> m_RealFences; // by client fence index; 0 none
  std::map<GeometryJobFence, std::unique_ptr<DynamicVBOChunk>> m_Chunks; // by the real fence that releases it
  std::vector<GeometryJobData> m_Jobs;
};
