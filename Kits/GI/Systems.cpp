/*
 * Tracks which GI objects still need solving and holds the default system's texel buffers. Setters
 * mark an object dirty, and Solved clears that mark after a step. A CpuSystem output has no
 * pointer and a pitch of 0 until BindOutput has allocated it.
 */
#include "Kits/GI/Systems.h"

#include <cstring>

namespace kgi
{
void SolvedObject::SetEnvironmentGuid(const Guid& environment)
{
  if (environment == m_Environment)
    return;
  m_Environment = environment;
  m_Dirty = true;
}

void SolvedObject::Solved()
{
  m_Dirty = false;
  // Only positive counters count down: 2 asks for two solves, while kUpdateEveryStep (-1) stays
  // and keeps NeedsSolve true.
  if (m_UpdateCounter > 0)
    --m_UpdateCounter;
}

BaseSystem::BaseSystem(const SystemCore& core, const InputWorkspace& inputWorkspace, const void* visibility)
    : SolvedObject(core.header.system), m_Core(core), m_InputWorkspace(inputWorkspace), m_Visibility(visibility)
{
}

void BaseSystem::SetAlbedoData(const SystemAlbedoData& data)
{
  m_Albedo = data;
  MarkDirty();
}

CpuSystem::~CpuSystem()
{
  for (uint8_t* output : m_Outputs)
    Free(output);
}

bool CpuSystem::BindOutput(int index)
{
  if (index < 0 || index >= kOutputCount)
    return false;
  // Binding twice keeps the buffer, so pointers already handed out stay valid and nothing leaks.
  if (m_Outputs[index] != nullptr)
    return true;
  const SystemCoreHeader& header = GetCore().header;
  // Widened to size_t before multiplying, at 4 bytes per texel: 8 x 8 takes 256 bytes.
  const size_t bytes = size_t(header.outputWidth) * size_t(header.outputHeight) * 4;
  m_Outputs[index] = static_cast<uint8_t*>(Allocate(bytes, 16, "SystemOutput"));
  if (m_Outputs[index] == nullptr)
    return false;
  std::memset(m_Outputs[index], 0, bytes);
  return true;
}

void* CpuSystem::GetOutputPointer(int index)
{
  return index >= 0 && index < kOutputCount ? m_Outputs[index] : nullptr;
}

int32_t CpuSystem::GetOutputPitch(int index)
{
  return GetOutputPointer(index) ? GetCore().header.outputWidth * 4 : 0;
}

void CpuSystem::SetOutputWritten(int index, bool written)
{
  if (index >= 0 && index < kOutputCount)
    m_Written[index] = written;
}

void CpuSystem::OnOutputsWritten() {}

BaseProbeSet::BaseProbeSet(const ProbeSetCore& core, int32_t coefficients, float* output)
    : SolvedObject(core.header.probeSet), m_Core(core), m_Coefficients(coefficients), m_Output(output)
{
}

CubeMap::CubeMap(const Guid& guid, int32_t edge, IGpuTexture* texture)
    : SolvedObject(guid), m_Edge(edge), m_Texture(texture)
{
}

// The texture is released here once, so the constructor's caller must hand over its reference.
CubeMap::~CubeMap() { m_Texture->Release(); }

} // namespace kgi
