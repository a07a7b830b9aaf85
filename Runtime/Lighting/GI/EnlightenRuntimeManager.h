#pragma once
// EnlightenRuntimeManager: the one object through which the engine runs
// realtime GI on the GI kit. It is the engine's IEnlighten, owns the kit's
// update manager (HLRTManager, made at the first GI data load), keeps the
// kit's systems and probe sets equal to what the loaded scenes' data
// require, feeds the kit its worker properties, environment, lights, albedo
// and emission, runs one solve step a frame (the player loop's GI hook) and
// turns the kit's output into the atlas textures handed to LightmapSettings.
//
// Identifiers: a system or probe set has a data hash (the system's
// radiositySystemHash, the probe set's hash in LightProbes), under which
// RadiosityDataManager keeps and reads its data, and a kit GUID (the first
// 16 bytes of its core; a system's equals its inputSystemHash).
//
// Threading: main thread only. The kit runs the queued commands on its
// worker and writes the probe output buffer there, so the manager flushes
// the kit before it resizes that buffer, frees a removed system's or probe
// set's data, or releases the update manager.
// Ownership: the manager owns the update manager, the probe output buffer,
// the atlas texture sets and the falloff table. Made by the module set-up
// (InitializeEnlightenRuntime) and destroyed by its clean-up.
#include <cstdint>
#include <map>
#include <string>

#include "Kits/GI/Inputs.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Lighting/GI/AtlasTextures.h"
#include "Runtime/Lighting/GI/GICommandReport.h"
#include "Runtime/Lighting/GI/GIInputUpdates.h"
#include "Runtime/Lighting/GI/KyvexGPUTextureAllocator.h"
#include "Runtime/Lighting/GI/RadiosityDataManager.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Player/ModuleInterfaces.h"

class HLRTManager;
class AtlasedSystem;

// One system or probe set the kit holds: its data hash, then its kit GUID.
struct GIObjectEntry
{
  Hash128 dataHash;
  Hash128 guid;
};

class EnlightenRuntimeManager : public IEnlighten
{
public:
  // processorCount: the platform's processors, read once.
  explicit EnlightenRuntimeManager(int processorCount);
  ~EnlightenRuntimeManager() override;
  EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
  EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

  // IEnlighten, in its slot order.
  bool SetRendererEmission(Kyvex::Component& renderer, const ColorRGBAf& color) override;
  bool RefreshRendererAlbedo(int rendererInstanceID) override;
  // Loads the data of the scene with this handle from its GI folder
  // (maps/forest.scene: maps/GI/forest) and brings the kit in line.
  void LoadSceneGI(int scene) override;
  void LoadGIData(const char* folder) override;
  void RefreshAllAlbedo() override;

  // The player loop's GI hook; nothing before the first GI data load. Each
  // step ends with the command report's line when that is on.
  void Update();
  // Hands every atlas's textures to LightmapSettings.
  void PublishOutputTextures();
  // Workers for the processor count at the settings' CPU usage.
  int GetWorkerThreadCount() const;
  // The table every input light points to, made on first use.
  const kgi::LightFalloffTable* GetLightFalloffTable();

  // The kit's output binding for system `guid` (AtlasedSystem::BindOutput).
  bool BindAtlasOutput(const kgi::Guid& guid, int index, AtlasOutput& out);

  // What tests and the frame checks look at.
  HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
  RadiosityDataManager& GetDataManager() { return m_Data; }
  const SortedHashSet<GIObjectEntry>& GetSystems() const { return m_SystemSet; }
  const SortedHashSet<GIObjectEntry>& GetProbeSets() const { return m_ProbeSetSet; }
  const dynamic_array<RealtimeProbeValue>& GetProbeOutput() const { return m_ProbeOutput; }
  const AtlasTextureSetMap& GetAtlasTextureSets() const { return m_AtlasSets; }
  AtlasedSystem* FindSystem(const Hash128& guid) const;
  int GetWorkerThreadCountInUse() const { return m_WorkerThreadCount; }
  const dynamic_array<Hash128>& GetAlbedoRefreshRequests() const { return m_AlbedoRefreshRequests; }
  const dynamic_array<Hash128>& GetAlbedoUploadRequests() const { return m_AlbedoUploadRequests; }

private:
  bool RecreateUpdateManager();
  void ApplyWorkerProperties(bool force);
  // Brings `set` in line with `required`: the kit lets go of what left
  // (and, with releaseData, its data are freed after a flush each), then
  // what came is added; any change resets the update counters.
  template<class RemoveFromKit, class AddToKit, class Unload>
  void SyncObjects(SortedHashSet<GIObjectEntry>& set, const SortedHashSet<>& required, bool releaseData,
                   RemoveFromKit removeFromKit, AddToKit addToKit, Unload unload);
  void SyncSystems(const SortedHashSet<>& required, bool releaseData);
  void SyncProbeSets(const SortedHashSet<>& required, bool releaseData, const LightProbes* lightProbes);
  bool AddSystemToKit(const Hash128& dataHash);
  bool AddProbeSetToKit(const Hash128& dataHash, const LightProbes* lightProbes);
  void RemoveAllFromKit(bool releaseData);

  // Albedo and emission (EnlightenRuntimeAlbedo.cpp).
  bool RefreshSystemAlbedo(const Hash128& guid);
  bool IssueAlbedoUpdate(const Hash128& guid);
  void ServeAlbedoRefreshes();
  void ServeAlbedoUploads();
  SystemRadiosityData* FindSystemDataByGuid(const Hash128& guid);

  dynamic_array<Hash128> m_AlbedoRefreshRequests; // kit GUIDs
  dynamic_array<Hash128> m_AlbedoUploadRequests;  // kit GUIDs
  RadiosityDataManager m_Data;
  int m_WorkerThreadCount = 1;
  HLRTManager* m_UpdateManager = nullptr; // kit memory; null until the first load
  kgi::WorkerProperties m_WorkerProperties;
  bool m_WorkerPropertiesDirty = false;
  KyvexGPUTextureAllocator m_TextureAllocator;
  std::map<Hash128, Hash128> m_DataHashByGuid; // systems and probe sets
  std::map<Hash128, AtlasedSystem*> m_SystemByGuid;
  AtlasTextureSetMap m_AtlasSets;
  GILightUpdater m_Lights;
  std::map<Hash128, kgi::BaseProbeSet*> m_ProbeSetByGuid;
  dynamic_array<RealtimeProbeValue> m_ProbeOutput; // one per light probe, written by the kit's worker
  SortedHashSet<GIObjectEntry> m_SystemSet;
  SortedHashSet<GIObjectEntry> m_ProbeSetSet;
  GIEnvironmentUpdater m_Environment;
  GICommandReport m_CommandReport; // on with "-log-gi-commands"
  int m_ProcessorCount;
  kgi::LightFalloffTable* m_FalloffTable = nullptr; // owned, "GI"
};

// Null before the module set-up and after its clean-up.
EnlightenRuntimeManager* GetEnlightenRuntimeManager();
bool IsEnlightenRuntimeAvailable();

// The module set-up: the kit's C-heap allocator, the manager as IEnlighten,
// the GI hook; the clean-up takes them down in reverse.
void InitializeEnlightenRuntime();
void CleanupEnlightenRuntime();
// Adds both to the module start-up and clean-up lists.
void RegisterEnlightenRuntimeModule();
