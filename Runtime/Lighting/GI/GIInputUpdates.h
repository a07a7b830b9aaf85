#pragma once
// The per-frame steps that tell the GI kit about the scene's environment
// and lights, each only when it changed. The GI manager owns one of each,
// empties them when it replaces the kit's update manager (a new kit knows
// nothing) and runs them once a frame before the solve step.
//
// Threading: main thread; the kit runs what they queue on its worker.
// Ownership: the environment's value buffer is the updater's ("GI", 16-byte
// aligned) and stays alive while the kit may read it.
#include <cstdint>

#include "Kits/GI/UpdateManager.h"
#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Lighting/GI/SortedHashSet.h"

struct GISettings;

class GIEnvironmentUpdater
{
public:
  static constexpr kgi::Guid kEnvironmentGuid{0, 8};

  GIEnvironmentUpdater() = default;
  ~GIEnvironmentUpdater();
  GIEnvironmentUpdater(const GIEnvironmentUpdater&) = delete;
  GIEnvironmentUpdater& operator=(const GIEnvironmentUpdater&) = delete;

  // Sends the environment when its key changed: removes it for key 0 or a
  // failed sampling, else samples and sends it; then marks every system,
  // probe set and cube map dirty. The key is kept even when sampling failed,
  // so sampling is not retried until it changes.
  void Update(kgi::UpdateManager& kit, const GISettings& settings);
  // The next Update sends again whatever the key (GI data were loaded).
  void Invalidate() { m_LastKey.u64[0] = m_LastKey.u64[1] = ~uint64_t(0); }
  // The kit was replaced: nothing is sent yet.
  void Reset() { m_LastKey = Hash128(); }
  const Hash128& GetLastKey() const { return m_LastKey; }
  const float* GetValues() const { return m_Values; }

private:
  Hash128 m_LastKey; // 0: no environment
  int m_Resolution = 8;
  float* m_Values = nullptr;
  size_t m_Bytes = 0;
};

// A light the kit was told about: its input hash (the kit's GUID for it)
// and instance ID.
struct GILightEntry
{
  Hash128 hash;
  int32_t instanceID;
  int32_t padding;
};

class GILightUpdater
{
public:
  GILightUpdater();
  // Collects the lights the settings let through, removes from the kit the
  // ones whose hash left and sends the new ones (hash as GUID). A light
  // that is not converted (bounce 0, unsupported type) stays in the set and
  // is sent again only when its hash changes.
  void Update(kgi::UpdateManager& kit, const GISettings& settings, const kgi::LightFalloffTable* falloff);
  void Clear() { m_Lights.Clear(); }
  const SortedHashSet<GILightEntry>& GetLights() const { return m_Lights; }

private:
  SortedHashSet<GILightEntry> m_Lights;
};
