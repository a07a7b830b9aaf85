/*
 * Makes script-supplied colour and depth buffers the current render target.
 * SetRenderTargetFromBuffers collects the load and store actions from the surfaces, then either
 * falls back to the default target or has BuildSurfaceSetupFromBuffers describe the buffers for
 * RenderTexture to apply.
 */
#include "Runtime/Shaders/Textures/RenderTargetFromBuffers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
// Moves the actions out and resets them to 0 on the surface, so they count for one use only. A
// null surface leaves the caller's values alone.
void TakeActions(RenderSurfaceHandle surface, uint8_t& load, uint8_t& store)
{
  if (surface == nullptr)
    return;
  load = surface->loadAction;
  store = surface->storeAction;
  surface->loadAction = 0;
  surface->storeAction = 0;
}
} // namespace

void SetRenderTargetFromBuffers(const ScriptRenderBuffer& color, const ScriptRenderBuffer& depth, int mipLevel,
                                int face)
{
  RenderBufferActions actions;
  // Taken before the fallback below, so the actions are used up even when the buffers are not.
  TakeActions(color.surface, actions.colorLoad[0], actions.colorStore[0]);
  TakeActions(depth.surface, actions.depthLoad, actions.depthStore);
  RenderTexture* texture = InstanceIDToObjectOfClass<RenderTexture>(color.renderTextureInstanceID);
  if (texture == nullptr || (texture->GetColorSurface() && texture->GetColorSurface()->backBuffer))
  {
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    return;
  }
  const RenderTargetSetup setup = BuildSurfaceSetupFromBuffers(1, &color, depth, mipLevel, face, actions);
  RenderTexture::ApplySurfaceSetup(setup, &texture, 0);
}

RenderTargetSetup BuildSurfaceSetupFromBuffers(int count, const ScriptRenderBuffer* colors,
                                               const ScriptRenderBuffer& depth, int mipLevel, int face,
                                               const RenderBufferActions& actions)
{
  const bool enabled = RenderTexture::IsEnabled();
  GfxDevice& device = GetGfxDevice();
  RenderTargetSetup setup;
  // With render textures disabled, the request shrinks to the back buffer's one colour surface and
  // its depth, and the given actions are not passed on.
  setup.colorCount = enabled ? count : 1;
  for (int i = 0; i < setup.colorCount; ++i)
  {
    setup.color[i] = enabled ? colors[i].surface : device.GetBackBufferColorSurface();
    if (enabled)
    {
      setup.colorLoadAction[i] = actions.colorLoad[i];
      setup.colorStoreAction[i] = actions.colorStore[i];
    }
  }
  setup.depth = enabled ? depth.surface : device.GetBackBufferDepthSurface();
  if (enabled)
  {
    setup.depthLoadAction = actions.depthLoad;
    setup.depthStoreAction = actions.depthStore;
  }
  setup.cubemapFace = face;
  // The clamp receives the setup itself, so its surfaces and face are filled in first.
  setup.mipLevel = RenderTexture::ClampMipLevel(setup, mipLevel);
  return setup;
}
