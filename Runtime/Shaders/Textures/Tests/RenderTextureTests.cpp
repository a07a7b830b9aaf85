/*
 * Checks the life of a render texture: which settings are accepted, which surfaces Create asks
 * for, how memory is counted, and what release, grab, discard and restore hints do. Tests set
 * capabilities and properties first, because Create reads them and a created texture refuses a new
 * size. Results are read from the texture, the recording device's lists and the captured log.
 * Where surfaces are checked by index, the order is colour, then resolve if there is one, then
 * depth.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Shaders/Textures/Tests/RenderTextureTestSupport.h"

namespace
{
// Looks for the text anywhere in any message, so it also matches a part of a longer message and
// ignores the order of logging.
bool Logged(const LogCapture& log, const std::string& text)
{
  for (const std::string& message : log.messages)
    if (message.find(text) != std::string::npos)
      return true;
  return false;
}
} // namespace

TEST_F(RenderTextureTest, SizesBeyondTheLimitAreHalvedOrRefused)
{
  caps.maxRenderTextureSize = 2048;
  struct Case
  {
    int width, height;
    bool created;
    // Both sides are halved together: 4096 x 8 becomes 2048 x 4 although 8 fits. 4000 x 4000 is
    // refused with its size unchanged, even though 2000 would fit; the sizes that are halved here
    // are powers of two.
    int finalWidth, finalHeight;
  } cases[] = {{4096, 4096, true, 2048, 2048}, {4000, 4000, false, 4000, 4000}, {4096, 8, true, 2048, 4}};
  for (const Case& c : cases)
  {
    RenderTexture& texture = NewRenderTexture(c.width, c.height);
    EXPECT_EQ(texture.Create(), c.created) << c.width;
    EXPECT_EQ(texture.GetWidth(), c.finalWidth);
    EXPECT_EQ(texture.GetHeight(), c.finalHeight);
  }
  EXPECT_TRUE(Logged(*log, "RenderTexture.Create failed: requested size is too large."));
}

TEST_F(RenderTextureTest, ANonSquareCubeFailsBeforeTheSizeCheck)
{
  // 256 x 128 breaks this limit as well as the cube rule, so the single message shows which check
  // comes first.
  caps.maxRenderTextureSize = 64;
  RenderTexture& cube = New<RenderTexture>();
  cube.SetDimension(kTexDimCube);
  cube.SetWidth(256);
  cube.SetHeight(128);
  EXPECT_FALSE(cube.Create());
  ASSERT_EQ(log->messages.size(), 1u);
  EXPECT_EQ(log->messages[0],
            "RenderTexture.Create failed: cube maps must be power of two and width must match height");
  EXPECT_FALSE(cube.IsCreated());
  EXPECT_TRUE(rtDevice.created.empty());
}

TEST_F(RenderTextureTest, AntiAliasingAcceptsOnlyOneTwoFourOrEight)
{
  RenderTexture& texture = NewRenderTexture(64, 64);
  for (int invalid : {3, 0, 16})
    texture.SetAntiAliasing(invalid);
  EXPECT_EQ(log->messages.size(), 3u);
  EXPECT_EQ(log->messages[0], "Invalid antiAliasing value (must be 1, 2, 4 or 8)");
  EXPECT_EQ(texture.GetAntiAliasing(), 1);

  caps.hasMultiSample = false;
  texture.SetAntiAliasing(8);
  // The property keeps the requested 8 without multisampling support; the fallback to one sample
  // happens when the surfaces are created.
  EXPECT_EQ(texture.GetAntiAliasing(), 8);
  ASSERT_TRUE(texture.Create());
  for (const RecordedSurface& surface : rtDevice.created)
    EXPECT_EQ(surface.samples, 1);
  EXPECT_EQ(rtDevice.created.size(), 2u); // no resolve surface
}

TEST_F(RenderTextureTest, MultisampledColourGetsAResolveSurfaceHoldingTheTexture)
{
  RenderTexture& texture = NewRenderTexture(64, 64);
  texture.SetAntiAliasing(4);
  ASSERT_TRUE(texture.Create());
  ASSERT_EQ(rtDevice.created.size(), 3u);
  EXPECT_EQ(rtDevice.created[0].samples, 4);
  // The multisampled surface has no texture ID. The resolve surface carries it, since that is the
  // one the texture is sampled from.
  EXPECT_EQ(rtDevice.created[0].id, 0u);
  EXPECT_EQ(rtDevice.created[1].samples, 1);
  EXPECT_EQ(rtDevice.created[1].id, texture.GetTextureID());
  EXPECT_TRUE(rtDevice.created[1].flags & kSurfaceCreateResolve);
}

TEST_F(RenderTextureTest, ADepthTextureWithoutDepthBufferGetsSixteenBits)
{
  caps.hasNativeDepthTexture = true;
  RenderTexture& texture = NewRenderTexture(64, 64);
  texture.SetColorFormat(kRTFormatDepthTexture);
  texture.SetDepthFormat(0);
  ASSERT_TRUE(texture.Create());
  EXPECT_TRUE(Logged(*log, "Changing to a 16 bit depth buffer."));
  EXPECT_EQ(log->modes[0], kObjectLogScriptWarning);
  // A colour surface is still made, marked as never used and without a texture ID; the depth
  // surface holds the texture instead.
  ASSERT_EQ(rtDevice.created.size(), 2u);
  EXPECT_EQ(rtDevice.created[0].flags & kSurfaceCreateNeverUsed, uint32_t(kSurfaceCreateNeverUsed));
  EXPECT_EQ(rtDevice.created[0].id, 0u);
  // Depth format 0 was asked for, and 1, the 16-bit one, was created.
  EXPECT_EQ(rtDevice.created[1].format, 1);
  EXPECT_EQ(rtDevice.created[1].id, texture.GetTextureID());
}

TEST_F(RenderTextureTest, ColourFormatSevenStoresTheDeviceDefault)
{
  RenderTexture& texture = NewRenderTexture(64, 64);
  texture.SetColorFormat(kRTFormatDefault);
  // The default is replaced by the device's answer, 0, as soon as it is set.
  EXPECT_EQ(texture.GetColorFormat(), 0);
  texture.SetColorFormat(kRTFormatDefaultHDR);
  // The HDR default is stored as it is: the recording device would have answered 2.
  EXPECT_EQ(texture.GetColorFormat(), 9);
  texture.SetColorFormat(22);
  EXPECT_EQ(log->messages.back(), "Invalid RenderTextureFormat!");
  EXPECT_EQ(texture.GetColorFormat(), 9);
}

TEST_F(RenderTextureTest, NonPowerOfTwoRepeatLoadsAsClamp)
{
  RenderTexture& npot = New<RenderTexture>();
  // One side that is not a power of two is enough to turn repeat, 0, into clamp, 1. The second
  // texture keeps its default size and its repeat mode.
  npot.SetWidth(100);
  npot.SetWrapMode(0);
  npot.AwakeAfterLoad(0);
  EXPECT_EQ(npot.GetWrapMode(), 1);
  RenderTexture& pot = New<RenderTexture>();
  pot.SetWrapMode(0);
  pot.AwakeAfterLoad(0);
  EXPECT_EQ(pot.GetWrapMode(), 0);
}

TEST_F(RenderTextureTest, MemoryJoinsAndLeavesTheDeviceTotal)
{
  RenderTexture& texture = NewRenderTexture(64, 32);
  ASSERT_TRUE(texture.Create());
  // 8192 bytes of colour and 8192 of depth, 16384 in all; the 24-bit depth takes four bytes a
  // pixel.
  const int expected = 64 * 32 * 4 + 64 * 32 * 4; // ARGB32 colour, 24-bit depth
  EXPECT_EQ(texture.GetMemorySize(), expected);
  EXPECT_EQ(rtDevice.GetRenderTextureMemory(), expected);
  texture.Release();
  EXPECT_EQ(texture.GetMemorySize(), 0);
  EXPECT_EQ(rtDevice.GetRenderTextureMemory(), 0);
  // One colour and one depth surface; without multisampling there is no resolve surface to
  // destroy.
  EXPECT_EQ(rtDevice.destroyed, 2);
}

TEST_F(RenderTextureTest, EstimatedMemoryCountsFacesSlicesAndMips)
{
  caps.hasNativeDepthTexture = true;
  EXPECT_EQ(RenderTexture::EstimateMemorySize(16, 16, 1, 0, 0, kTexDimCube, false), 16u * 16 * 4 * 6);
  // Colour counts for all four slices, 8192 bytes, but depth only once, 512 bytes, giving 8704.
  EXPECT_EQ(RenderTexture::EstimateMemorySize(16, 16, 4, 2, 1, kTexDim3D, false), 16u * 16 * 8 * 4 + 16 * 16 * 2);
  // Mips add a third, rounded down: 1024 + 341 = 1365. Summing the levels 1024, 256, 64, 16 and 4
  // gives 1364, so this is an estimate.
  EXPECT_EQ(RenderTexture::EstimateMemorySize(16, 16, 1, 0, 0, kTexDim2D, true), 1024u + 1024 / 3);
  // A depth texture counts no colour, only its depth at four bytes a pixel.
  EXPECT_EQ(RenderTexture::EstimateMemorySize(16, 16, 1, kRTFormatDepthTexture, 2, kTexDim2D, false), 16u * 16 * 4);
}

TEST_F(RenderTextureTest, CreatedTexturesRefuseShapeChangesUntilReleased)
{
  RenderTexture& texture = NewRenderTexture(256, 256);
  ASSERT_TRUE(texture.Create());
  texture.SetWidth(512);
  EXPECT_EQ(log->messages.back(), "Setting width of already created render texture is not supported!");
  // The message names the texture it is about, and the refused width leaves the old one in place.
  EXPECT_EQ(log->instanceIDs.back(), texture.GetInstanceID());
  EXPECT_EQ(texture.GetWidth(), 256);
  texture.Release();
  texture.SetWidth(512);
  EXPECT_EQ(texture.GetWidth(), 512);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureClearsEveryActiveEntry)
{
  RenderTexture& texture = NewRenderTexture(64, 64);
  ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, 0));
  // A second entry for the same texture: clearing only the first would leave a released texture
  // listed as active.
  rtDevice.SetActiveRenderTexture(5, &texture);
  texture.Release();
  EXPECT_EQ(log->messages.back(), "Releasing render texture that is set to be RenderTexture.active!");
  for (int i = 0; i < GfxDevice::kMaxActiveRenderTextures; ++i)
    EXPECT_EQ(rtDevice.GetActiveRenderTexture(i), nullptr);
  EXPECT_FALSE(texture.IsCreated());
}

TEST_F(RenderTextureTest, AFailedSurfaceLeavesNothingCreated)
{
  // Colour is made before depth, so the failure comes with one surface already there; neither the
  // created state nor the memory total may count it.
  rtDevice.failDepth = true;
  RenderTexture& texture = NewRenderTexture(64, 64);
  EXPECT_FALSE(texture.Create());
  EXPECT_EQ(log->messages.back(), "RenderTexture.Create failed");
  EXPECT_FALSE(texture.IsCreated());
  EXPECT_EQ(rtDevice.GetRenderTextureMemory(), 0);
}

TEST_F(RenderTextureTest, ReleaseAllReturnsToTheBackBufferAndReleasesEveryTexture)
{
  RenderTexture& a = NewRenderTexture(16, 16);
  RenderTexture& b = NewRenderTexture(16, 16);
  ASSERT_TRUE(RenderTexture::SetActive(&a, 0, -1, 0));
  // Created but not active, so its release shows that more than the current target is covered.
  ASSERT_TRUE(b.Create());
  RenderTexture::ReleaseAll();
  EXPECT_FALSE(a.IsCreated());
  EXPECT_FALSE(b.IsCreated());
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  EXPECT_TRUE(rtDevice.current.color[0]->backBuffer);
  EXPECT_TRUE(RenderTexture::SetActive(&a, 0, -1, 0)); // re-created on use
  EXPECT_TRUE(a.IsCreated());
}

TEST_F(RenderTextureTest, GrabPixelsClipsNegativeOriginsAndSkipsEmptyRectangles)
{
  RenderTexture& texture = NewRenderTexture(32, 32);
  // Cutting off the negative part leaves 36 x 12 at the origin, and the texture's width limits
  // that to 32 x 12.
  texture.GrabPixels(-4, -8, 40, 20);
  // Spans -50 to -40, so nothing is left after clipping and the device is not called.
  texture.GrabPixels(-50, 0, 10, 10);
  ASSERT_EQ(rtDevice.grabs.size(), 1u);
  EXPECT_EQ(rtDevice.grabs[0], (RectInt{0, 0, 32, 12}));
  EXPECT_EQ(rtDevice.GetGrabCount(), 1);
}

// A multisampled texture receives grabs in its resolve surface; one asking
// for samples the device cannot give has none and receives them in colour.
TEST_F(RenderTextureTest, GrabsLandInTheSurfaceTheTextureIsSampledFrom)
{
  for (bool multisample : {true, false})
  {
    caps.hasMultiSample = multisample;
    RenderTexture& texture = NewRenderTexture(16, 16);
    texture.SetAntiAliasing(4);
    // No Create call comes first; grabbing makes the surfaces that are compared below.
    texture.GrabPixels(0, 0, 8, 8);
    ASSERT_FALSE(rtDevice.grabTargets.empty());
    EXPECT_EQ(rtDevice.grabTargets.back(), multisample ? texture.GetResolveSurface() : texture.GetColorSurface());
    // Guards the comparison above, which two null handles would also pass.
    EXPECT_NE(rtDevice.grabTargets.back(), nullptr);
  }
}

TEST_F(RenderTextureTest, DiscardingTakesTheAskedSurfacesOrTheBackBuffers)
{
  RenderTexture& texture = NewRenderTexture(16, 16);
  texture.DiscardContents(); // not created: nothing
  EXPECT_TRUE(rtDevice.discarded.empty());

  texture.SetAntiAliasing(4);
  ASSERT_TRUE(texture.Create());
  ASSERT_NE(texture.GetResolveSurface(), nullptr);
  const struct
  {
    bool color, depth;
    // The resolve surface goes with colour, not with depth, and the order of the calls is part of
    // the check.
    std::vector<RenderSurfaceHandle> expected;
  } cases[] = {
      {true, true, {texture.GetColorSurface(), texture.GetResolveSurface(), texture.GetDepthSurface()}},
      {true, false, {texture.GetColorSurface(), texture.GetResolveSurface()}},
      {false, true, {texture.GetDepthSurface()}},
      {false, false, {}},
  };
  for (const auto& c : cases)
  {
    // The device only appends, so the list is emptied before each case.
    rtDevice.discarded.clear();
    texture.DiscardContents(c.color, c.depth);
    EXPECT_EQ(rtDevice.discarded, c.expected) << c.color << c.depth;
  }
  rtDevice.discarded.clear();
  texture.DiscardContents();
  EXPECT_EQ(rtDevice.discarded.size(), 3u);

  rtDevice.discarded.clear();
  // Without a texture, the same two switches apply to the back buffer's surfaces.
  RenderTexture::DiscardSurfaces(nullptr, true, true);
  ASSERT_EQ(rtDevice.discarded.size(), 2u);
  EXPECT_EQ(rtDevice.discarded[0], rtDevice.GetBackBufferColorSurface());
  EXPECT_EQ(rtDevice.discarded[1], rtDevice.GetBackBufferDepthSurface());
}

TEST_F(RenderTextureTest, AnExpectedRestoreHintsColourDepthAndResolve)
{
  RenderTexture& texture = NewRenderTexture(16, 16);
  texture.SetAntiAliasing(2);
  ASSERT_TRUE(texture.Create());
  texture.MarkRestoreExpected();
  // Depth is hinted before resolve here, unlike the discard order of colour, resolve, depth.
  EXPECT_EQ(rtDevice.hinted, (std::vector<RenderSurfaceHandle>{texture.GetColorSurface(), texture.GetDepthSurface(),
                                                               texture.GetResolveSurface()}));
}
