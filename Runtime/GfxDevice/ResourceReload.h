#pragma once
// What a device needs from the libraries above it when it rebuilds its
// resources after the graphics context was lost: the texture library
// uploads every texture again and releases every render texture (each is
// re-created on its next use), the shaders library reparses its shaders.
// Those libraries fill the table when their classes initialise; a missing
// entry does nothing.
//
// Threading: filled and called on the main thread.

// Parts of GfxDevice::ReloadResources, as bits of its flags.
constexpr int kReloadRenderTextures = 1;
constexpr int kReloadShaders = 2;
constexpr int kReloadTextures = 4;
constexpr int kReloadAll = kReloadRenderTextures | kReloadShaders | kReloadTextures;

struct GfxResourceReloadHooks
{
  void (*reloadAllTextures)() = nullptr;
  void (*reloadAllShaders)() = nullptr;
  void (*releaseAllRenderTextures)() = nullptr;
};

// Installs the table (a copy is kept).
void SetGfxResourceReloadHooks(const GfxResourceReloadHooks& hooks);
const GfxResourceReloadHooks& GetGfxResourceReloadHooks();
