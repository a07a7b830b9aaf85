#pragma once
// The per-frame upkeep of the GI atlas texture sets the manager keeps by
// atlas hash: uploading the texture slots the solve step wrote, and
// releasing the sets no system uses any more (one frame after the last
// system of the atlas went, since systems are destroyed by the kit).
//
// Threading: main thread, after the solve step returned. Ownership: the
// map owns its sets (KYVEX_NEW under "GI") and, through them, their
// textures.
#include <map>

#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Lighting/GI/AtlasedSystem.h"

using AtlasTextureSetMap = std::map<Hash128, AtlasTextureSet*>;

AtlasTextureSet* NewAtlasTextureSet(); // reference count 1
// Uploads every dirty slot's CPU texels (kept, no mipmaps rebuilt) and
// clears its flag.
void UploadAtlasTextures(AtlasTextureSetMap& sets);
// Frees the set; its textures are deleted unless it is still in use, which
// is logged and keeps them alive.
void ReleaseAtlasTextureSet(AtlasTextureSet* set);
// Releases and erases the sets whose reference count and extra field are 0.
void ReleaseUnusedAtlasTextureSets(AtlasTextureSetMap& sets);
// Releases every set (manager destruction) and empties the map.
void ReleaseAllAtlasTextureSets(AtlasTextureSetMap& sets);
