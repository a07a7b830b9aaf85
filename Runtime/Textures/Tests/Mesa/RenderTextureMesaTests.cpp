// Render textures on the OpenGL ES device over Mesa: creation, activation,
// viewport and resolve, checked by reading pixels back. (This device keeps
// render textures in the back buffer's orientation: it ignores the flip.)
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr float kGreen[4] = {0, 1, 0, 1};

struct ScopedRenderTexture
{
  ScopedRenderTexture(int width, int height, int antiAliasing = 1)
      : texture(NewObject<RenderTexture>(kMemBaseObject, 0))
  {
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetAntiAliasing(antiAliasing);
    texture->AwakeAfterLoad(0);
  }
  ~ScopedRenderTexture()
  {
    RenderTexture::SetActive(nullptr, 0, -1, kActivateNoViewport);
    texture->CleanupBeforeDestroy();
    texture->~RenderTexture();
    FreeObjectMemory(texture, kMemBaseObject);
  }
  RenderTexture* operator->() const { return texture; }
  RenderTexture* texture;
};
} // namespace

TEST(RenderTextureGLES, ActivationCreatesTheTextureAndSetsItsViewport)
{
  ScopedRenderTexture texture(8, 4);
  ASSERT_TRUE(RenderTexture::SetActive(texture.texture, 0, -1, 0));
  EXPECT_TRUE(texture->IsCreated());
  EXPECT_EQ(Device().GetViewport(), (RectInt{0, 0, 8, 4}));
  Device().Clear(1, kGreen, 1.0f, 0);
  EXPECT_EQ(ReadPixel(7, 3), Rgba(0, 255, 0));
  EXPECT_EQ(RenderTexture::GetActive(), texture.texture);

  ASSERT_TRUE(RenderTexture::SetActive(nullptr, 0, -1, kActivateNoViewport));
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST(RenderTextureGLES, LeavingAMultisampledTextureResolvesIt)
{
  ScopedRenderTexture multisampled(4, 4, 4);
  ScopedRenderTexture other(4, 4);
  ASSERT_TRUE(RenderTexture::SetActive(multisampled.texture, 0, -1, 0));
  if (multisampled->GetResolveSurface() == nullptr)
    GTEST_SKIP() << "no multisampled render textures at this level";
  Device().Clear(1, kGreen, 1.0f, 0);
  ASSERT_TRUE(RenderTexture::SetActive(other.texture, 0, -1, 0));
  // Read the resolve surface back through a target of its own.
  RenderSurfaceHandle resolve = multisampled->GetResolveSurface();
  RenderTexture* none = nullptr;
  ASSERT_TRUE(RenderTexture::SetActiveMRT(1, &resolve, other->GetDepthSurface(), &none, 0, -1, 0));
  EXPECT_EQ(ReadPixel(2, 2), Rgba(0, 255, 0));
}
