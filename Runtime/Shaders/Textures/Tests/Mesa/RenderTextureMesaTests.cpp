// Render textures on the OpenGL ES device over Mesa: creation, activation,
// viewport, resolve and grabs, checked by reading pixels back. (This device
// keeps render textures in the back buffer's orientation: it needs no flip.)
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
constexpr float kGreen[4] = {0, 1, 0, 1};
constexpr float kRed[4] = {1, 0, 0, 1};

// Owns one render texture for the length of a test and frees it by hand, because it is not
// registered for destruction by ID as the other tests' textures are.
struct ScopedRenderTexture
{
  ScopedRenderTexture(int width, int height, int antiAliasing = 1, bool mipMap = false)
      : texture(NewObject<RenderTexture>(kMemBaseObject, 0))
  {
    // The description is complete before AwakeAfterLoad runs. The tests then rely on SetActive to
    // create the surfaces from it.
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetMipMap(mipMap);
    texture->AwakeAfterLoad(0);
  }
  ~ScopedRenderTexture()
  {
    // The back buffer is made active first, so the texture is not the current target while it is
    // torn down. CleanupBeforeDestroy has to run while the object is still alive, so it comes
    // before the destructor. The memory is then given back under the same label that NewObject was
    // called with.
    RenderTexture::SetActive(nullptr, 0, -1, kActivateNoViewport);
    texture->CleanupBeforeDestroy();
    texture->~RenderTexture();
    FreeObjectMemory(texture, kMemBaseObject);
  }
  RenderTexture* operator->() const { return texture; }
  RenderTexture* texture;
};

// The screen the back-buffer viewport comes from.
class ScreenOf12x10 : public ScreenManager
{
public:
  // 12 x 10 differs from the 8 x 4 texture used with it, so a viewport left over from the texture
  // cannot pass for the screen's.
  int GetWidth() const override { return 12; }
  int GetHeight() const override { return 10; }
};

// Reads the resolve surface of `texture` back through a target of its own,
// without the activation resolving `texture` again.
uint32_t ReadResolved(RenderTexture* texture, int x, int y)
{
  for (int i = 0; i < GfxDevice::kMaxActiveRenderTextures; ++i)
    Device().SetActiveRenderTexture(i, nullptr);
  RenderSurfaceHandle resolve = texture->GetResolveSurface();
  // The slot gets a surface but a null render texture, so the resolve surface is bound as a plain
  // target with no owner.
  RenderTexture* none = nullptr;
  EXPECT_TRUE(RenderTexture::SetActiveMRT(1, &resolve, nullptr, &none, 0, -1, 0));
  return ReadPixel(x, y);
}
} // namespace

TEST(RenderTextureGLES, ActivationCreatesTheTextureAndSetsItsViewport)
{
  ScopedRenderTexture texture(8, 4);
  ASSERT_TRUE(RenderTexture::SetActive(texture.texture, 0, -1, 0));
  EXPECT_TRUE(texture->IsCreated());
  EXPECT_EQ(Device().GetViewport(), (RectInt{0, 0, 8, 4}));
  Device().Clear(1, kGreen, 1.0f, 0);
  // (7, 3) is the last pixel of an 8 x 4 target, so the clear has to reach the far corner.
  EXPECT_EQ(ReadPixel(7, 3), Rgba(0, 255, 0));
  EXPECT_EQ(RenderTexture::GetActive(), texture.texture);

  ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, kActivateNoViewport));
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST(RenderTextureGLES, LeavingAMultisampledTextureResolvesIt)
{
  ScopedRenderTexture multisampled(4, 4, 4);
  // It has the same size as the multisampled texture, so its depth surface can be paired with the
  // resolve surface further down.
  ScopedRenderTexture other(4, 4);
  ASSERT_TRUE(RenderTexture::SetActive(multisampled.texture, 0, -1, 0));
  // A texture without a resolve surface was not created multisampled here, which leaves nothing to
  // test.
  if (multisampled->GetResolveSurface() == nullptr)
    GTEST_SKIP() << "no multisampled render textures at this level";
  Device().Clear(1, kGreen, 1.0f, 0);
  // Nothing asks for a resolve explicitly: switching to another target is what has to trigger it.
  ASSERT_TRUE(RenderTexture::SetActive(other.texture, 0, -1, 0));
  // Read the resolve surface back through a target of its own.
  RenderSurfaceHandle resolve = multisampled->GetResolveSurface();
  RenderTexture* none = nullptr;
  ASSERT_TRUE(RenderTexture::SetActiveMRT(1, &resolve, other->GetDepthSurface(), &none, 0, -1, 0));
  EXPECT_EQ(ReadPixel(2, 2), Rgba(0, 255, 0));
}

TEST(RenderTextureGLES, ActivatingAMultisampledTargetAgainWithFlagEightResolvesIt)
{
  // With flags 0, activating the same target again must leave the resolve surface without the red;
  // with kActivateDontLoadDepth the red must be there. A new texture for each round keeps the
  // first result out of the second.
  for (int flags : {0, kActivateDontLoadDepth})
  {
    ScopedRenderTexture multisampled(4, 4, 4);
    ASSERT_TRUE(RenderTexture::SetActive(multisampled.texture, 0, -1, 0));
    if (multisampled->GetResolveSurface() == nullptr)
      GTEST_SKIP() << "no multisampled render textures at this level";
    Device().Clear(1, kRed, 1.0f, 0);
    ASSERT_TRUE(RenderTexture::SetActive(multisampled.texture, 0, -1, flags));
    EXPECT_EQ(RenderTexture::GetActive(), multisampled.texture);
    // Compares two booleans: whether the pixel is red, and whether this round had a flag set.
    EXPECT_EQ(ReadResolved(multisampled.texture, 1, 1) == Rgba(255, 0, 0), flags != 0) << flags;
  }
}

TEST(RenderTextureGLES, MipLevelsBeyondTheChainTargetTheLastLevel)
{
  ScopedRenderTexture texture(16, 16, 1, true);
  // A 16 x 16 chain has levels 0 to 4, of sizes 16, 8, 4, 2 and 1. Level 5 is clamped to 4, hence
  // the 1 x 1 viewport.
  ASSERT_TRUE(RenderTexture::SetActive(texture.texture, 5, -1, 0));
  ASSERT_TRUE(texture->HasMipMap());
  EXPECT_EQ(Device().GetViewport(), (RectInt{0, 0, 1, 1}));
  Device().Clear(1, kGreen, 1.0f, 0);
  EXPECT_EQ(ReadPixel(0, 0), Rgba(0, 255, 0));
}

TEST(RenderTextureGLES, TheBackBufferTakesTheScreensViewportAndNeedsNoFlip)
{
  EXPECT_TRUE(GetGpuCaps().renderTargetsNeedNoFlip);
  SetScreenManagerFactory([]() -> ScreenManager* { return new ScreenOf12x10(); });
  InitScreenManager();
  ScopedRenderTexture texture(8, 4);
  // This texture has no mip levels, so level 7 falls back to level 0 and the viewport is the full
  // 8 x 4.
  ASSERT_TRUE(RenderTexture::SetActive(texture.texture, 7, -1, 0));
  EXPECT_EQ(Device().GetViewport(), (RectInt{0, 0, 8, 4}));
  // The flags are 0 here, not kActivateNoViewport, so the viewport is set from the screen manager.
  // The level has no effect on the back buffer.
  ASSERT_TRUE(RenderTexture::SetActive(nullptr, 7, -1, 0));
  EXPECT_EQ(Device().GetViewport(), (RectInt{0, 0, 12, 10}));
  Device().Clear(1, kGreen, 1.0f, 0);
  EXPECT_EQ(ReadPixel(11, 9), Rgba(0, 255, 0));
  // On a device that needs no flip, the vertical texel size stays positive even after this call.
  texture->SetVerticalTexelSizeSign(false);
  EXPECT_GT(texture->GetTexelSizeY(), 0.0f);
  // The screen manager and its factory are global, so both are reset for the tests that follow.
  ReleaseScreenManager();
  SetScreenManagerFactory(nullptr);
}

TEST(RenderTextureGLES, GrabsCopyTheCurrentTargetAndARectangleClippedToNothingCopiesNothing)
{
  ScopedRenderTexture texture(4, 4);
  ASSERT_TRUE(RenderTexture::SetActive(texture.texture, 0, -1, 0));
  Device().Clear(1, kRed, 1.0f, 0);
  ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, kActivateNoViewport));
  Device().Clear(1, kGreen, 1.0f, 0);

  // The device is shared between tests, so grabs are counted from this starting value.
  const int grabs = Device().GetGrabCount();
  // This rectangle spans columns -8 to -5 and the next one rows -4 to -1. Both lie wholly outside
  // the target, so neither may reach the device, and the texture keeps its red.
  texture->GrabPixels(-8, 0, 4, 4);
  texture->GrabPixels(0, -4, 4, 4);
  EXPECT_EQ(Device().GetGrabCount(), grabs);
  ASSERT_TRUE(RenderTexture::SetActive(texture.texture, 0, -1, 0));
  EXPECT_EQ(ReadPixel(1, 1), Rgba(255, 0, 0));

  ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, kActivateNoViewport));
  texture->GrabPixels(-2, 0, 4, 4); // the two columns left of the target are not there
  EXPECT_EQ(Device().GetGrabCount(), grabs + 1);
  ASSERT_TRUE(RenderTexture::SetActive(texture.texture, 0, -1, 0));
  // Of columns -2 to 1 only 0 and 1 exist, and they land at the texture's left edge. Pixel (3, 3)
  // lies outside the copied area and keeps its red.
  EXPECT_EQ(ReadPixel(0, 0), Rgba(0, 255, 0));
  EXPECT_EQ(ReadPixel(3, 3), Rgba(255, 0, 0));
}

TEST(RenderTextureGLES, ALostContextReleasesRenderTexturesAndTheNextUseRecreatesThem)
{
  ScopedRenderTexture texture(4, 4);
  ASSERT_TRUE(RenderTexture::SetActive(texture.texture, 0, -1, 0));
  // The RenderTexture object survives the loss but its surfaces do not. The device has to fall
  // back to the back buffer, so that it no longer refers to a released surface.
  Device().ReloadAfterContextLoss();
  EXPECT_FALSE(texture->IsCreated());
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  EXPECT_EQ(Device().GetActiveRenderColorSurface(0), Device().GetBackBufferColorSurface());

  // Activating the same object again is enough to create its surfaces anew from the settings it
  // kept.
  ASSERT_TRUE(RenderTexture::SetActive(texture.texture, 0, -1, 0));
  EXPECT_TRUE(texture->IsCreated());
  Device().Clear(1, kGreen, 1.0f, 0);
  EXPECT_EQ(ReadPixel(3, 3), Rgba(0, 255, 0));
}
