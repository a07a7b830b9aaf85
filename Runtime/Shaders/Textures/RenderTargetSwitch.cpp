// Switching the device's current render target between render textures and
// the back buffer: creation on demand, resolving multisampled textures that
// stop being targets, the one-shot load and store actions of surfaces, the
// active-texture array, viewport and projection flip.
#include <algorithm>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
// The same value that SetActive's "don't load" flags put into a surface's load slot in place of
// its pending action.
constexpr uint8_t kLoadActionDontCare = 2;
constexpr int kSetupDontLoadColor = 1;
constexpr int kSetupDontLoadDepth = 2;
constexpr int kSetupFlag8 = 8;
constexpr int kSetupFlag16 = 16;

// Activation flags and setup flags give the same options different bits, so they are mapped one by
// one: 4 and 8 together (12) become 1 and 2 (3). kActivateNoViewport has no setup bit;
// ApplySurfaceSetup tests it on the activation flags.
int SetupFlags(int flags)
{
  int setup = 0;
  if (flags & kActivateSetupFlag8)
    setup |= kSetupFlag8;
  if (flags & kActivateDontLoadColor)
    setup |= kSetupDontLoadColor;
  if (flags & kActivateDontLoadDepth)
    setup |= kSetupDontLoadDepth;
  if (flags & kActivateSetupFlag16)
    setup |= kSetupFlag16;
  return setup;
}

// Takes the surface's pending actions into the setup's slots; they are used once.
void ConsumeActions(RenderSurfaceHandle surface, bool forceDontLoad, uint8_t& load, uint8_t& store)
{
  // Forcing changes only what the setup receives. The surface's own pending load action is cleared
  // below either way, so it cannot turn up at a later activation.
  load = forceDontLoad ? kLoadActionDontCare : surface->loadAction;
  store = surface->storeAction;
  surface->loadAction = 0;
  surface->storeAction = 0;
}

RectInt BackBufferViewport(const GfxDevice& device)
{
  Rectf rect;
  const auto& cameraRect = GetRenderTextureCameraHooks().currentCameraPixelRect;
  // The camera's rectangle wins when the hook is filled and answers true. Otherwise the whole
  // screen is used, or an empty rectangle while there is no screen manager.
  if (!(cameraRect && cameraRect(rect)))
  {
    const ScreenManager* screen = GetScreenManagerPtr();
    rect = screen ? Rectf(0, 0, float(screen->GetWidth()), float(screen->GetHeight())) : Rectf();
  }
  return AdjustScreenRectForDevice(device, RoundRectToInt(rect));
}

bool IsListed(RenderSurfaceHandle surface, const RenderTargetSetup& setup)
{
  for (int i = 0; i < setup.colorCount; ++i)
    if (setup.color[i] == surface)
      return true;
  return false;
}

// Resolves the multisampled textures that stop being targets (and, on
// request, those that stay).
void ResolveLeavingTargets(GfxDevice& device, const RenderTargetSetup& setup, int setupFlags)
{
  const int activeCount = device.GetActiveRenderTargetCount();
  for (int i = 0; i < activeCount && i < GfxDevice::kMaxActiveRenderTextures; ++i)
  {
    auto* texture = static_cast<RenderTexture*>(device.GetActiveRenderTexture(i));
    if (texture == nullptr || texture->GetAntiAliasing() < 2)
      continue;
    // A texture counts as staying only if its colour surface is in the new setup. The flag test
    // reads setup bits, not activation bits, so callers must convert with SetupFlags first.
    if (!IsListed(device.GetActiveRenderColorSurface(i), setup) || (setupFlags & kSetupDontLoadDepth))
      texture->ResolveAntiAliasedSurface();
  }
}

} // namespace

bool RenderTexture::ApplySurfaceSetup(const RenderTargetSetup& setup, RenderTexture** textures, int flags)
{
  // Tested before the device is touched, so a refusal leaves the targets, active textures and
  // viewport alone.
  if (textures[0] != nullptr && textures[0]->GetDimension() == kTexDim3D)
    return false;
  GfxDevice& device = GetGfxDevice();
  // Has to come before the new targets and textures are set, because it reads the outgoing ones
  // from the device.
  ResolveLeavingTargets(device, setup, SetupFlags(flags));
  device.SetRenderTargets(setup);
  // Walks every slot, not just colorCount, so that going from three targets to one leaves no old
  // texture in slots 1 and 2.
  for (int i = 0; i < GfxDevice::kMaxActiveRenderTextures; ++i)
    device.SetActiveRenderTexture(i, i < setup.colorCount ? textures[i] : nullptr);

  const RenderSurfaceHandle first = setup.color[0];
  const bool backBuffer = first == nullptr || first->backBuffer;
  if (!(flags & kActivateNoViewport))
  {
    // A texture's viewport covers the chosen mip level: a 256x128 surface at mip 2 gets 64x32.
    if (backBuffer)
      device.SetViewport(BackBufferViewport(device));
    else
      device.SetViewport({0, 0, first->width >> setup.mipLevel, first->height >> setup.mipLevel});
  }
  device.SetInvertProjectionMatrix(!backBuffer && !GetGpuCaps().renderTargetsNeedNoFlip);
  return true;
}

int RenderTexture::ClampMipLevel(const RenderTargetSetup& setup, int mipLevel)
{
  // Needs color[0] filled in already. Negative requests become 0 and requests past the chain
  // become its last level.
  const RenderSurfaceHandle first = setup.color[0];
  const int highest = first == nullptr || first->backBuffer ? 0 : CalculateMipMapCount(first->width, first->height, 1) - 1;
  return std::clamp(mipLevel, 0, highest);
}

RenderTexture* RenderTexture::EnsureCreatedForActivation(RenderTexture* texture)
{
  if (texture == nullptr || !IsEnabled())
    return nullptr;
  return texture->Create() ? texture : nullptr;
}

void RenderTexture::ResolveAntiAliasedSurface()
{
  // Does nothing for a texture without a separate resolve surface.
  if (m_ResolveSurface != nullptr)
    GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolveSurface);
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, int flags)
{
  // From here null stands for the back buffer, whether it was asked for, render textures are
  // disabled or creation failed. Surfaces and recorded texture therefore agree.
  texture = EnsureCreatedForActivation(texture);
  GfxDevice& device = GetGfxDevice();
  RenderSurfaceHandle color = texture ? texture->m_ColorSurface : device.GetBackBufferColorSurface();
  RenderSurfaceHandle depth = texture ? texture->m_DepthSurface : device.GetBackBufferDepthSurface();
  const int mip = texture && texture->HasMipMap() ? mipLevel : 0;
  return SetActiveMRT(1, &color, depth, &texture, mip, face, flags);
}

bool RenderTexture::SetActiveMRT(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth,
                                 RenderTexture** textures, int mipLevel, int face, int flags)
{
  const bool enabled = IsEnabled();
  if (!enabled)
    count = 1;
  GfxDevice& device = GetGfxDevice();
  RenderTargetSetup setup;
  setup.colorCount = count;
  for (int i = 0; i < count; ++i)
  {
    // A missing colour handle falls back to the back buffer by itself, without affecting the other
    // targets.
    RenderSurfaceHandle surface = enabled && colors[i] ? colors[i] : device.GetBackBufferColorSurface();
    setup.color[i] = surface;
    ConsumeActions(surface, flags & kActivateDontLoadColor, setup.colorLoadAction[i], setup.colorStoreAction[i]);
  }
  setup.depth = enabled && depth ? depth : device.GetBackBufferDepthSurface();
  ConsumeActions(setup.depth, flags & kActivateDontLoadDepth, setup.depthLoadAction, setup.depthStoreAction);

  setup.cubemapFace = face;
  // Must follow the colour loop, as the clamp reads the first colour surface from the setup.
  setup.mipLevel = ClampMipLevel(setup, mipLevel);
  setup.reserved[0] = SetupFlags(flags);
  return ApplySurfaceSetup(setup, textures, flags);
}
