/*
 * Checks what a change of the active render texture sends to the device. Each test calls
 * RenderTexture::SetActive or SetActiveMRT and then reads the setups, viewports and resolves that
 * the recording device collected, newest last. Textures are mostly not created beforehand, since
 * activation creates them; a test that needs the surfaces earlier calls Create itself.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Textures/Tests/RenderTextureTestSupport.h"

TEST_F(RenderTextureTest, LeavingAMultisampledTargetResolvesIt)
{
  RenderTexture& a = NewRenderTexture(16, 16);
  a.SetAntiAliasing(4);
  RenderTexture& b = NewRenderTexture(16, 16);
  ASSERT_TRUE(RenderTexture::SetActive(&a, 0, -1, 0));
  EXPECT_TRUE(rtDevice.resolvedSources.empty());
  ASSERT_TRUE(RenderTexture::SetActive(&b, 0, -1, 0));
  // Leaving the target triggers the resolve, not entering it: the list was still empty while a was
  // active.
  ASSERT_EQ(rtDevice.resolvedSources.size(), 1u);
  EXPECT_EQ(rtDevice.resolvedSources[0], a.GetColorSurface());

  ASSERT_TRUE(RenderTexture::SetActive(&a, 0, -1, 0));
  ASSERT_TRUE(RenderTexture::SetActive(&a, 0, -1, 0)); // stays the target: no resolve
  EXPECT_EQ(rtDevice.resolvedSources.size(), 1u);
  // With a load flag, setting the same texture again is not skipped: it resolves once more and
  // sends a setup with depth load action 2.
  ASSERT_TRUE(RenderTexture::SetActive(&a, 0, -1, kActivateDontLoadDepth));
  EXPECT_EQ(rtDevice.resolvedSources.size(), 2u);
  EXPECT_EQ(rtDevice.setups.back().depthLoadAction, 2);
}

TEST_F(RenderTextureTest, MipLevelsAreClampedToTheChain)
{
  RenderTexture& texture = New<RenderTexture>();
  texture.SetWidth(16);
  texture.SetHeight(16);
  texture.SetMipMap(true);
  texture.AwakeAfterLoad(0);
  ASSERT_TRUE(RenderTexture::SetActive(&texture, 5, -1, 0));
  // A 16 x 16 chain ends at level 4, where 16 >> 4 leaves one pixel, so level 5 becomes 4 and the
  // viewport is 1 x 1. Negative levels become 0.
  EXPECT_EQ(rtDevice.setups.back().mipLevel, 4);
  EXPECT_EQ(rtDevice.viewports.back(), (RectInt{0, 0, 1, 1}));
  ASSERT_TRUE(RenderTexture::SetActive(&texture, -3, -1, 0));
  EXPECT_EQ(rtDevice.setups.back().mipLevel, 0);
}

TEST_F(RenderTextureTest, TheBackBufferTakesTheCameraRectOrNothingAndNoFlip)
{
  RenderTexture& texture = NewRenderTexture(32, 16);
  ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, 0));
  EXPECT_TRUE(rtDevice.GetInvertProjectionMatrix());
  EXPECT_EQ(rtDevice.viewports.back(), (RectInt{0, 0, 32, 16}));

  // Stands in for a current camera; returning true says that the rect was filled in.
  GetRenderTextureCameraHooks().currentCameraPixelRect = [](Rectf& rect)
  {
    rect = Rectf(10.4f, 20.6f, 100.5f, 50.2f);
    return true;
  };
  ASSERT_TRUE(RenderTexture::SetActive(nullptr, 3, -1, 0));
  // The hooks are shared state, so the lambda is taken out again before anything else runs.
  GetRenderTextureCameraHooks().currentCameraPixelRect = nullptr;
  EXPECT_FALSE(rtDevice.GetInvertProjectionMatrix());
  EXPECT_EQ(rtDevice.setups.back().mipLevel, 0);
  // The rect is rounded to whole pixels, not cut off: 20.6 gives 21 and the width 100.5 gives 101,
  // while 10.4 gives 10 and 50.2 gives 50.
  EXPECT_EQ(rtDevice.viewports.back(), (RectInt{10, 21, 101, 50}));

  const size_t viewports = rtDevice.viewports.size();
  caps.renderTargetsNeedNoFlip = true;
  ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, kActivateNoViewport));
  // The flag leaves the viewport alone, so the count has not moved although the target changed.
  EXPECT_EQ(rtDevice.viewports.size(), viewports);
  EXPECT_FALSE(rtDevice.GetInvertProjectionMatrix());
}

TEST_F(RenderTextureTest, AVolumeFirstTargetIsRefusedAndChangesNothing)
{
  RenderTexture& volume = New<RenderTexture>();
  // The fixture switches both 3D capabilities on, so the refusal does not come from either of them
  // being off.
  volume.SetDimension(kTexDim3D);
  volume.SetVolumeDepth(4);
  volume.AwakeAfterLoad(0);
  EXPECT_FALSE(RenderTexture::SetActive(&volume, 0, -1, 0));
  EXPECT_TRUE(rtDevice.setups.empty());
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST_F(RenderTextureTest, PendingLoadAndStoreActionsAreUsedOnce)
{
  RenderTexture& texture = NewRenderTexture(16, 16);
  ASSERT_TRUE(texture.Create());
  // Actions live on the surfaces, which is why the texture had to be created before they could be
  // set.
  texture.GetColorSurface()->loadAction = 2;
  texture.GetColorSurface()->storeAction = 1;
  texture.GetDepthSurface()->storeAction = 1;
  ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, 0));
  EXPECT_EQ(rtDevice.setups.back().colorLoadAction[0], 2);
  EXPECT_EQ(rtDevice.setups.back().colorStoreAction[0], 1);
  EXPECT_EQ(rtDevice.setups.back().depthStoreAction, 1);
  ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, kActivateDontLoadColor));
  EXPECT_EQ(rtDevice.setups.back().colorLoadAction[0], 2); // forced
  // The first activation used up the store actions, so they are back to 0; load action 2 above
  // comes from the flag instead.
  EXPECT_EQ(rtDevice.setups.back().colorStoreAction[0], 0);
  EXPECT_EQ(rtDevice.setups.back().depthStoreAction, 0);
}

TEST_F(RenderTextureTest, WithoutRenderTexturesTheBackBufferIsUsed)
{
  RenderTexture& texture = NewRenderTexture(16, 16);
  caps.hasRenderToTexture = false;
  ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, -1, 0));
  EXPECT_TRUE(rtDevice.current.color[0]->backBuffer);
  EXPECT_TRUE(rtDevice.current.depth->backBuffer);
  // The call succeeds without touching the texture: no surfaces are made, and no render texture
  // counts as active.
  EXPECT_FALSE(texture.IsCreated());
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST_F(RenderTextureTest, ActivationFlagsBecomeSetupFlagsAndTheFaceIsPassedOn)
{
  RenderTexture& texture = NewRenderTexture(16, 16);
  // The last case sets all five low bits. Its result 27 is 1 + 2 + 8 + 16, so the no-viewport flag
  // adds nothing to the setup.
  const struct
  {
    int flags, setupFlags;
  } cases[] = {{0, 0}, {kActivateNoViewport, 0}, {kActivateSetupFlag8, 8}, {kActivateDontLoadColor, 1},
               {kActivateDontLoadDepth, 2}, {kActivateSetupFlag16, 16}, {31, 27}};
  for (const auto& c : cases)
  {
    ASSERT_TRUE(RenderTexture::SetActive(&texture, 0, 3, c.flags));
    EXPECT_EQ(rtDevice.setups.back().reserved[0], c.setupFlags) << c.flags;
    EXPECT_EQ(rtDevice.setups.back().cubemapFace, 3);
  }
}

TEST_F(RenderTextureTest, SeveralTargetsBecomeTheActiveTexturesAndTheRestAreCleared)
{
  RenderTexture& a = NewRenderTexture(16, 16);
  RenderTexture& b = NewRenderTexture(16, 16);
  ASSERT_TRUE(a.Create() && b.Create());
  // A leftover entry beyond the two new targets, which the activation has to clear.
  rtDevice.SetActiveRenderTexture(5, &a);
  RenderSurfaceHandle colors[2] = {a.GetColorSurface(), b.GetColorSurface()};
  RenderTexture* textures[2] = {&a, &b};
  ASSERT_TRUE(RenderTexture::SetActiveMRT(2, colors, a.GetDepthSurface(), textures, 0, -1, 0));
  EXPECT_EQ(rtDevice.current.colorCount, 2);
  EXPECT_EQ(rtDevice.GetActiveRenderTexture(0), &a);
  EXPECT_EQ(rtDevice.GetActiveRenderTexture(1), &b);
  for (int i = 2; i < GfxDevice::kMaxActiveRenderTextures; ++i)
    EXPECT_EQ(rtDevice.GetActiveRenderTexture(i), nullptr) << i;

  caps.hasRenderToTexture = false; // one target only, the back buffer's
  ASSERT_TRUE(RenderTexture::SetActiveMRT(2, colors, a.GetDepthSurface(), textures, 0, -1, 0));
  EXPECT_EQ(rtDevice.current.colorCount, 1);
  EXPECT_TRUE(rtDevice.current.color[0]->backBuffer);
  EXPECT_TRUE(rtDevice.current.depth->backBuffer);
}
