#pragma once
// RadiosityDataManager: what realtime GI has read of the scene's
// precomputed data, per system and per probe set, keyed by data hash.
// Loads add a hash to a pending set; a commit moves the pending hashes into
// the loaded sets, against which the GI manager keeps the kit in step. The
// files themselves are read by RadiosityDataFiles.
//
// Threading: main thread only. The kit reads the records it was handed on
// its own threads, so the GI manager flushes the kit before it unloads.
// Ownership: the manager owns every record; SystemRadiosityData owns its
// members.
#include <map>
#include <string>

#include "Runtime/Lighting/GI/RadiosityDataFiles.h"
#include "Runtime/Lighting/GI/SortedHashSet.h"

// One loaded system's data; null members are absent.
struct SystemRadiosityData
{
  kgi::InputWorkspace* inputWorkspace = nullptr;
  void* visibility = nullptr;
  kgi::SystemCore* systemCore = nullptr;
  kgi::AlbedoWorkspace* albedoWorkspace = nullptr;
  RadiosityNormalTexture* normalTexture = nullptr;
  ChartIndexMap* chartIndexMap = nullptr;
  uint8_t* albedoBuffer = nullptr;   // albedo size x 4 bytes, RGBA8, made on demand
  uint8_t* emissionBuffer = nullptr; // the same size

  // Both buffers are made (zeroed, at the current albedo size) on the first
  // call; null without a system core.
  uint8_t* GetAlbedoBuffer();
  uint8_t* GetEmissionBuffer();
  // Half the system core's output size each way; false without a core.
  bool GetAlbedoSize(int& width, int& height) const;
  // Frees every member and sets it to null.
  void Free();

private:
  bool AllocateBuffers();
};

class RadiosityDataManager
{
public:
  RadiosityDataManager();
  ~RadiosityDataManager();
  RadiosityDataManager(const RadiosityDataManager&) = delete;
  RadiosityDataManager& operator=(const RadiosityDataManager&) = delete;

  // Each reads one file into the hash's record (made when missing).
  bool LoadSystemInputWorkspace(const std::string& folder, const Hash128& hash);
  bool LoadSystemVisibility(const std::string& folder, const Hash128& hash);
  bool LoadSystemAlbedoWorkspace(const std::string& folder, const Hash128& hash);
  // The system core, then its normal texture and chart map: true only when
  // all three were read, and then the hash is pending. A failed core leaves
  // the record as it was; a failed normal texture or chart map unloads the
  // whole record.
  bool LoadSystemCore(const std::string& folder, const Hash128& hash);
  bool LoadProbeSet(const std::string& folder, const Hash128& hash);

  void UnloadSystem(const Hash128& hash);
  void UnloadProbeSet(const Hash128& hash);
  void CommitPendingSets();
  // Unload every loaded hash that `required` lacks (nothing when the two
  // sets' content hashes are equal).
  void UnloadSystemsNotIn(const SortedHashSet<>& required);
  void UnloadProbeSetsNotIn(const SortedHashSet<>& required);

  SystemRadiosityData* FindSystemData(const Hash128& hash);
  kgi::ProbeSetCore* FindProbeSetData(const Hash128& hash);

  const SortedHashSet<>& GetLoadedSystems() const { return m_LoadedSystems; }
  const SortedHashSet<>& GetPendingSystems() const { return m_PendingSystems; }
  const SortedHashSet<>& GetLoadedProbeSets() const { return m_LoadedProbeSets; }
  const SortedHashSet<>& GetPendingProbeSets() const { return m_PendingProbeSets; }

private:
  template<class Member, class Reader, class Freer>
  bool LoadMember(const std::string& folder, const Hash128& hash, Member* SystemRadiosityData::*member,
                  Reader read, Freer release);

  SortedHashSet<> m_LoadedSystems;
  SortedHashSet<> m_PendingSystems;
  std::map<Hash128, SystemRadiosityData> m_SystemData;
  SortedHashSet<> m_LoadedProbeSets;
  SortedHashSet<> m_PendingProbeSets;
  std::map<Hash128, kgi::ProbeSetCore*> m_ProbeSetData;
};
