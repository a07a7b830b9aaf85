#pragma once
// Geometry jobs: other systems (skinning, particles, canvas batching, cloth)
// generate vertices on job-system threads straight into device memory. The
// device locks the destination, hands the job a GeometryJobOutput naming it,
// runs the job function on the job system and unlocks the memory when the
// caller waits for the job's fence.
//
// Threading: scheduling and waiting run on the device's thread; only the job
// functions run on job-system threads, each writing only into the memory its
// output names (a null pointer: nothing to write there).
// Ownership: the caller owns its GeometryJobData array and output records;
// the device owns the job table and the fences it issues.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Types/VersionedHandleAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct DynamicVBOChunk;
using GeometryJobFence = uint32_t;
using GeometryJobFunc = void (*)(void* jobOutput);
using GeometryJobPartFunc = void (*)(void* jobOutput, uint32_t part);

// Filled by the device before the job runs; the job function receives a
// pointer to it (the caller's own job record may begin with it).
struct GeometryJobOutput
{
  void* vertices = nullptr;  // null: the lock was refused or the job has no vertices
  void* indices = nullptr;   // 16-bit indices; null as above
  uint32_t vertexCount = 0;  // vertex count (dynamic-buffer form) or locked byte size
  uint32_t indexCount = 0;   // index count (dynamic-buffer form) or locked byte size
};

// One job, filled by the caller.
struct GeometryJobData
{
  GeometryJobFence fence = 0;        // from GfxDevice::CreateGeometryJobFence
  GeometryJobOutput* output = nullptr;
  JobFence dependency;               // empty: the job system's default dependency
  int32_t vertexStride = 0;          // bytes; dynamic-buffer form
  int32_t vertexCount = 0;           // dynamic-buffer form
  int32_t indexCount = 0;            // dynamic-buffer form
  VertexBuffer* vertexBuffer = nullptr; // buffer form: null when the job writes no vertices
  int32_t vertexOffset = 0;          // bytes
  int32_t vertexSize = 0;            // bytes
  IndexBuffer* indexBuffer = nullptr;
  int32_t indexOffset = 0;           // bytes
  int32_t indexSize = 0;             // bytes
};
static_assert(sizeof(GeometryJobData) == 80, "job records are laid out as the callers fill them");

// A job written in parts, run on the calling thread: function(output, p) for
// every p in [0, parts) in order, then finish(output) when given. For a
// device without a job system, and where the parts must run as one job.
void RunGeometryJobPartsInOrder(GeometryJobPartFunc function, GeometryJobFunc finish, void* output, uint32_t parts);

// What the device keeps per scheduled job, indexed by the fence's index bits.
struct GeometryJobInstance
{
  VertexBuffer* vertexBuffer = nullptr; // locked, to be unlocked by the wait
  IndexBuffer* indexBuffer = nullptr;
  int32_t vertexSize = 0;               // locked bytes
  int32_t indexSize = 0;
  JobFence jobFence;
  DynamicVBOChunk* chunk = nullptr;     // dynamic-buffer form: the shared chunk, held by one instance
  uint32_t chunkVertices = 0;           // what the chunk is released with
  uint32_t chunkIndices = 0;
};

class GeometryJobTable
{
public:
  static constexpr size_t kReservedInstances = 128;
  // Up to this many dynamic-buffer jobs keep their job list on the stack.
  static constexpr int kMaxStackJobs = 124;
  // Up to this many dynamic-buffer jobs are sorted largest first.
  static constexpr int kMaxSortedJobs = 127;

  GeometryJobTable();

  GeometryJobFence CreateFence() { return m_Fences.Allocate(); }
  bool IsValid(GeometryJobFence fence) const { return m_Fences.IsValid(fence); }
  void FreeFence(GeometryJobFence fence) { m_Fences.Free(fence); }
  void FreeAllFences() { m_Fences.FreeAll(); }

  void Reserve();
  // The fence's instance, growing the table with empty records when needed.
  GeometryJobInstance& InstanceOf(GeometryJobFence fence);
  size_t GetInstanceCount() const { return m_Instances.size(); }
  GeometryJobInstance& InstanceAt(size_t index) { return m_Instances[index]; }

private:
  VersionedHandleAllocator m_Fences;
  std::vector<GeometryJobInstance> m_Instances;
};

// Dynamic-buffer jobs share one chunk: each job's vertex block starts at
// the first multiple of its own stride at or after the end of the previous
// block (`end`, in bytes); jobs without vertices take no room.
inline uint64_t GeometryJobVertexBlockStart(uint64_t end, const GeometryJobData& job)
{
  if (job.vertexStride <= 0 || job.vertexCount <= 0)
    return end;
  const uint64_t stride = static_cast<uint64_t>(job.vertexStride);
  return (end + stride - 1) / stride * stride;
}
inline uint64_t GeometryJobVertexBytes(const GeometryJobData& job)
{
  return job.vertexStride > 0 && job.vertexCount > 0 ? uint64_t(job.vertexStride) * uint64_t(job.vertexCount) : 0;
}
