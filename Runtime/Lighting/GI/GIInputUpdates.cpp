/*
 * Keeps the kit's environment and lights in step with the scene by comparing hashes and sending
 * only differences. The environment updater compares one key and resamples into a buffer it owns;
 * the light updater compares the current set of light hashes with the set from the last run. Both
 * rely on the input hashes covering what the kit should react to.
 */
#include "Runtime/Lighting/GI/GIInputUpdates.h"

#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/GI/GIEnvironment.h"
#include "Runtime/Lighting/GI/GIInputs.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"

namespace
{
kgi::Guid GuidOf(const Hash128& hash) { return kgi::Guid{hash.u64[0], hash.u64[1]}; }
} // namespace

GIEnvironmentUpdater::~GIEnvironmentUpdater()
{
  if (m_Values != nullptr)
    KYVEX_FREE(kMemGI, m_Values);
}

void GIEnvironmentUpdater::Update(kgi::UpdateManager& kit, const GISettings& settings)
{
  const Hash128 key = ComputeGIEnvironmentKey(settings);
  if (key == m_LastKey)
    return;
  bool sent = false;
  if (key.IsValid())
  {
    const size_t bytes = size_t(6) * m_Resolution * m_Resolution * 16;
    // Reallocates only when the size changes: resolution 8 needs 6 * 8 * 8 * 16 = 6144 bytes.
    if (bytes != m_Bytes)
    {
      if (m_Values != nullptr)
        KYVEX_FREE(kMemGI, m_Values);
      m_Values = static_cast<float*>(KYVEX_MALLOC_ALIGNED(kMemGI, bytes, 16));
      // A failed allocation records size 0, so the next sampling attempt allocates again.
      m_Bytes = m_Values != nullptr ? bytes : 0;
    }
    if (SampleEnvironment(m_Resolution, m_Values))
    {
      kgi::EnvironmentInfo info;
      info.guid = kEnvironmentGuid;
      info.resolution = m_Resolution;
      info.values = m_Values;
      sent = kit.UpdateEnvironment(info);
    }
  }
  // Covers a zero key, failed sampling and a refused update alike, so the kit does not go on using
  // the earlier environment.
  if (!sent)
    kit.RemoveEnvironment(kEnvironmentGuid);
  kit.MarkAllDirty();
  m_LastKey = key;
}

GILightUpdater::GILightUpdater() : m_Lights(kMemGI) {}

void GILightUpdater::Update(kgi::UpdateManager& kit, const GISettings& settings, const kgi::LightFalloffTable* falloff)
{
  std::vector<Light*> lights;
  CollectGILights(lights, GetGILightModeMask(settings));
  SortedHashSet<GILightEntry> current(kMemTempAlloc);
  for (Light* light : lights)
    current.Add(GILightEntry{ComputeLightInputHash(*light), light->GetInstanceID(), 0});

  std::vector<Hash128> removed;
  std::vector<GILightEntry> added;
  // The differences are gathered first because the loops below change m_Lights, which this walk
  // reads.
  ForEachDifference(
      m_Lights, current, [&](const GILightEntry& entry) { removed.push_back(entry.hash); },
      [&](const GILightEntry& entry) { added.push_back(entry); });
  for (const Hash128& hash : removed)
  {
    kit.RemoveLight(GuidOf(hash));
    m_Lights.Remove(hash);
  }
  for (const GILightEntry& entry : added)
  {
    // Recorded before conversion, so a light that cannot be converted is not tried again on every
    // update.
    m_Lights.Add(entry);
    const Light* light = FindLight(entry.instanceID);
    kgi::InputLight record; // type -1, the enabled byte 1, everything else zero
    if (light == nullptr || !ConvertLightToGIInput(*light, record, falloff))
      continue;
    kgi::LightOptions options;
    options.affectsSystems = true;
    options.castsShadows = false;
    options.isStatic = false;
    options.affectsProbes = true;
    kit.UpdateLight(GuidOf(entry.hash), record, options);
  }
}
