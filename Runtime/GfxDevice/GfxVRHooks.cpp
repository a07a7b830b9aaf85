/*
 * Keeps one hook table, built on first use, and wraps its calls so that an empty hook does nothing
 * or answers false.
 */
#include "Runtime/GfxDevice/GfxVRHooks.h"

GfxVRHooks& GetGfxVRHooks()
{
  static GfxVRHooks hooks;
  return hooks;
}

// The index must be 0 to 2; no range check is made.
void ForwardGfxVRRelay(int index, int value)
{
  if (void (*relay)(int) = GetGfxVRHooks().relay[index])
    relay(value);
}

bool VRDevicePacesFrames()
{
  const GfxVRHooks& hooks = GetGfxVRHooks();
  return hooks.beginFrame != nullptr && hooks.beginFrame();
}

bool VRDeviceSuppliesStorage(uint32_t glTexture, RenderSurfaceBase& surface)
{
  const GfxVRHooks& hooks = GetGfxVRHooks();
  return hooks.tryHandleUpload != nullptr && hooks.tryHandleUpload(glTexture, surface);
}
