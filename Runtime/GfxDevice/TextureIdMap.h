#pragma once
// The process-wide map from texture IDs to the engine textures that own them.
// A texture enters its (ID, texture) pair each time it uploads and erases it
// when it is destroyed; the device looks textures up here by ID (the format
// of a random-write target, the texture behind a video frame). The Texture
// class's start-up hook creates the map and its clean-up hook frees it;
// without a map every call does nothing and Query answers null.
//
// Threading: main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture;

namespace TextureIdMap
{
void Initialize();
void Cleanup();
void Update(TextureID id, Texture* texture);
void Remove(TextureID id);
Texture* Query(TextureID id);
} // namespace TextureIdMap
