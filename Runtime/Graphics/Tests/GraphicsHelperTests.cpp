/*
 * Checks which of two paths a clear takes, the device's own clear or a quad drawn with a shader
 * pass, and which texture coordinates a blit quad carries. The clear tests share a fixture that
 * registers a clear shader whose pass names end in their index, so the name of the applied vertex
 * program shows the chosen pass. The blit test needs no shader and reads the corners its own
 * device recorded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Shaders/Quillform/Tests/RuntimeTestSupport.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace
{
using QuillformTesting::RuntimeShaderTest;
using QuillformTesting::SimplePass;

// Builds eight passes, "clear0" to "clear7", one for each value of the low three flag bits, and
// starts with a viewport covering the 64 x 64 target. Tests change the global partial-clear
// capability, so teardown sets it to true again.
class ClearTest : public RuntimeShaderTest
{
protected:
  void SetUp() override
  {
    RuntimeShaderTest::SetUp();
    std::string passes;
    for (int flags = 0; flags < 8; ++flags)
      passes += SimplePass("ZTest Always", "clear" + std::to_string(flags));
    Shader& clear = NewShader("Shader \"Hidden/InternalClear\" { SubShader { " + passes + "} }");
    ASSERT_TRUE(clear.IsSupported());
    GetBuiltinResourceManager().RegisterResource(kClearShaderResourceName, Shader::kClassID, clear.GetInstanceID());
    device.SetViewport({0, 0, 64, 64});
  }
  void TearDown() override
  {
    GetGpuCaps().hasPartialTargetClear = true;
    RuntimeShaderTest::TearDown();
  }
  void Clear(uint32_t flags)
  {
    const float color[4] = {1, 0, 0, 1};
    GraphicsHelper::Clear(flags, color, 1.0f, 0, GetGlobalShaderState().properties);
  }
};

TEST_F(ClearTest, AFullViewportUsesTheDeviceClearAPartOneDrawsTheClearQuad)
{
  GetGpuCaps().hasPartialTargetClear = false;
  // The viewport covers the target, so the device clear is used even though partial clears are
  // unsupported.
  Clear(7);
  ASSERT_EQ(device.clears.size(), 1u);
  EXPECT_TRUE(device.appliedPrograms.empty());

  // One pixel less in width is enough to make the viewport partial.
  device.SetViewport({0, 0, 63, 64});
  Clear(13); // flags & 7 = 5 chooses the pass
  EXPECT_EQ(device.clears.size(), 1u);
  ASSERT_FALSE(device.appliedPrograms.empty());
  EXPECT_EQ(device.appliedPrograms[kShaderStageVertex], "clear5");

  GetGpuCaps().hasPartialTargetClear = true; // the device clears part of a target itself
  // The viewport is still 63 wide, so only the capability can have sent this clear to the device.
  Clear(1);
  EXPECT_EQ(device.clears.size(), 2u);
}

// Inside an open render pass the clear is the quad, whatever the viewport.
TEST_F(ClearTest, AQuadClearDrawsThePassOfItsFlags)
{
  const float color[4] = {0, 1, 0, 1};
  // 14 is 8 + 6; the bit above the low three is dropped, which leaves pass 6.
  ClearWithQuad(14, color, 1.0f, 0);
  EXPECT_TRUE(device.clears.empty());
  ASSERT_FALSE(device.appliedPrograms.empty());
  EXPECT_EQ(device.appliedPrograms[kShaderStageVertex], "clear6");
}

TEST_F(ClearTest, AClearShaderWithoutEightPassesDrawsNothing)
{
  GetGpuCaps().hasPartialTargetClear = false;
  Shader& small = NewShader("Shader \"Hidden/InternalClear\" { SubShader { " + SimplePass("", "one") + "} }");
  // Emptying the registry removes the eight-pass shader, but the error shader goes with it and has
  // to be registered again.
  GetBuiltinResourceManager().Clear();
  GetBuiltinResourceManager().RegisterResource(kErrorShaderResourceName, Shader::kClassID, errorShader->GetInstanceID());
  Shader::CleanupShaders(); // forgets the cached clear shader
  GetBuiltinResourceManager().RegisterResource(kClearShaderResourceName, Shader::kClassID, small.GetInstanceID());
  // The partial viewport rules out the device clear, and the only registered clear shader has one
  // pass, so neither path may run.
  device.SetViewport({1, 0, 63, 64});
  Clear(1);
  EXPECT_TRUE(device.clears.empty());
  EXPECT_TRUE(device.appliedPrograms.empty());
}

// Keeps each immediate vertex with the texture coordinate given before it.
class BlitQuadDevice : public TestGfxDevice
{
public:
  struct Corner
  {
    float x, y, u, v;
  };
  // The coordinate arrives before its vertex, so it waits in `pending` until the vertex call joins
  // the two.
  void ImmediateTexCoordAll(float u, float v, float) override { pending = {0, 0, u, v}; }
  void ImmediateVertex(float x, float y, float) override { corners.push_back({x, y, pending.u, pending.v}); }
  Corner pending{};
  std::vector<Corner> corners;
};

// A flipped blit shows the texture's top row (v) at the bottom edge of the quad.
TEST(BlitQuad, FlipPutsTheTopOfTheTextureAtTheBottomEdge)
{
  struct Case
  {
    bool flip;
    float bottomV, topV;
  };
  const Case cases[] = {{false, 0.0f, 1.0f}, {true, 1.0f, 0.0f}};
  for (const Case& c : cases)
  {
    BlitQuadDevice device;
    DrawQuadForBlit(device, nullptr, c.flip, 0.5f, 1.0f);
    ASSERT_EQ(device.corners.size(), 4u);
    for (const BlitQuadDevice::Corner& corner : device.corners)
    {
      // With flip, corners at y = 0 must carry v = 1 and the others v = 0; u runs from 0 to 0.5
      // either way.
      EXPECT_EQ(corner.v, corner.y == 0.0f ? c.bottomV : c.topV) << "flip " << c.flip;
      EXPECT_EQ(corner.u, corner.x == 0.0f ? 0.0f : 0.5f) << "flip " << c.flip;
    }
  }
}
} // namespace
