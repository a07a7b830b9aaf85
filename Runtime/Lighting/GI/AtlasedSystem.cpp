/*
 * Points the outputs of a GI system at texels supplied by an installed binder and turns written
 * outputs into dirty texture slots. BindOutput stores the set, texel pointer and pitch; flags set
 * through SetOutputWritten wait until OnOutputsWritten passes them on. The references that came
 * with the bindings are given back in the destructor.
 */
#include "Runtime/Lighting/GI/AtlasedSystem.h"

namespace
{
std::atomic<AtlasOutputBinder> gBinder{nullptr};

bool ValidIndex(int index) { return index >= 0 && index < kgi::kOutputCount; }
} // namespace

void SetAtlasOutputBinder(AtlasOutputBinder binder) { gBinder.store(binder); }

AtlasedSystem::~AtlasedSystem()
{
  // One reference goes back per bound output: with outputs 0 and 1 bound, the count falls by 2.
  for (int index = 0; index < kgi::kOutputCount; ++index)
    if (m_Outputs[index] != nullptr && m_TextureSet != nullptr)
      m_TextureSet->referenceCount.fetch_sub(1);
  m_TextureSet = nullptr;
  for (int index = 0; index < kgi::kOutputCount; ++index)
  {
    m_Outputs[index] = nullptr;
    m_Pitches[index] = 0;
    m_Written[index] = 0;
  }
}

bool AtlasedSystem::BindOutput(int index)
{
  if (!ValidIndex(index))
    return false;
  AtlasOutputBinder binder = gBinder.load();
  AtlasOutput output;
  // Only an invalid index returns false.
  if (binder == nullptr || !binder(GetGuid(), index, output))
    return true;
  m_TextureSet = output.set;
  m_Outputs[index] = output.texels;
  m_Pitches[index] = output.pitch;
  return true;
}

void* AtlasedSystem::GetOutputPointer(int index) { return ValidIndex(index) ? m_Outputs[index] : nullptr; }

int32_t AtlasedSystem::GetOutputPitch(int index) { return ValidIndex(index) ? m_Pitches[index] : 0; }

void AtlasedSystem::SetOutputWritten(int index, bool written)
{
  if (ValidIndex(index))
    m_Written[index] = written ? 1 : 0;
}

void AtlasedSystem::OnOutputsWritten()
{
  for (int index = 0; index < kgi::kOutputCount; ++index)
  {
    if (m_Written[index] == 0)
      continue;
    m_Written[index] = 0;
    if (m_TextureSet != nullptr)
      m_TextureSet->dirty[index == 1 ? 1 : 0] = 1;
  }
}
