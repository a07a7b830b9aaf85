// The GI manager's output side: binding a system's kit outputs to the CPU
// texels of its atlas's shared textures, and publishing every atlas's
// textures to the lightmap settings.
#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Lighting/GI/AtlasedSystem.h"
#include "Runtime/Lighting/GI/EnlightenRuntimeManager.h"
#include "Runtime/Lighting/GI/GITextures.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Textures/BuiltinTextures.h"
#include "Runtime/Shaders/Textures/SharedTextureData.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

namespace
{
// Slot 2 holds the precomputed normals that BindAtlasOutput copies in, and PublishOutputTextures
// hands it out as `normal`. What goes out as `directionality` is slot 1.
constexpr int kSlotDirectionality = 2;
constexpr int kUsageModeDefault = 0;
constexpr int kUsageModeRGBMLightmap = 2;
constexpr const char* kOutputTextureName = "Kyvex GI SystemTex RGBM";
constexpr const char* kDirectionalityTextureName = "Kyvex GI SystemTex Directionality";

// The set keeps instance IDs, not pointers, so the texture is looked up at each use. On null,
// binding makes a new texture and publishing falls back to black.
Texture2D* SlotTexture(const AtlasTextureSet& set, int slot)
{
  return set.textures[slot] != 0 ? dynamic_cast<Texture2D*>(FindLoadedObject(set.textures[slot])) : nullptr;
}

// The slot's texture, made (square, RGBA32, zeroed, dirty) when it has none.
Texture2D* EnsureSlotTexture(AtlasTextureSet& set, int slot, int atlasSize)
{
  if (Texture2D* texture = SlotTexture(set, slot))
    return texture;
  const bool rgbm = slot != kSlotDirectionality;
  Texture2D* texture = CreateGITexture2D(atlasSize, atlasSize, kTexFormatRGBA32,
                                         rgbm ? kUsageModeRGBMLightmap : kUsageModeDefault,
                                         rgbm ? kOutputTextureName : kDirectionalityTextureName);
  if (texture == nullptr)
    return nullptr;
  set.textures[slot] = texture->GetInstanceID();
  set.dirty[slot] = 1;
  return texture;
}

uint8_t* WritableTexels(Texture2D& texture)
{
  // Must run before the pointer is taken: image data can be shared, and what is written through
  // the pointer has to belong to this texture alone.
  texture.MakeImageDataUnique();
  const SharedTextureData* data = texture.GetImageData();
  return data != nullptr ? data->GetData() : nullptr;
}

// Copies the precomputed normals into the atlas at the system's offset,
// clipped to the atlas.
void CopyNormals(const RadiosityNormalTexture& normals, uint8_t* atlas, int atlasSize, int offsetX, int offsetY)
{
  // Clipping shortens each copy but not the source stride: with an atlas of 512, offset 500 and
  // normals 32 wide, a row copies 12 texels and the next starts 32 further on. FitsInAtlas has
  // already ruled out negative offsets.
  const int width = std::min(normals.width, atlasSize - offsetX);
  const int height = std::min(normals.height, atlasSize - offsetY);
  for (int row = 0; row < height; ++row)
    std::memcpy(atlas + (size_t(offsetY + row) * size_t(atlasSize) + size_t(offsetX)) * 4,
                normals.Texels() + size_t(row) * size_t(normals.width) * 4, size_t(width) * 4);
}

// Whether the system's output rectangle lies inside its atlas, so that the
// kit's row-by-row writes stay in the texture.
bool FitsInAtlas(const EnlightenSystemInformation& system, const EnlightenSystemAtlasInformation& atlas,
                 const kgi::SystemCore& core)
{
  // The sums are made in 64 bits so that a large offset can't overflow and pass. In an atlas of
  // 1024, offset 1000 leaves room for an output 24 wide, not 25.
  const int64_t size = atlas.atlasSize;
  return size > 0 && system.atlasOffsetX >= 0 && system.atlasOffsetY >= 0 &&
         int64_t(system.atlasOffsetX) + core.header.outputWidth <= size &&
         int64_t(system.atlasOffsetY) + core.header.outputHeight <= size;
}

TextureID TextureIDOrBlack(const AtlasTextureSet* set, int slot)
{
  const Texture2D* texture = set != nullptr ? SlotTexture(*set, slot) : nullptr;
  return texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackTextureID();
}
} // namespace

bool EnlightenRuntimeManager::BindAtlasOutput(const kgi::Guid& guid, int index, AtlasOutput& out)
{
  Hash128 inputHash;
  inputHash.u64[0] = guid.a;
  inputHash.u64[1] = guid.b;
  const EnlightenSceneMapping& mapping = GetLightmapSettings().m_EnlightenSceneMapping;
  const EnlightenSystemInformation* system = nullptr;
  mapping.FindSystemByInputHash(inputHash, &system);
  const EnlightenSystemAtlasInformation* atlas = mapping.GetSystemAtlas(system);
  const SystemRadiosityData* record = system != nullptr ? m_Data.FindSystemData(system->radiositySystemHash) : nullptr;
  // The output size comes from the system's core, so the core must be present. Leaving here,
  // before the map is touched, keeps a refused bind from adding a set.
  if (atlas == nullptr || record == nullptr || record->systemCore == nullptr ||
      !FitsInAtlas(*system, *atlas, *record->systemCore))
    return false;

  // Systems of one atlas share one set, keyed by atlasHash. The null placeholder is filled at
  // once, so a set is allocated only for a new atlas.
  auto [place, created] = m_AtlasSets.try_emplace(atlas->atlasHash, nullptr);
  if (created)
    place->second = NewAtlasTextureSet();
  AtlasTextureSet& set = *place->second;
  const int slot = index == 1 ? 1 : 0;
  Texture2D* texture = EnsureSlotTexture(set, slot, atlas->atlasSize);
  uint8_t* texels = texture != nullptr ? WritableTexels(*texture) : nullptr;
  if (texels != nullptr && index == 1)
  {
    Texture2D* directionality = EnsureSlotTexture(set, kSlotDirectionality, atlas->atlasSize);
    uint8_t* normals = directionality != nullptr ? WritableTexels(*directionality) : nullptr;
    if (normals != nullptr && record->normalTexture != nullptr)
      CopyNormals(*record->normalTexture, normals, atlas->atlasSize, system->atlasOffsetX, system->atlasOffsetY);
    set.dirty[kSlotDirectionality] = 1;
  }
  if (texels == nullptr)
  {
    // Only a set made by this call is undone: its count goes to zero, it is released and its map
    // entry is erased, so the next bind starts afresh. An older set stays, with no reference
    // taken.
    if (created)
    {
      set.referenceCount = 0;
      ReleaseAtlasTextureSet(&set);
      m_AtlasSets.erase(place);
    }
    return false;
  }
  // A new set's first reference belongs to the bind that made it, so only later binds add one.
  if (!created)
    set.referenceCount.fetch_add(1);
  const size_t pitch = size_t(atlas->atlasSize) * 4;
  out.set = &set;
  out.pitch = int32_t(pitch);
  // The system's first texel: an atlas of 512 has a pitch of 2048 bytes, so offset (16, 8) starts
  // at 8 * 2048 + 16 * 4 = 16448.
  out.texels = texels + size_t(system->atlasOffsetY) * pitch + size_t(system->atlasOffsetX) * 4;
  return true;
}

void EnlightenRuntimeManager::PublishOutputTextures()
{
  LightmapSettings& settings = GetLightmapSettings();
  const EnlightenSceneMapping& mapping = settings.m_EnlightenSceneMapping;
  std::vector<DynamicLightmapTextures> published;
  for (const EnlightenSystemAtlasInformation& atlas : mapping.GetSystemAtlases())
  {
    // The first system is enough to reach the atlas's set, since its systems share it. An ID
    // outside the systems list gives black textures without a warning.
    const int first = atlas.firstSystemId;
    const bool known = first >= 0 && size_t(first) < mapping.GetSystems().size();
    const AtlasTextureSet* set = nullptr;
    if (known)
    {
      const EnlightenSystemInformation& system = mapping.GetSystems()[size_t(first)];
      if (const GIObjectEntry* entry = m_SystemSet.Find(system.radiositySystemHash))
        if (const AtlasedSystem* kitSystem = FindSystem(entry->guid))
          set = kitSystem->GetTextureSet();
      if (set == nullptr || SlotTexture(*set, 0) == nullptr)
        WarningString(FormatString("GI output for inputsystem: %s (%s) is missing.",
                                   Hash128ToString(system.inputSystemHash).c_str(),
                                   Hash128ToString(system.radiositySystemHash).c_str()));
    }
    DynamicLightmapTextures textures;
    textures.lightmap = TextureIDOrBlack(set, 0);
    textures.directionality = TextureIDOrBlack(set, 1);
    textures.normal = TextureIDOrBlack(set, kSlotDirectionality);
    // Pushed even when the atlas has no output, so that entry i stays atlas i of the mapping.
    published.push_back(textures);
  }
  settings.SetRealtimeLightmapTextures(published.data(), int(published.size()));
}
