/*
 * Applies grab passes for a fake camera and checks three things: the copies the test device
 * recorded, the textures the pool counts as taken, and the texture ID published in the global
 * property sheet. The fixture supplies the camera through hooks and owns the passes. Unnamed
 * passes grab on each Apply, whereas named ones share a grab until the grab textures are released.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/GrabPassTextures.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Textures/Tests/RenderTextureTestSupport.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"

namespace
{
// Grab passes of one camera (a 32x16 pixel rectangle) over the texture pool.
class GrabPassTest : public RenderTextureTest
{
protected:
  void SetUp() override
  {
    RenderTextureTest::SetUp();
    CreateRenderTexturePool();
    InitializeGlobalPropertySheet();
    GetRenderTextureCameraHooks().currentCameraPixelRect = [](Rectf& rect) {
      rect = Rectf(0, 0, 32, 16);
      return true;
    };
  }
  void TearDown() override
  {
    // Grab textures must go back while the pool still exists. The pool is then cleaned up before
    // it is destroyed, because its destructor does not delete textures.
    Quillform::ReleaseGrabPassTextures();
    for (Quillform::Pass* pass : passes)
      pass->Release();
    GetRenderTextureCameraHooks().currentCameraPixelRect = nullptr;
    CleanupGlobalPropertySheet();
    GetRenderTexturePool()->Cleanup();
    DestroyRenderTexturePool();
    RenderTextureTest::TearDown();
  }
  Quillform::Pass& GrabPass(const char* textureName)
  {
    auto* pass = new Quillform::Pass;
    pass->kind = Quillform::kPassGrab;
    // Without a name the pass keeps its default, and the tests then find its texture under
    // "_GrabTexture".
    if (textureName != nullptr)
      pass->grabTextureName = FastPropertyName::GetOrCreateIndex(textureName);
    passes.push_back(pass);
    return *pass;
  }
  // The texture ID published under `name` in the global sheet.
  TextureID Published(const char* name)
  {
    Quillform::PropertySheet* global = GetGlobalShaderState().properties;
    const int offset = global->FindTexture(FastPropertyName::GetOrCreateIndex(name));
    // A negative offset means the sheet has no such texture; it is reported as ID 0, so tests can
    // check for a published texture by comparing with 0.
    return offset < 0 ? 0 : global->GetTexEnv(offset)->assignedTexture;
  }
  void Apply(Quillform::Pass& pass) { pass.Apply(0, nullptr, GetGlobalShaderState(), nullptr); }

  std::vector<Quillform::Pass*> passes;
};

TEST_F(GrabPassTest, ASecondDefaultGrabReturnsTheFirstTextureAndGrabsAgain)
{
  TempRenderTexturePool& pool = *GetRenderTexturePool();
  Quillform::Pass& pass = GrabPass(nullptr);
  Apply(pass);
  ASSERT_EQ(rtDevice.grabs.size(), 1u);
  EXPECT_EQ(rtDevice.grabs[0].width, 32);
  const TextureID first = Published("_GrabTexture");
  EXPECT_NE(first, 0u);
  EXPECT_EQ(pool.GetTakenCount(), 1u);
  Apply(GrabPass(nullptr));
  // Two grabs but one taken texture: the second pass copies the screen again instead of sharing
  // the first result.
  EXPECT_EQ(rtDevice.grabs.size(), 2u);
  EXPECT_EQ(pool.GetTakenCount(), 1u); // the first went back before the second was taken
  EXPECT_NE(Published("_GrabTexture"), 0u);
}

TEST_F(GrabPassTest, NamedGrabsOfOneCameraGrabOnceUntilReleased)
{
  TempRenderTexturePool& pool = *GetRenderTexturePool();
  Apply(GrabPass("_Behind"));
  // A different pass object with the same name, so the single grab shows that sharing goes by name
  // and not by pass.
  Apply(GrabPass("_Behind"));
  EXPECT_EQ(rtDevice.grabs.size(), 1u);
  EXPECT_NE(Published("_Behind"), 0u);
  Quillform::ReleaseGrabPassTextures();
  EXPECT_EQ(pool.GetTakenCount(), 0u);
  Apply(GrabPass("_Behind"));
  EXPECT_EQ(rtDevice.grabs.size(), 2u);
}

TEST_F(GrabPassTest, ForgottenGrabTexturesGoBackToThePool)
{
  TempRenderTexturePool& pool = *GetRenderTexturePool();
  Apply(GrabPass(nullptr));
  Apply(GrabPass("_Named"));
  // The unnamed and the named texture are held side by side; forgetting has to return both.
  EXPECT_EQ(pool.GetTakenCount(), 2u);
  Quillform::ForgetGrabPassTextures();
  EXPECT_EQ(pool.GetTakenCount(), 0u);

  // Textures the pool destroyed meanwhile are not touched.
  Apply(GrabPass(nullptr));
  // Deletes the texture while the grab pass code still has it on record, so the forget that
  // follows must cope with a texture that no longer exists.
  pool.Cleanup();
  Quillform::ForgetGrabPassTextures();
  EXPECT_EQ(Quillform::GetGrabPassTexture(-1), nullptr);
}

// A camera drawing into an intermediate texture grabs from that texture's
// corner, not from where its pixel rectangle lies on the screen; the
// texture still takes the pixel rectangle's size.
TEST_F(GrabPassTest, TheGrabCopiesWhereTheCameraDrawsInItsTarget)
{
  GetRenderTextureCameraHooks().currentCameraPixelRect = [](Rectf& rect) {
    rect = Rectf(16, 8, 32, 16);
    return true;
  };
  // The pixel rectangle stays at (16, 8) in both cases. Just the render rectangle moves to the
  // corner for the intermediate target, so a grab at (0, 0) must have taken its origin from there.
  const struct
  {
    bool intermediate;
    int x, y;
  } cases[] = {{false, 16, 8}, {true, 0, 0}};
  for (const auto& c : cases)
  {
    // The lambda refers to `c`, an element of the local array, so the hook must not outlive this
    // test.
    GetRenderTextureCameraHooks().currentCameraRenderRect = [&c](Rectf& rect) {
      rect = c.intermediate ? Rectf(0, 0, 32, 16) : Rectf(16, 8, 32, 16);
      return true;
    };
    rtDevice.grabs.clear();
    Apply(GrabPass(nullptr));
    ASSERT_EQ(rtDevice.grabs.size(), 1u) << c.intermediate;
    EXPECT_EQ(rtDevice.grabs[0].x, c.x) << c.intermediate;
    EXPECT_EQ(rtDevice.grabs[0].y, c.y) << c.intermediate;
    EXPECT_EQ(rtDevice.grabs[0].width, 32) << c.intermediate;
    EXPECT_EQ(rtDevice.grabs[0].height, 16) << c.intermediate;
  }
  // TearDown resets the pixel rectangle hook but not this one, which would otherwise still refer
  // to the local cases.
  GetRenderTextureCameraHooks().currentCameraRenderRect = nullptr;
}

TEST_F(GrabPassTest, WithoutACameraNothingIsGrabbed)
{
  // With no hook there is no camera rectangle to size a texture by. The pass must give up before
  // taking one from the pool, hence the taken count of 0.
  GetRenderTextureCameraHooks().currentCameraPixelRect = nullptr;
  Apply(GrabPass(nullptr));
  EXPECT_TRUE(rtDevice.grabs.empty());
  EXPECT_EQ(GetRenderTexturePool()->GetTakenCount(), 0u);
}
} // namespace
