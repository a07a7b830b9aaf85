/*
 * Checks the capability values that hold before a device has filled them in, and the rule that
 * decides whether legacy deferred rendering is offered. The first test reads the shared object
 * from GetGpuCaps(), so it relies on nothing having changed those values earlier in the process.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/GfxDevice/GpuCaps.h"

namespace {

TEST(GpuCaps, InitialValuesBeforeADevice)
{
  const GpuCaps& caps = GetGpuCaps();
  EXPECT_EQ(caps.maxTextureSize, 256);
  EXPECT_TRUE(caps.supportsTextureFormat[1]);  // Alpha8
  EXPECT_TRUE(caps.supportsTextureFormat[21]);
  EXPECT_FALSE(caps.supportsTextureFormat[22]);
  EXPECT_EQ(caps.shaderLevel, 20);
  EXPECT_EQ(caps.maxCubeMapSize, 64);
  EXPECT_EQ(caps.maxRenderTextureSize, 128);
  EXPECT_TRUE(caps.supportsRenderTextureFormat[7]);
  EXPECT_FALSE(caps.supportsRenderTextureFormat[0]);
  EXPECT_EQ(caps.sampleCountMasks[5], -1);
  EXPECT_EQ(caps.gl.maxSamples, 1);
  EXPECT_EQ(caps.gl.level, 0);
  EXPECT_TRUE(caps.isDesktopGL);
  EXPECT_FALSE(caps.hasComputeShaders);
}

TEST(GpuCaps, LegacyDeferredNeedsMemoryWhenTheSizeIsKnown)
{
  struct Case { int memoryMB; bool legacyDeferred; };
  // Given otherwise sufficient capabilities, 400 MB is too little and 450 MB is enough. Zero
  // stands for an unknown size and passes.
  const Case cases[] = {{400, false}, {0, true}, {450, true}, {2048, true}};
  for (const Case& c : cases)
  {
    // A new object for each row keeps the result of one update out of the next.
    auto caps = std::make_unique<GpuCaps>();
    caps->shaderLevel = 30;
    caps->hasRenderToTexture = true;
    caps->supportsRenderTextureFormat[1] = true;
    caps->hasRenderTargetStencil = true;
    caps->hasTwoSidedStencil = true;
    caps->supportsDeferredShading = true;
    caps->UpdateRenderingPathSupport(c.memoryMB);
    EXPECT_EQ(caps->supportsLegacyDeferred, c.legacyDeferred) << c.memoryMB;
    // Set to true above, so this shows that the update itself turns the flag off.
    EXPECT_FALSE(caps->supportsDeferredShading);
  }
  GpuCaps lowShader;
  // Unknown memory passes the size check, so the refusal here comes from the untouched default
  // capabilities.
  lowShader.UpdateRenderingPathSupport(0);
  EXPECT_FALSE(lowShader.supportsLegacyDeferred);
}

}  // namespace
