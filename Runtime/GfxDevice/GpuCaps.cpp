/*
 * Holds the process-wide capability record, gives it conservative starting values and derives the
 * rendering-path flags from what the device later stored. The record is built on first use, while
 * the OpenGL tail stays unreachable through its getter until a pointer is set.
 */
#include "Runtime/GfxDevice/GpuCaps.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/Platform/Device/DeviceInfo.h"

namespace {
GpuCapsGL* g_GpuCapsGL = nullptr;
constexpr int kMinLegacyDeferredMemoryMB = 450;
constexpr int kRTFormatDepth = 1;
}  // namespace

GpuCaps::GpuCaps() { ResetToInitialValues(); }

void GpuCaps::ResetToInitialValues()
{
  rendererString.clear();
  vendorString.clear();
  versionString.clear();
  fixedVersionString.clear();
  driverVersionString.clear();
  // Everything after the strings is plain data: clear it in one go.
  static_assert(std::is_trivially_copyable_v<GpuCapsGL>);
  // The clear runs from shaderLevel to the end of the object, so the strings must stay declared
  // before it and members after it must remain plain data. The nonzero defaults have to follow the
  // clear.
  auto* first = reinterpret_cast<char*>(&shaderLevel);
  std::memset(first, 0, reinterpret_cast<char*>(this + 1) - first);

  shaderLevel = 20;
  implicitVertexChannels = 4;
  videoMemoryMB = 16.0f;
  maxAnisoLevel = 1;
  maxTextureUnits = 8;
  maxTextureImageUnits = 1;
  maxTextureCoords = 1;
  maxTextureSize = 256;
  maxCubeMapSize = 64;
  maxRenderTextureSize = 128;
  maxRenderTargets = 1;
  std::fill(supportsTextureFormat, supportsTextureFormat + 22, true);
  supportsRenderTextureFormat[7] = true;
  supportsRenderTextureFormat[9] = true;
  hasPartialTargetClear = true;
  hasShadowSamplers = true;
  isDesktopGL = true;
  isDesktopGL2 = true;
  supportsGrabPass = true;
  // All bits set in every mask until the device stores real ones.
  std::fill(std::begin(sampleCountMasks), std::end(sampleCountMasks), -1);
  std::fill(std::begin(sampleCountMasksSRGB), std::end(sampleCountMasksSRGB), -1);
  std::fill(std::begin(depthSampleCountMasks), std::end(depthSampleCountMasks), -1);
  gl.level = kGfxLevelUninitialized;
  gl.maxSamples = 1;
}

void GpuCaps::UpdateRenderingPathSupport(int physicalMemoryMB)
{
  // An unknown size (0) counts as enough: 0 and 450 pass, 449 fails.
  const bool enoughMemory = physicalMemoryMB == 0 || physicalMemoryMB >= kMinLegacyDeferredMemoryMB;
  supportsLegacyDeferred = shaderLevel >= 30 && hasRenderToTexture && supportsRenderTextureFormat[kRTFormatDepth] &&
                           hasRenderTargetStencil && hasTwoSidedStencil && enoughMemory;
  supportsDeferredShading = false;
}

void GpuCaps::UpdateRenderingPathSupport() { UpdateRenderingPathSupport(GetPhysicalMemoryMB()); }

GpuCaps& GetGpuCaps()
{
  static GpuCaps caps;
  return caps;
}

GpuCapsGL* GetGpuCapsGL() { return g_GpuCapsGL; }
void SetGpuCapsGL(GpuCapsGL* caps) { g_GpuCapsGL = caps; }
