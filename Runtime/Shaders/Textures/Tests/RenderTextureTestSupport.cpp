/*
 * Implements the recording device and the set-up and tear-down around each render-texture test.
 * Creation calls note their arguments and return plain surface records that the device owns until
 * it is destroyed, so a handle stays readable after DestroyRenderSurface. The fixture saves the
 * shared capability record before changing it and copies it back at the end, so one test's
 * settings do not reach the next.
 */
#include "Runtime/Shaders/Textures/Tests/RenderTextureTestSupport.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
// The plain-data part of the capability record (everything after the strings).
uint8_t* CapsData(GpuCaps& caps) { return reinterpret_cast<uint8_t*>(&caps.shaderLevel); }
// Counts the bytes from shaderLevel to one past the record. A field placed before shaderLevel is
// neither saved nor restored.
size_t CapsDataSize(GpuCaps& caps) { return reinterpret_cast<uint8_t*>(&caps + 1) - CapsData(caps); }
} // namespace

RenderTargetDevice::RenderTargetDevice()
{
  m_BackColor.backBuffer = m_BackDepth.backBuffer = true;
  m_BackColor.colorSurface = true;
  m_BackBufferColor = &m_BackColor;
  m_BackBufferDepth = &m_BackDepth;
}

RenderTargetDevice::~RenderTargetDevice()
{
  // The back surfaces are members of this class and are destroyed before the base destructor runs,
  // so the base must not keep pointers to them.
  m_BackBufferColor = nullptr;
  m_BackBufferDepth = nullptr;
}

RenderSurfaceHandle RenderTargetDevice::CreateRenderColorSurface(TextureID texture, int width, int height,
                                                                 int samples, int depth, int dimension, int format,
                                                                 uint32_t flags)
{
  created.push_back({texture, width, height, samples, depth, dimension, format, flags, true});
  // The record takes depth before samples, the reverse of the parameter order.
  auto surface = std::make_unique<RenderSurfaceBase>();
  *surface = {texture, width, height, depth, samples, int32_t(flags)};
  // Set after the assignment above, which replaces the whole record.
  surface->colorSurface = true;
  m_Surfaces.push_back(std::move(surface));
  return m_Surfaces.back().get();
}

RenderSurfaceHandle RenderTargetDevice::CreateRenderDepthSurface(TextureID texture, int width, int height,
                                                                 int samples, int dimension, int depthFormat,
                                                                 uint32_t flags)
{
  created.push_back({texture, width, height, samples, 1, dimension, depthFormat, flags, false});
  // The request is already recorded at this point, so a failed creation still shows up in created.
  if (failDepth)
    return nullptr;
  auto surface = std::make_unique<RenderSurfaceBase>();
  *surface = {texture, width, height, 1, samples, int32_t(flags)};
  m_Surfaces.push_back(std::move(surface));
  return m_Surfaces.back().get();
}

void RenderTargetDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
  // Only counts the call and clears the caller's handle; the record itself stays in m_Surfaces.
  ++destroyed;
  surface = nullptr;
}

void RenderTargetDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
  setups.push_back(setup);
  current = setup;
}

void RenderTargetDevice::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle)
{
  resolvedSources.push_back(source);
}

void RenderTargetDevice::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y,
                                               int width, int height)
{
  grabs.push_back({x, y, width, height});
  grabTargets.push_back(color);
}

void RenderTextureTest::SetUp()
{
  TextureTest::SetUp();
  SetGfxDevice(&rtDevice);
  // The copy must be taken before the first change below.
  m_SavedCaps.assign(CapsData(caps), CapsData(caps) + CapsDataSize(caps));
  caps.hasRenderToTexture = true;
  caps.hasRenderToCubemap = true;
  caps.hasRenderTo3DTexture = true;
  caps.has3DTexture = true;
  caps.hasMipMappedRenderTextures = true;
  caps.maxRenderTextureSize = 4096;
  caps.npotRenderTextureSupport = 2;
  for (bool& supported : caps.supportsRenderTextureFormat)
    supported = true;
  caps.hasMultiSample = true;
  for (int32_t& mask : caps.sampleCountMasks)
    mask = 0x1FE;
  for (int32_t& mask : caps.depthSampleCountMasks)
    mask = 0x1FE;
  // The back buffer is the target from the start, so queries for the active surface have an answer
  // before any SetRenderTargets call.
  rtDevice.current.colorCount = 1;
  rtDevice.current.color[0] = rtDevice.GetBackBufferColorSurface();
}

void RenderTextureTest::TearDown()
{
  TextureTest::TearDown();
  // Restored last, so the base tear-down still runs with the capabilities the test chose.
  std::memcpy(CapsData(caps), m_SavedCaps.data(), m_SavedCaps.size());
}

RenderTexture& RenderTextureTest::NewRenderTexture(int width, int height)
{
  RenderTexture& texture = New<RenderTexture>();
  texture.SetWidth(width);
  texture.SetHeight(height);
  // Runs after the size is set, so that loading sees the final size. No surface is made here; that
  // waits for Create or the first use.
  texture.AwakeAfterLoad(0);
  return texture;
}
