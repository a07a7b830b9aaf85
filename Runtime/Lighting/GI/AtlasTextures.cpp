/*
 * Handles the CPU side of the GI atlas textures after a solve step. UploadAtlasTextures sends the
 * slots flagged dirty, and ReleaseUnusedAtlasTextureSets then drops the sets that nobody refers
 * to. Both that and the release of all sets go through ReleaseAtlasTextureSet, which frees the set
 * itself while its map entry is erased by the caller.
 */
#include "Runtime/Lighting/GI/AtlasTextures.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Textures/Texture2D.h"

AtlasTextureSet* NewAtlasTextureSet() { return KYVEX_NEW(AtlasTextureSet, kMemGI)(); }

void UploadAtlasTextures(AtlasTextureSetMap& sets)
{
  for (auto& [hash, set] : sets)
    for (int slot = 0; slot < 3; ++slot)
    {
      if (!set->dirty[slot])
        continue;
      set->dirty[slot] = 0;
      // A slot whose texture is not loaded, or is no Texture2D, loses its flag without an upload.
      if (auto* texture = dynamic_cast<Texture2D*>(FindLoadedObject(set->textures[slot])))
        texture->UploadWithoutMipRebuild();
    }
}

void ReleaseAtlasTextureSet(AtlasTextureSet* set)
{
  if (set->referenceCount.load() > 0)
    ErrorString("Attempting to release atlas texture that is in use. Cannot release texture.");
  else
    for (int32_t& texture : set->textures)
    {
      if (texture != 0)
        DestroyObjectByInstanceID(texture);
      texture = 0;
    }
  KYVEX_DELETE(set, kMemGI);
}

void ReleaseUnusedAtlasTextureSets(AtlasTextureSetMap& sets)
{
  for (auto it = sets.begin(); it != sets.end();)
  {
    if (it->second->referenceCount.load() == 0 && it->second->extra == 0)
    {
      ReleaseAtlasTextureSet(it->second);
      // erase returns the next entry, so only the other branch advances.
      it = sets.erase(it);
    }
    else
      ++it;
  }
}

void ReleaseAllAtlasTextureSets(AtlasTextureSetMap& sets)
{
  for (auto& [hash, set] : sets)
    ReleaseAtlasTextureSet(set);
  sets.clear();
}
