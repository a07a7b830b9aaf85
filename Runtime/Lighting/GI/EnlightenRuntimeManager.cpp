/*
 * Keeps the GI kit's systems and probe sets in line with the scene mapping and light probes, and
 * steps the kit from the player loop. LoadGIData reads the data and the syncs add or remove kit
 * objects by comparing sets of data hashes, with the guid maps changing alongside. Update sends
 * albedo, environment, lights and settings to the kit, runs its step and uploads the atlas
 * textures. Data may be freed only after its object has left the kit and the kit was flushed. A
 * single global manager does all this between the module's initialize and cleanup callbacks.
 */
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"

#include <vector>

#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/GI/AtlasedSystem.h"
#include "Runtime/Lighting/GI/GIEnvironment.h"
#include "Runtime/Lighting/GI/HLRTManager.h"
#include "Runtime/Lighting/GI/HLRTThreadGroup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Objects/Scene/SceneManager.h"
#include "Runtime/Platform/Device/DeviceInfo.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/Startup/ModuleLifecycle.h"

namespace
{
// Set by InitializeEnlightenRuntime and null again after cleanup, so the functions here that use
// it check it first.
EnlightenRuntimeManager* gManager = nullptr;
kgi::CHeapAllocator* gKitAllocator = nullptr;

constexpr int32_t kProbeCoefficientCount = 4;
constexpr int32_t kSolveType = 4;

kgi::Guid KitGuid(const Hash128& hash) { return kgi::Guid{hash.u64[0], hash.u64[1]}; }

Hash128 HashOfGuid(const kgi::Guid& guid)
{
  Hash128 hash;
  hash.u64[0] = guid.a;
  hash.u64[1] = guid.b;
  return hash;
}

// The hashes of `loaded` that `required` holds too.
SortedHashSet<> LoadedAndRequired(const SortedHashSet<>& loaded, const SortedHashSet<>& required)
{
  SortedHashSet<> kept(kMemTempAlloc);
  for (const Hash128& hash : loaded.Sorted())
    if (required.Contains(hash))
      kept.Add(hash);
  return kept;
}

// The differences of a kit set and the list it should equal.
struct GIObjectChanges
{
  std::vector<GIObjectEntry> removed;
  std::vector<Hash128> added; // ascending
};

// Collects the differences before anything changes, because SyncObjects edits the set while it
// works through them. With A and B in the set and B and C required, removed holds A and added
// holds C.
GIObjectChanges Compare(const SortedHashSet<GIObjectEntry>& set, const SortedHashSet<>& required)
{
  GIObjectChanges changes;
  ForEachDifference(
      set, required, [&](const GIObjectEntry& entry) { changes.removed.push_back(entry); },
      [&](const Hash128& hash) { changes.added.push_back(hash); });
  return changes;
}

bool BindThroughManager(const kgi::Guid& guid, int index, AtlasOutput& out)
{
  // False leaves the output unbound, which AtlasedSystem accepts.
  return gManager != nullptr && gManager->BindAtlasOutput(guid, index, out);
}

// Finishes the queued work of `manager` and gives it back to the kit.
void ReleaseUpdateManager(HLRTManager*& manager)
{
  if (manager == nullptr)
    return;
  manager->Flush();
  manager->Release();
  // Clears the caller's own pointer, which makes later syncs and updates return early.
  manager = nullptr;
}

void RunGIUpdate()
{
  if (gManager != nullptr)
    gManager->Update();
}
} // namespace

EnlightenRuntimeManager::EnlightenRuntimeManager(int processorCount)
    : m_AlbedoRefreshRequests(kMemGI), m_AlbedoUploadRequests(kMemGI), m_ProbeOutput(kMemDynamicArray),
      m_SystemSet(kMemGI), m_ProbeSetSet(kMemGI), m_ProcessorCount(processorCount)
{
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
  // The probe output is a member and dies with this object, so the light probes must let go of it
  // first. Probes that point at another buffer are left alone.
  if (LightProbes* probes = GetSceneLightProbes(); probes != nullptr && probes->GetRealtimeProbeOutput() == &m_ProbeOutput)
    probes->SetRealtimeProbeOutput(nullptr);
  RemoveAllFromKit(true);
  if (m_UpdateManager != nullptr)
    m_UpdateManager->Update(); // runs the removals: every system lets go of its atlas
  m_AlbedoRefreshRequests.clear();
  m_AlbedoUploadRequests.clear();
  // Has to follow the update above: a set that still has references would be logged and its
  // textures kept.
  ReleaseAllAtlasTextureSets(m_AtlasSets);
  m_Lights.Clear();
  m_Environment.Reset();
  m_CommandReport.Reset();
  ReleaseUpdateManager(m_UpdateManager);
  // The table is passed along with the lights in each Update, so it is freed only once the kit
  // manager has been released.
  KYVEX_FREE(kMemGI, m_FalloffTable);
}

int EnlightenRuntimeManager::GetWorkerThreadCount() const
{
  // Depends on a setting that can change at run time; Update compares the result with the count in
  // use.
  return ::GetWorkerThreadCount(m_ProcessorCount, GetLightmapSettings().m_RuntimeCPUUsage);
}

const kgi::LightFalloffTable* EnlightenRuntimeManager::GetLightFalloffTable()
{
  // Built on first use and kept until destruction, so its address stays the same when the update
  // manager is recreated.
  if (m_FalloffTable == nullptr)
  {
    void* memory = KYVEX_MALLOC_ALIGNED(kMemGI, sizeof(kgi::LightFalloffTable), alignof(kgi::LightFalloffTable));
    m_FalloffTable = new (memory) kgi::LightFalloffTable();
    InitialiseGILightFalloffTable(*m_FalloffTable);
  }
  return m_FalloffTable;
}

AtlasedSystem* EnlightenRuntimeManager::FindSystem(const Hash128& guid) const
{
  auto found = m_SystemByGuid.find(guid);
  return found == m_SystemByGuid.end() ? nullptr : found->second;
}

// Replaces the kit manager, for instance when the worker count changes, but keeps the loaded data:
// the objects are taken out without unloading and put back from m_Data at the end. On failure
// there is no manager, and Update does nothing until a later LoadGIData tries again.
bool EnlightenRuntimeManager::RecreateUpdateManager()
{
  RemoveAllFromKit(false);
  ReleaseUpdateManager(m_UpdateManager);
  m_Lights.Clear();
  m_Environment.Reset();
  m_CommandReport.Reset();

  // Recorded here so that Update sees equal counts in the next step and does not recreate the
  // manager again.
  m_WorkerThreadCount = GetWorkerThreadCount();
  HLRTThreadGroup* threads = CreateHLRTThreadGroup(m_WorkerThreadCount);
  kgi::UpdateManagerProperties properties;
  properties.textureAllocator = &m_TextureAllocator;
  properties.irradianceOutputFormat = kgi::kOutputFormatRgbm8;
  properties.cubemapOutputFormat = kgi::kOutputFormatRgbm8;
  properties.outputFormatByteOrder = 1;
  properties.solveType = kSolveType;
  properties.threadGroup = threads;
  properties.workerThreadAffinity = -1;
  m_UpdateManager = CreateHLRTManager(properties);
  if (m_UpdateManager == nullptr)
  {
    // No manager took over the thread group, so it is released here.
    threads->Release();
    return false;
  }
  // Forced, because the new manager has received none of the values that m_WorkerProperties
  // records as sent.
  ApplyWorkerProperties(true);
  // The kit sets are empty at this point, so every loaded object counts as added.
  SyncSystems(m_Data.GetLoadedSystems(), true);
  SyncProbeSets(m_Data.GetLoadedProbeSets(), true, GetSceneLightProbes());
  return true;
}

// Sends the properties only when forced, marked dirty or changed. Comparing the floats exactly
// works because the recorded values are plain copies of the settings.
void EnlightenRuntimeManager::ApplyWorkerProperties(bool force)
{
  const GISettings& settings = GetLightmapSettings().m_GISettings;
  kgi::WorkerProperties& sent = m_WorkerProperties;
  if (!force && !m_WorkerPropertiesDirty && settings.m_BounceScale == sent.bounceScale &&
      settings.m_IndirectOutputScale == sent.indirectOutputScale &&
      settings.m_TemporalCoherenceThreshold == sent.temporalCoherenceThreshold)
    return;
  sent.convergenceThreshold = 0.2f;
  m_WorkerPropertiesDirty = false;
  sent.bounceScale = settings.m_BounceScale;
  sent.indirectOutputScale = settings.m_IndirectOutputScale;
  sent.temporalCoherenceThreshold = settings.m_TemporalCoherenceThreshold;
  // Without a manager the values are still recorded; the forced call in RecreateUpdateManager
  // sends them later.
  if (m_UpdateManager == nullptr)
    return;
  m_UpdateManager->SetWorkerProperties(sent);
  // Objects solved with the old values have to be solved again.
  m_UpdateManager->SetAllUpdateCounters(kgi::kUpdateEveryStep);
}

void EnlightenRuntimeManager::RemoveAllFromKit(bool releaseData)
{
  // An empty required set makes both syncs treat all they hold as removed. Nothing is added, so no
  // light probes are needed.
  const SortedHashSet<> none(kMemTempAlloc);
  SyncSystems(none, releaseData);
  SyncProbeSets(none, releaseData, nullptr);
}

// Brings a kit set in line with the required hashes: removals first, then additions, then the
// unloading of removed data if asked. With A and B in the kit and B and C required, A leaves, C
// joins and B is not touched. Without an update manager nothing happens and the set stays as it
// is.
template<class RemoveFromKit, class AddToKit, class Unload>
void EnlightenRuntimeManager::SyncObjects(SortedHashSet<GIObjectEntry>& set, const SortedHashSet<>& required,
                                          bool releaseData, RemoveFromKit removeFromKit, AddToKit addToKit,
                                          Unload unload)
{
  if (m_UpdateManager == nullptr)
    return;
  const GIObjectChanges changes = Compare(set, required);
  if (changes.removed.empty() && changes.added.empty())
    return;
  for (const GIObjectEntry& entry : changes.removed)
  {
    removeFromKit(entry.guid);
    m_DataHashByGuid.erase(entry.guid);
    // The loop runs over copied entries, so removing from the set does not disturb it.
    set.Remove(entry.dataHash);
  }
  // An addition is known only by its data hash; its guid comes from the kit object once that
  // exists.
  for (const Hash128& hash : changes.added)
    addToKit(hash);
  m_UpdateManager->SetAllUpdateCounters(kgi::kUpdateEveryStep);
  // Data that stays loaded lets the same hashes be added again, as RecreateUpdateManager does.
  if (!releaseData)
    return;
  for (const GIObjectEntry& entry : changes.removed)
  {
    m_UpdateManager->Flush(); // the worker may still read the data
    unload(entry.dataHash);
  }
}

void EnlightenRuntimeManager::SyncSystems(const SortedHashSet<>& required, bool releaseData)
{
  SyncObjects(
      m_SystemSet, required, releaseData,
      [this](const Hash128& guid) {
        m_UpdateManager->RemoveSystem(KitGuid(guid));
        // The kit destroys the system in its own time, so the pointer must leave the map now.
        m_SystemByGuid.erase(guid);
      },
      [this](const Hash128& hash) { AddSystemToKit(hash); },
      [this](const Hash128& hash) { m_Data.UnloadSystem(hash); });
}

bool EnlightenRuntimeManager::AddSystemToKit(const Hash128& dataHash)
{
  SystemRadiosityData* record = m_Data.FindSystemData(dataHash);
  kgi::BaseSystem* system =
      record == nullptr ? nullptr
                        : m_UpdateManager->AllocateSystem(record->systemCore, record->inputWorkspace,
                                                          record->visibility, 1);
  // Covers both a hash without loaded data and a failed allocation.
  if (system == nullptr)
  {
    ErrorString("Error adding system: Failed to allocate system.");
    return false;
  }
  // Read before the system is handed over; from then on the guid is what addresses it.
  const kgi::Guid kitGuid = system->GetGuid();
  if (!m_UpdateManager->AddSystem(system))
  {
    m_UpdateManager->RemoveSystem(kitGuid);
    ErrorString("Error adding system: Failed to add system to manager.");
    return false;
  }
  m_UpdateManager->SetParameter<kgi::BaseSystem, kgi::Guid>(kitGuid, &kgi::SolvedObject::SetEnvironmentGuid,
                                                             GIEnvironmentUpdater::kEnvironmentGuid);
  const Hash128 guid = HashOfGuid(kitGuid);
  // Entered only after the kit accepted the system. A failed one leaves no trace, so the next sync
  // counts its hash as added and tries again.
  m_SystemSet.Add(GIObjectEntry{dataHash, guid});
  // The cast holds because the engine's update manager makes its systems as AtlasedSystem.
  m_SystemByGuid[guid] = static_cast<AtlasedSystem*>(system);
  m_DataHashByGuid[guid] = dataHash;
  // The kit has no albedo for a new system yet; the next Update renders and uploads it.
  m_AlbedoRefreshRequests.push_back(guid);
  return true;
}

// The light probes serve only to place added sets in the output buffer, so a call that just
// removes may pass null.
void EnlightenRuntimeManager::SyncProbeSets(const SortedHashSet<>& required, bool releaseData,
                                            const LightProbes* lightProbes)
{
  SyncObjects(
      m_ProbeSetSet, required, releaseData,
      [this](const Hash128& guid) {
        m_UpdateManager->RemoveProbeSet(KitGuid(guid));
        m_ProbeSetByGuid.erase(guid);
      },
      [this, lightProbes](const Hash128& hash) { AddProbeSetToKit(hash, lightProbes); },
      [this](const Hash128& hash) { m_Data.UnloadProbeSet(hash); });
}

bool EnlightenRuntimeManager::AddProbeSetToKit(const Hash128& dataHash, const LightProbes* lightProbes)
{
  const kgi::ProbeSetCore* core = m_Data.FindProbeSetData(dataHash);
  // The kit writes probeCount values from the set's first probe on: the
  // whole range must lie in the output buffer. A set the light probes do not
  // list (offset -1) gets no pointer at all.
  float* output = nullptr;
  if (core != nullptr && lightProbes != nullptr)
  {
    const int64_t offset = lightProbes->ProbeSetOffsetByHash(dataHash);
    // A set of 8 probes at offset 10 needs 18 entries in the buffer; with 17 it gets no pointer
    // and ends in the error below. The sum is taken in 64 bits so that it cannot wrap.
    if (offset >= 0 && offset + int64_t(core->header.probeCount) <= int64_t(m_ProbeOutput.size()))
      output = m_ProbeOutput.size() == 0 ? nullptr : m_ProbeOutput[size_t(offset)].coefficients;
  }
  kgi::BaseProbeSet* probeSet =
      output == nullptr ? nullptr : m_UpdateManager->AllocateProbeSet(core, kProbeCoefficientCount, output);
  if (probeSet == nullptr)
  {
    ErrorString("Error adding probe set: Failed to allocate probe set.");
    return false;
  }
  const kgi::Guid kitGuid = probeSet->GetGuid();
  if (!m_UpdateManager->AddProbeSet(probeSet))
  {
    // The set is in none of the tables yet, so giving it back to the kit is all there is to undo.
    m_UpdateManager->ReleaseProbeSet(probeSet);
    ErrorString("Error adding probe set: Failed to add probe set to manager.");
    return false;
  }
  m_UpdateManager->SetParameter<kgi::BaseProbeSet, kgi::Guid>(kitGuid, &kgi::SolvedObject::SetEnvironmentGuid,
                                                               GIEnvironmentUpdater::kEnvironmentGuid);
  const Hash128 guid = HashOfGuid(kitGuid);
  m_ProbeSetByGuid.emplace(guid, probeSet);
  m_DataHashByGuid[guid] = dataHash;
  m_ProbeSetSet.Add(GIObjectEntry{dataHash, guid});
  return true;
}

void EnlightenRuntimeManager::LoadSceneGI(int scene)
{
  const SceneRecord* record = GetSceneManager().FindSceneByHandle(scene);
  const std::string path = record != nullptr ? record->path : std::string();
  // A scene at "Levels/Town.scene" has its data in "Levels/GI/Town".
  const std::string folder = AppendPathComponent(AppendPathComponent(RemoveLastPathComponent(path), "GI"),
                                                 RemoveFileExtension(GetLastPathComponent(path)));
  LoadGIData(folder.c_str());
}

// Loads what the mapping and light probes need now, then moves the kit over to it. The required
// sets come from the whole mapping, not from one scene, so data still used by other loaded scenes
// stays. The folder matters only for hashes that are not loaded yet.
void EnlightenRuntimeManager::LoadGIData(const char* folderText)
{
  const std::string folder = folderText != nullptr ? folderText : "";
  SortedHashSet<> requiredSystems(kMemTempAlloc);
  SortedHashSet<> requiredProbeSets(kMemTempAlloc);
  std::vector<Hash128> systemHashes;
  GetLightmapSettings().m_EnlightenSceneMapping.CollectRadiositySystemHashes(systemHashes);
  for (const Hash128& hash : systemHashes)
    requiredSystems.Add(hash);
  LightProbes* lightProbes = GetSceneLightProbes();
  if (lightProbes != nullptr)
  {
    for (const ProbeSetIndex& set : lightProbes->GetData().probeSets)
      requiredProbeSets.Add(set.hash);
    // Done before the syncs below, which look up probe offsets by hash.
    lightProbes->SortProbeSetTable();
  }

  for (const Hash128& hash : requiredSystems.Sorted())
  {
    if (m_Data.FindSystemData(hash) != nullptr)
      continue;
    bool loaded = m_Data.LoadSystemInputWorkspace(folder, hash);
    // The load stands left of the && so that each part is tried even after an earlier one failed.
    loaded = m_Data.LoadSystemVisibility(folder, hash) && loaded;
    loaded = m_Data.LoadSystemCore(folder, hash) && loaded;
    loaded = m_Data.LoadSystemAlbedoWorkspace(folder, hash) && loaded;
    if (!loaded)
    {
      // Not loaded: no part of it stays, so the next load tries again.
      m_Data.UnloadSystem(hash);
      ErrorString(FormatString("Failed loading system data for hash: 0x%s", Hash128ToString(hash).c_str()));
    }
  }
  for (const Hash128& hash : requiredProbeSets.Sorted())
    if (m_Data.FindProbeSetData(hash) == nullptr)
      m_Data.LoadProbeSet(folder, hash);

  const size_t probeCount = lightProbes != nullptr ? size_t(lightProbes->ProbeCount()) : 0;
  // An equal probe count is not enough: a different list of sets can place a set at another
  // offset, so the pointers must be renewed then too.
  if (probeCount != m_ProbeOutput.size() ||
      requiredProbeSets.GetContentHash() != m_Data.GetLoadedProbeSets().GetContentHash())
  {
    // Probe sets in the kit point into the buffer: they leave it before it
    // moves and come back with pointers into the new one.
    SyncProbeSets(SortedHashSet<>(kMemTempAlloc), false, nullptr);
    // Without this flush the worker could still write through the old pointers while the buffer is
    // replaced.
    if (m_UpdateManager != nullptr)
      m_UpdateManager->Flush();
    m_ProbeOutput.clear();
    m_ProbeOutput.resize_initialized(probeCount, RealtimeProbeValue());
  }

  // The kit lets go of what leaves before its data is freed (a flush per
  // object, in the syncs); what never reached the kit is freed after.
  m_Data.CommitPendingSets();
  // Hashes whose data failed to load are left out, so the kit is not asked to add a system without
  // data.
  SyncSystems(LoadedAndRequired(m_Data.GetLoadedSystems(), requiredSystems), true);
  SyncProbeSets(LoadedAndRequired(m_Data.GetLoadedProbeSets(), requiredProbeSets), true, lightProbes);
  m_Data.UnloadSystemsNotIn(requiredSystems);
  m_Data.UnloadProbeSetsNotIn(requiredProbeSets);
  // True on the first load and after a failed recreation. The syncs above returned early then, and
  // RecreateUpdateManager adds the loaded objects itself.
  if (m_UpdateManager == nullptr)
    RecreateUpdateManager();

  if (lightProbes != nullptr)
    lightProbes->SetRealtimeProbeOutput(&m_ProbeOutput);
  m_Environment.Invalidate();
  PublishOutputTextures();
}

void EnlightenRuntimeManager::Update()
{
  if (m_UpdateManager == nullptr)
    return;
  // A changed worker count needs a new manager; if that cannot be made, the step ends here.
  if (m_WorkerThreadCount != GetWorkerThreadCount() && !RecreateUpdateManager())
    return;
  const GISettings& settings = GetLightmapSettings().m_GISettings;
  // Refreshes run ahead of the uploads so that newly rendered texels reach the kit before its step
  // below.
  ServeAlbedoRefreshes();
  m_Environment.Update(*m_UpdateManager, settings);
  m_Lights.Update(*m_UpdateManager, settings, GetLightFalloffTable());
  ApplyWorkerProperties(false);
  ServeAlbedoUploads();
  m_UpdateManager->Update();
  // The step marks the slots it wrote as dirty, so the upload must come after it.
  UploadAtlasTextures(m_AtlasSets);
  ReleaseUnusedAtlasTextureSets(m_AtlasSets);
  m_CommandReport.ReportStep(*m_UpdateManager);
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager() { return gManager; }

bool IsEnlightenRuntimeAvailable() { return gManager != nullptr; }

void InitializeEnlightenRuntime()
{
  if (gManager != nullptr)
    return;
  gKitAllocator = KYVEX_NEW(kgi::CHeapAllocator, kMemGI)();
  // Installed before the manager exists, so that the kit has its allocator before anything is made
  // through it.
  kgi::InstallAllocator(gKitAllocator);
  gManager = KYVEX_NEW(EnlightenRuntimeManager, kMemGI)(GetProcessorCount());
  SetIEnlighten(gManager);
  // The binder reaches the manager through gManager, which is set by now.
  SetAtlasOutputBinder(&BindThroughManager);
  GetPlayerLoopHooks().slots[kHookGlobalIlluminationUpdate] = &RunGIUpdate;
}

void CleanupEnlightenRuntime()
{
  if (gManager == nullptr)
    return;
  // Another implementation installed in the meantime is left in place.
  if (GetIEnlighten() == gManager)
    SetIEnlighten(nullptr);
  // The GI hook stays filled (hook slots do) and does nothing from now on.
  // The manager is reachable while it takes its systems out of the kit.
  KYVEX_DELETE(gManager, kMemGI);
  gManager = nullptr;
  SetAtlasOutputBinder(nullptr);
  // The manager's destructor still works through the kit, so the allocator is taken out and
  // deleted only after it.
  kgi::InstallAllocator(nullptr);
  KYVEX_DELETE(gKitAllocator, kMemGI);
  gKitAllocator = nullptr;
}

void RegisterEnlightenRuntimeModule()
{
  // Nothing is created here; the manager exists only once the initialize callback has run.
  GetModuleLifecycleCallbacks().initialize.Register(InitializeEnlightenRuntime);
  GetModuleLifecycleCallbacks().cleanup.Register(CleanupEnlightenRuntime);
}
