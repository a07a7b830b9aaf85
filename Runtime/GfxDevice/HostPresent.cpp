/*
 * Keeps one hook table and passes a frame's present figures to its callback, or does nothing when
 * none is set.
 */
#include "Runtime/GfxDevice/HostPresent.h"

namespace
{

GfxHostPresentHooks& Hooks()
{
  static GfxHostPresentHooks hooks;
  return hooks;
}

} // namespace

void SetGfxHostPresentHooks(const GfxHostPresentHooks& hooks) { Hooks() = hooks; }

void PresentFrameToHost(const GfxDeviceStats& stats)
{
  if (Hooks().presentFrame != nullptr)
    Hooks().presentFrame(stats.GetPresentFrameStats());
}
