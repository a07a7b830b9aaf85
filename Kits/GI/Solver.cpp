/*
 * Turns queued solve tasks into output texels and probe coefficients. Each call of ExecuteNextTask
 * claims one task from the shared queue and runs the solver for its kind, answering false once the
 * queue is empty. The solvers read an Environment prepared beforehand: systems use its mean
 * radiance, probe sets its harmonics and cube maps its texels. A null environment counts as black,
 * though a system's emission still shows.
 */
#include "Kits/GI/Solver.h"

#include <algorithm>
#include <cstring>

#include "Kits/GI/Rgbm.h"
#include "Kits/GI/ThreadGroup.h"

namespace kgi
{
namespace
{
void StoreTexel(const uint8_t rgba[4], int32_t byteOrder, uint8_t* out)
{
  if (byteOrder == kByteOrderBGRA)
  {
    out[0] = rgba[2];
    out[1] = rgba[1];
    out[2] = rgba[0];
    out[3] = rgba[3];
  }
  else
    std::memcpy(out, rgba, 4);
}

// The outgoing radiance of one albedo texel under a uniform environment.
void SurfaceRadiance(const SystemAlbedoData& surface, size_t texel, const float ambient[3], float out[3])
{
  // Missing emission texels add nothing, and missing albedo texels reflect nothing.
  float emission[3] = {};
  if (surface.emission != nullptr)
    DecodeRgbm(surface.emission + texel * 4, surface.emissionRange, emission);
  for (int channel = 0; channel < 3; ++channel)
  {
    const float albedo = surface.albedo ? float(surface.albedo[texel * 4 + channel]) / 255.0f : 0.0f;
    out[channel] = ambient[channel] * albedo + emission[channel];
  }
}
} // namespace

const SolveTask* TaskQueue::Take()
{
  // The atomic increment gives each index to one caller, so no task runs twice. The counter goes
  // on growing after the last task, and later callers get null.
  const size_t index = m_Next.fetch_add(1, std::memory_order_relaxed);
  return index < m_Tasks.size() ? &m_Tasks[index] : nullptr;
}

bool ExecuteNextTask(TaskQueue* queue, int32_t workerIndex)
{
  const SolveTask* task = queue ? queue->Take() : nullptr;
  if (task == nullptr)
    return false;
  // The casts below are unchecked, so a task's kind must match the real type of its object.
  switch (task->kind)
  {
  case SolveTask::kSystem:
    SolveSystem(static_cast<CpuSystem&>(*task->object), task->environment, queue->GetByteOrder());
    break;
  case SolveTask::kProbeSet:
    SolveProbeSet(static_cast<BaseProbeSet&>(*task->object), task->environment);
    break;
  case SolveTask::kCubeMap:
    SolveCubeMap(static_cast<CubeMap&>(*task->object), task->environment, queue->GetByteOrder());
    break;
  }
  return true;
}

void SolveSystem(CpuSystem& system, const Environment* environment, int32_t byteOrder)
{
  const SystemCoreHeader& core = system.GetCore().header;
  const int width = core.outputWidth, height = core.outputHeight;
  // Rounds down, so an output width of 1 gives no albedo texels and the output is written black.
  const int albedoWidth = width / 2, albedoHeight = height / 2;
  const float black[3] = {};
  const float* ambient = environment ? environment->meanRadiance : black;
  const SystemAlbedoData& surface = system.GetAlbedoData();
  for (int index = 0; index < kOutputCount; ++index)
  {
    uint8_t* output = static_cast<uint8_t*>(system.GetOutputPointer(index));
    if (output == nullptr)
      continue;
    const int32_t pitch = system.GetOutputPitch(index);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
      {
        float radiance[3] = {};
        if (albedoWidth > 0 && albedoHeight > 0)
        {
          // Each albedo texel serves a 2 x 2 block of output. The clamp matters for odd sizes: at
          // width 5 there are 2 albedo columns, and x = 4 would pick column 2 but is held at 1.
          const size_t texel = size_t(std::min(y / 2, albedoHeight - 1)) * albedoWidth + std::min(x / 2, albedoWidth - 1);
          SurfaceRadiance(surface, texel, ambient, radiance);
        }
        uint8_t rgbm[4];
        EncodeRgbm(radiance, kOutputRgbmRange, rgbm);
        StoreTexel(rgbm, byteOrder, output + size_t(y) * pitch + size_t(x) * 4);
      }
    // Set only after every texel of this output has been stored.
    system.SetOutputWritten(index, true);
  }
}

void SolveProbeSet(BaseProbeSet& probeSet, const Environment* environment)
{
  float* output = probeSet.GetOutput();
  if (output == nullptr)
    return;
  const int probes = probeSet.GetCore().header.probeCount;
  const int coefficients = probeSet.GetCoefficientCount();
  // A set may hold more or fewer coefficients than the environment provides; the extra ones stay
  // at the zero filled in below.
  const int stored = std::min(coefficients, kProbeCoefficients);
  for (int probe = 0; probe < probes; ++probe)
  {
    float* values = output + size_t(probe) * coefficients * 3;
    std::fill(values, values + size_t(coefficients) * 3, 0.0f);
    if (environment == nullptr)
      continue;
    // The two arrays have different strides. With 9 coefficients per channel, green's constant
    // term goes to values[9] but comes from harmonics[4].
    for (int channel = 0; channel < 3; ++channel)
      for (int term = 0; term < stored; ++term)
        values[channel * coefficients + term] = environment->harmonics[channel * kProbeCoefficients + term];
  }
}

void SolveCubeMap(CubeMap& cubeMap, const Environment* environment, int32_t byteOrder)
{
  IGpuTextureUpdater* updater = cubeMap.GetUpdater();
  const int edge = cubeMap.GetEdge();
  const int32_t pitch = updater->GetRowPitch();
  updater->BeginUpdate();
  for (int face = 0; face < 6; ++face)
  {
    uint8_t* texels = static_cast<uint8_t*>(updater->GetFaceData(face));
    // A face the texture takes no updates for keeps its former texels.
    if (texels == nullptr || (updater->GetFaceMask() & (1u << face)) == 0)
      continue;
    for (int y = 0; y < edge; ++y)
      for (int x = 0; x < edge; ++x)
      {
        float radiance[3] = {};
        if (environment != nullptr)
        {
          const int r = environment->resolution;
          // Picks the nearest source texel by integer scaling: with edge 4 and resolution 2, x = 3
          // reads column 3 * 2 / 4 = 1. Multiplying before dividing keeps the fraction from being
          // lost.
          const size_t source = (size_t(face) * r + size_t(y) * r / edge) * r + size_t(x) * r / edge;
          std::copy_n(&environment->values[source * 4], 3, radiance);
        }
        uint8_t rgbm[4];
        EncodeRgbm(radiance, kOutputRgbmRange, rgbm);
        StoreTexel(rgbm, byteOrder, texels + size_t(y) * pitch + size_t(x) * 4);
      }
  }
  // Commit is left to the host's thread, since this function may run on a worker.
  updater->EndUpdate();
}
} // namespace kgi
