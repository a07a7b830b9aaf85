/*
 * Keeps one process-wide table of reload callbacks and runs those whose bits are set in the flags:
 * textures first, then shaders, then the release of render textures. A null entry is skipped.
 */
#include "Runtime/GfxDevice/ResourceReload.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
GfxResourceReloadHooks& Hooks()
{
  static GfxResourceReloadHooks hooks;
  return hooks;
}

void Call(void (*hook)())
{
  if (hook != nullptr)
    hook();
}
} // namespace

void SetGfxResourceReloadHooks(const GfxResourceReloadHooks& hooks) { Hooks() = hooks; }

const GfxResourceReloadHooks& GetGfxResourceReloadHooks() { return Hooks(); }

void GfxDevice::ReloadResources(int flags)
{
  const GfxResourceReloadHooks& hooks = Hooks();
  if (flags & kReloadTextures)
    Call(hooks.reloadAllTextures);
  if (flags & kReloadShaders)
    Call(hooks.reloadAllShaders);
  if (flags & kReloadRenderTextures)
    Call(hooks.releaseAllRenderTextures);
}
