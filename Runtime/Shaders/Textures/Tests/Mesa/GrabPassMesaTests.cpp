// A grab pass on the OpenGL ES device over Mesa: the back buffer's pixels
// are copied into a pooled render texture, which keeps them after the back
// buffer changes.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/Tests/Device/DeviceTestSupport.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Quillform/GrabPassTextures.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
TEST(GrabPassGLES, TheGrabbedTextureHoldsTheScreensPixels)
{
  // The pool and the global property sheet are set up before the pass runs, and both are torn down
  // at the end of the test.
  CreateRenderTexturePool();
  InitializeGlobalPropertySheet();
  // Reports the whole back buffer as the current camera's rectangle, which is the size the grabbed
  // texture is expected to have.
  GetRenderTextureCameraHooks().currentCameraPixelRect = [](Rectf& rect) {
    rect = Rectf(0, 0, kBackBufferSize, kBackBufferSize);
    return true;
  };
  RenderTexture::SetActive(nullptr, 0, -1, kActivateNoViewport);
  Device().SetViewport({0, 0, kBackBufferSize, kBackBufferSize});
  const float green[4] = {0, 1, 0, 1}, red[4] = {1, 0, 0, 1};
  Device().Clear(1, green, 1.0f, 0);
  // The scissor limits the second clear to the left half. With red on the left and green on the
  // right, a mirrored copy would not pass the checks below.
  Device().SetScissorRect({0, 0, kBackBufferSize / 2, kBackBufferSize});
  Device().Clear(1, red, 1.0f, 0); // the left half
  Device().DisableScissor();
  ASSERT_EQ(ReadPixel(3, 12), Rgba(255, 0, 0));
  ASSERT_EQ(ReadPixel(12, 3), Rgba(0, 255, 0));

  auto* pass = new Quillform::Pass;
  pass->kind = Quillform::kPassGrab;
  pass->Apply(0, nullptr, GetGlobalShaderState(), nullptr);
  // Overwriting the screen after the grab means that red and green can now come only from the
  // copy.
  const float blue[4] = {0, 0, 1, 1};
  Device().Clear(1, blue, 1.0f, 0);
  // The pass was given no texture name, and its grab is found under -1.
  RenderTexture* grabbed = Quillform::GetGrabPassTexture(-1);
  ASSERT_NE(grabbed, nullptr);
  EXPECT_EQ(grabbed->GetDataWidth(), kBackBufferSize);
  ASSERT_TRUE(RenderTexture::SetActive(grabbed, 0, -1, 0));
  EXPECT_EQ(ReadPixel(3, 12), Rgba(255, 0, 0));
  EXPECT_EQ(ReadPixel(12, 3), Rgba(0, 255, 0));
  RenderTexture::SetActive(nullptr, 0, -1, kActivateNoViewport);
  EXPECT_EQ(ReadPixel(3, 12), Rgba(0, 0, 255));

  // The grab textures are released before the pool that they came from is cleaned up and
  // destroyed.
  pass->Release();
  Quillform::ReleaseGrabPassTextures();
  // The hooks are global, so the lambda is removed to keep it from affecting later tests.
  GetRenderTextureCameraHooks().currentCameraPixelRect = nullptr;
  CleanupGlobalPropertySheet();
  GetRenderTexturePool()->Cleanup();
  DestroyRenderTexturePool();
}
} // namespace
