// The GI manager's albedo and emission work: refresh requests (render a
// system's surfaces again), upload requests (hand a system's albedo and
// emission texels to the kit) and emissive colours set by animation.
#include <cstring>
#include <vector>

#include "Kits/GI/Albedo.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/GI/AtlasedSystem.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/GI/GIAlbedoRendering.h"
#include "Runtime/Lighting/GI/GIInputs.h"
#include "Runtime/Lighting/GI/HLRTManager.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Objects/Component.h"

namespace
{
// SetRendererEmission writes texels against this range and IssueAlbedoUpdate declares it to the
// kit, so both must use the same value.
constexpr float kEmissionRange = 97.0f;
constexpr kgi::Guid kAllKinds{~uint64_t(0), ~uint64_t(0)};

kgi::Guid KitGuidOf(const Hash128& hash) { return kgi::Guid{hash.u64[0], hash.u64[1]}; }

const EnlightenSystemInformation* SystemOfRenderer(const EnlightenSceneMapping& mapping,
                                                  const EnlightenRendererInformation& renderer)
{
  const auto& systems = mapping.GetSystems();
  // A systemId of -1, the default, or one past the end gives null, so callers need only a null
  // check.
  return renderer.systemId >= 0 && size_t(renderer.systemId) < systems.size() ? &systems[size_t(renderer.systemId)]
                                                                              : nullptr;
}
} // namespace

// Goes from kit guid to data hash to loaded record. The guid map is filled when an object joins
// the kit and erased when it leaves, so a request for a system that has since left finds nothing.
SystemRadiosityData* EnlightenRuntimeManager::FindSystemDataByGuid(const Hash128& guid)
{
  auto found = m_DataHashByGuid.find(guid);
  return found == m_DataHashByGuid.end() ? nullptr : m_Data.FindSystemData(found->second);
}

// Renders into a scratch buffer and copies into the record only after a render succeeded, so a
// failed one leaves that buffer as it was. The scratch buffer serves albedo first and emission
// second.
bool EnlightenRuntimeManager::RefreshSystemAlbedo(const Hash128& guid)
{
  SystemRadiosityData* record = FindSystemDataByGuid(guid);
  if (record == nullptr || record->GetAlbedoBuffer() == nullptr || record->GetEmissionBuffer() == nullptr)
    return false;
  int width = 0, height = 0;
  if (!record->GetAlbedoSize(width, height))
    return false;
  // Four bytes per texel: 64 x 32 needs 8192 bytes. A size of 0 still asks for one byte, so a null
  // result means that the allocation failed.
  const size_t bytes = size_t(width) * size_t(height) * 4;
  uint8_t* scratch = static_cast<uint8_t*>(KYVEX_MALLOC_ALIGNED(kMemTempAlloc, bytes > 0 ? bytes : 1, 16));
  if (scratch == nullptr)
    return false;

  const LightmapSettings& settings = GetLightmapSettings();
  const std::vector<GIMetaObject> objects = CollectGIMetaObjects(settings.m_EnlightenSceneMapping, guid);
  const GISettings& gi = settings.m_GISettings;
  bool ok = RenderGIAlbedo(2 * width, 2 * height, objects, scratch, 1, 1, kGIMetaAlbedo, true, record->chartIndexMap);
  if (ok)
    std::memcpy(record->albedoBuffer, scratch, bytes);
  // Without realtime lightmaps the emission is zeroed, not skipped; otherwise texels from an
  // earlier render would go out with the next upload.
  if (ok && !gi.m_EnableRealtimeLightmaps)
    std::memset(record->emissionBuffer, 0, bytes);
  else if (ok)
  {
    // Surfaces with baked emission join in only while baked lightmaps are off, when no baked
    // lightmap carries their light.
    const int kinds = gi.m_EnableBakedLightmaps ? kGIMetaRealtimeEmission
                                                : kGIMetaRealtimeEmission | kGIMetaBakedEmission;
    ok = RenderGIEmission(2 * width, 2 * height, objects, scratch, 1, 1, kinds, true, record->chartIndexMap);
    if (ok)
      std::memcpy(record->emissionBuffer, scratch, bytes);
  }
  KYVEX_FREE(kMemTempAlloc, scratch);
  return ok;
}

void EnlightenRuntimeManager::ServeAlbedoRefreshes()
{
  // A system that was rendered moves on to the upload list, which Update serves later in the same
  // step. A failed refresh is dropped and not tried again until someone asks anew.
  for (const Hash128& guid : m_AlbedoRefreshRequests)
    if (RefreshSystemAlbedo(guid))
      m_AlbedoUploadRequests.push_back(guid);
  m_AlbedoRefreshRequests.clear();
}

bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Hash128& guid)
{
  SystemRadiosityData* record = FindSystemDataByGuid(guid);
  if (record == nullptr || m_UpdateManager == nullptr)
    return false;
  kgi::SystemAlbedoData data;
  // The parameter carries pointers to the record's buffers, not texels, which is one reason the
  // syncs flush the kit before they unload a system's data.
  data.albedo = record->albedoBuffer;
  data.emission = record->emissionBuffer;
  data.emissionRange = kEmissionRange;
  return m_UpdateManager->SetParameter<kgi::BaseSystem, kgi::SystemAlbedoData>(
      KitGuidOf(guid), &kgi::BaseSystem::SetAlbedoData, data);
}

void EnlightenRuntimeManager::ServeAlbedoUploads()
{
  for (const Hash128& guid : m_AlbedoUploadRequests)
    if (!IssueAlbedoUpdate(guid))
      ErrorString("Failed to issue albedo update.");
  m_AlbedoUploadRequests.clear();
}

// Writes the colour straight into the emission texels of the renderer's instance, without
// rendering the surfaces. The next refresh of the system replaces the whole emission buffer, so
// the colour lasts only until then. False means that nothing was queued.
bool EnlightenRuntimeManager::SetRendererEmission(Kyvex::Component& renderer, const ColorRGBAf& color)
{
  const EnlightenSceneMapping& mapping = GetLightmapSettings().m_EnlightenSceneMapping;
  const EnlightenRendererInformation* entry = mapping.FindRenderer(renderer.GetInstanceID());
  const EnlightenSystemInformation* system = entry != nullptr ? SystemOfRenderer(mapping, *entry) : nullptr;
  // The loaded data is found by the radiosity hash, while the request lists are keyed by the input
  // hash, which matches the kit guid.
  SystemRadiosityData* record = system != nullptr ? m_Data.FindSystemData(system->radiositySystemHash) : nullptr;
  int width = 0, height = 0;
  if (record == nullptr || !record->GetAlbedoSize(width, height) || record->GetEmissionBuffer() == nullptr ||
      record->albedoWorkspace == nullptr)
    return false;

  // Only the three colour channels are converted; alpha passes through as given.
  const kgi::Float4 linear{GIGammaToLinear(color.r), GIGammaToLinear(color.g), GIGammaToLinear(color.b), color.a};
  const kgi::Float4 unscaled{1, 1, 1, 1};
  const kgi::Float4 range{kEmissionRange, kEmissionRange, kEmissionRange, kEmissionRange};
  const kgi::Float4 zero;
  const size_t size = kgi::CalcEmissiveWorkspaceSize(*record->albedoWorkspace, kAllKinds);
  // A size of 0 leaves the workspace null, which skips the write and ends in false.
  void* workspace = size > 0 ? KYVEX_MALLOC_ALIGNED(kMemGI, size, 8) : nullptr;
  const bool written =
      workspace != nullptr &&
      kgi::WriteInstanceEmissive(workspace, size, *record->albedoWorkspace, KitGuidOf(entry->instanceHash),
                                 kAllKinds, kAllKinds, linear, unscaled, range, zero, zero, record->emissionBuffer,
                                 width, height);
  KYVEX_FREE(kMemGI, workspace);
  if (!written)
    return false;
  m_AlbedoUploadRequests.push_back(system->inputSystemHash);
  return true;
}

bool EnlightenRuntimeManager::RefreshRendererAlbedo(int rendererInstanceID)
{
  const EnlightenSceneMapping& mapping = GetLightmapSettings().m_EnlightenSceneMapping;
  const EnlightenRendererInformation* entry = mapping.FindRenderer(rendererInstanceID);
  const EnlightenSystemInformation* system = entry != nullptr ? SystemOfRenderer(mapping, *entry) : nullptr;
  if (system == nullptr)
    return false;
  // True means only that the request is queued; the rendering happens in the next Update.
  m_AlbedoRefreshRequests.push_back(system->inputSystemHash);
  return true;
}

void EnlightenRuntimeManager::RefreshAllAlbedo()
{
  // Covers the systems now in the kit. One added later queues its own refresh in AddSystemToKit.
  for (const auto& [guid, system] : m_SystemByGuid)
    m_AlbedoRefreshRequests.push_back(guid);
}
