#pragma once
// Which texture IDs belong to render textures, and their render-texture
// formats: what the graphics device asks before it binds a texture as a
// random-write image. Render textures register when their colour surface
// exists and unregister when it goes.
//
// Threading: main (device) thread only.
#include <cstdint>

void RegisterRenderTextureFormat(uint32_t textureID, int renderTextureFormat);
void UnregisterRenderTextureFormat(uint32_t textureID);
// The render-texture format of the texture; -1 when no render texture owns it.
int FindRenderTextureFormat(uint32_t textureID);
