/*
 * Keeps the loaded GI records by hash and tracks which hashes are pending and which are loaded. A
 * load reads its file first and touches the map only on success, replacing an earlier object of
 * the same hash. LoadSystemCore and LoadProbeSet make a hash pending, CommitPendingSets moves it
 * to the loaded set, and the UnloadNotIn calls compare that set with what is required. Records are
 * plain pointers without destructors of their own, so every path that drops one frees it first.
 */
#include "Runtime/Lighting/GI/RadiosityDataManager.h"

#include <cstring>
#include <vector>

#include "Kits/GI/Albedo.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

uint8_t* SystemRadiosityData::GetAlbedoBuffer()
{
  // Either getter makes both buffers. After a failed allocation both are null, so the next call
  // tries again.
  return albedoBuffer != nullptr || AllocateBuffers() ? albedoBuffer : nullptr;
}

uint8_t* SystemRadiosityData::GetEmissionBuffer()
{
  return emissionBuffer != nullptr || AllocateBuffers() ? emissionBuffer : nullptr;
}

bool SystemRadiosityData::GetAlbedoSize(int& width, int& height) const
{
  int32_t w = 0, h = 0;
  if (systemCore == nullptr || !kgi::GetTextureAlbedoSize(*systemCore, w, h))
    return false;
  width = w;
  height = h;
  return true;
}

// Leaves either both buffers set or both null. The old pair is freed before the size is asked, so
// without a core the light data is left with no buffers.
bool SystemRadiosityData::AllocateBuffers()
{
  KYVEX_FREE(kMemGI, albedoBuffer);
  KYVEX_FREE(kMemGI, emissionBuffer);
  albedoBuffer = emissionBuffer = nullptr;
  int width = 0, height = 0;
  if (!GetAlbedoSize(width, height))
    return false;
  // The sizes are widened before multiplying: 64 x 32 gives 8192 bytes for each buffer.
  const size_t bytes = size_t(width) * size_t(height) * 4;
  albedoBuffer = static_cast<uint8_t*>(KYVEX_MALLOC_NULL(kMemGI, bytes));
  emissionBuffer = static_cast<uint8_t*>(KYVEX_MALLOC_NULL(kMemGI, bytes));
  // When only one allocation succeeds it is given back, because the getters test just their own
  // pointer.
  if (albedoBuffer == nullptr || emissionBuffer == nullptr)
  {
    KYVEX_FREE(kMemGI, albedoBuffer);
    KYVEX_FREE(kMemGI, emissionBuffer);
    albedoBuffer = emissionBuffer = nullptr;
    return false;
  }
  std::memset(albedoBuffer, 0, bytes);
  std::memset(emissionBuffer, 0, bytes);
  return true;
}

// The record has no destructor, so this must run before it leaves the map. The closing assignment
// nulls the pointers, so they do not dangle if the record is used again.
void SystemRadiosityData::Free()
{
  kgi::FreeInputWorkspace(inputWorkspace);
  kgi::FreeSystemCore(systemCore);
  kgi::FreeAlbedoWorkspace(albedoWorkspace);
  kgi::FreeVisibilityData(visibility);
  FreeNormalTexture(normalTexture);
  FreeChartIndexMap(chartIndexMap);
  KYVEX_FREE(kMemGI, albedoBuffer);
  KYVEX_FREE(kMemGI, emissionBuffer);
  *this = SystemRadiosityData();
}

RadiosityDataManager::RadiosityDataManager()
    : m_LoadedSystems(kMemGI), m_PendingSystems(kMemGI), m_LoadedProbeSets(kMemGI), m_PendingProbeSets(kMemGI)
{
}

RadiosityDataManager::~RadiosityDataManager()
{
  // Erasing map entries would not free what they point to, so both maps are walked here.
  for (auto& entry : m_SystemData)
    entry.second.Free();
  for (auto& entry : m_ProbeSetData)
    kgi::FreeProbeSetCore(entry.second);
}

// Reads through a pointer to member, so one body serves every file kind. The map is touched only
// after a successful read: a failure neither creates an empty record nor disturbs the object
// already there.
template<class Member, class Reader, class Freer>
bool RadiosityDataManager::LoadMember(const std::string& folder, const Hash128& hash,
                                      Member* SystemRadiosityData::*member, Reader read, Freer release)
{
  Member* object = nullptr;
  if (!read(folder, hash, object))
    return false;
  SystemRadiosityData& record = m_SystemData[hash];
  // On a reload this is the earlier object, which would leak if the pointer were just overwritten.
  release(record.*member);
  record.*member = object;
  return true;
}

bool RadiosityDataManager::LoadSystemInputWorkspace(const std::string& folder, const Hash128& hash)
{
  // This load, like those of visibility and albedo workspace, does not make the hash pending; only
  // LoadSystemCore does.
  return LoadMember(folder, hash, &SystemRadiosityData::inputWorkspace, ReadInputWorkspaceFile,
                    kgi::FreeInputWorkspace);
}

bool RadiosityDataManager::LoadSystemVisibility(const std::string& folder, const Hash128& hash)
{
  return LoadMember(folder, hash, &SystemRadiosityData::visibility, ReadVisibilityFile, kgi::FreeVisibilityData);
}

bool RadiosityDataManager::LoadSystemAlbedoWorkspace(const std::string& folder, const Hash128& hash)
{
  return LoadMember(folder, hash, &SystemRadiosityData::albedoWorkspace, ReadAlbedoWorkspaceFile,
                    kgi::FreeAlbedoWorkspace);
}

bool RadiosityDataManager::LoadSystemCore(const std::string& folder, const Hash128& hash)
{
  if (!LoadMember(folder, hash, &SystemRadiosityData::systemCore, ReadSystemCoreFile, kgi::FreeSystemCore))
    return false;
  // A new core may have another output size: buffers follow on demand.
  SystemRadiosityData& record = m_SystemData[hash];
  // Pointers handed out earlier by GetAlbedoBuffer and GetEmissionBuffer end here and must be
  // fetched again.
  KYVEX_FREE(kMemGI, record.albedoBuffer);
  KYVEX_FREE(kMemGI, record.emissionBuffer);
  record.albedoBuffer = record.emissionBuffer = nullptr;
  if (!LoadMember(folder, hash, &SystemRadiosityData::normalTexture, ReadNormalTextureFile, FreeNormalTexture) ||
      !LoadMember(folder, hash, &SystemRadiosityData::chartIndexMap, ReadChartMapFile, FreeChartIndexMap))
  {
    // This also drops a workspace or visibility loaded earlier for the hash, and takes the hash
    // out of the loaded set if a reload failed. The record reference above is dead afterwards.
    UnloadSystem(hash);
    return false;
  }
  m_PendingSystems.Add(hash);
  return true;
}

bool RadiosityDataManager::LoadProbeSet(const std::string& folder, const Hash128& hash)
{
  kgi::ProbeSetCore* core = nullptr;
  if (!ReadProbeSetFile(folder, hash, core))
    return false;
  // A new hash starts with a null pointer. On a reload the reference gives the old core, which is
  // freed before the new one takes its place.
  kgi::ProbeSetCore*& stored = m_ProbeSetData[hash];
  kgi::FreeProbeSetCore(stored);
  stored = core;
  m_PendingProbeSets.Add(hash);
  return true;
}

void RadiosityDataManager::UnloadSystem(const Hash128& hash)
{
  auto found = m_SystemData.find(hash);
  if (found != m_SystemData.end())
  {
    found->second.Free();
    m_SystemData.erase(found);
  }
  // The hash may be in either set or in neither; Remove just returns false when it is absent.
  m_LoadedSystems.Remove(hash);
  m_PendingSystems.Remove(hash);
}

void RadiosityDataManager::UnloadProbeSet(const Hash128& hash)
{
  auto found = m_ProbeSetData.find(hash);
  if (found != m_ProbeSetData.end())
  {
    kgi::FreeProbeSetCore(found->second);
    m_ProbeSetData.erase(found);
  }
  m_LoadedProbeSets.Remove(hash);
  m_PendingProbeSets.Remove(hash);
}

void RadiosityDataManager::CommitPendingSets()
{
  // A hash that is already loaded is appended again, and Sorted drops the repeat: loaded {1} and
  // pending {1, 2} read as {1, 2} after the commit.
  for (const Hash128& hash : m_PendingSystems.Sorted())
    m_LoadedSystems.Add(hash);
  for (const Hash128& hash : m_PendingProbeSets.Sorted())
    m_LoadedProbeSets.Add(hash);
  m_PendingSystems.Clear();
  m_PendingProbeSets.Clear();
}

namespace
{
// Copies the hashes out first, because unloading removes entries from the very set that is being
// walked.
std::vector<Hash128> LoadedButNotRequired(const SortedHashSet<>& loaded, const SortedHashSet<>& required)
{
  std::vector<Hash128> surplus;
  ForEachDifference(loaded, required, [&](const Hash128& hash) { surplus.push_back(hash); },
                    [](const Hash128&) {});
  return surplus;
}
} // namespace

// Hashes that are only pending are not compared, so they survive this call until they are
// committed.
void RadiosityDataManager::UnloadSystemsNotIn(const SortedHashSet<>& required)
{
  for (const Hash128& hash : LoadedButNotRequired(m_LoadedSystems, required))
    UnloadSystem(hash);
}

void RadiosityDataManager::UnloadProbeSetsNotIn(const SortedHashSet<>& required)
{
  for (const Hash128& hash : LoadedButNotRequired(m_LoadedProbeSets, required))
    UnloadProbeSet(hash);
}

// The pointer stays valid while other hashes come and go, as std::map does not move its elements,
// and ends when this hash is unloaded.
SystemRadiosityData* RadiosityDataManager::FindSystemData(const Hash128& hash)
{
  auto found = m_SystemData.find(hash);
  return found == m_SystemData.end() ? nullptr : &found->second;
}

// A reload replaces the stored core, so do not keep the result across LoadProbeSet for the same
// hash.
kgi::ProbeSetCore* RadiosityDataManager::FindProbeSetData(const Hash128& hash)
{
  auto found = m_ProbeSetData.find(hash);
  return found == m_ProbeSetData.end() ? nullptr : found->second;
}
