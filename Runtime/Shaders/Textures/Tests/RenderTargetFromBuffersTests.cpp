/*
 * Checks how a pair of script buffers is turned into a render target setup. Each buffer carries
 * its texture's instance ID beside the surface, so a pair can outlive the texture it came from.
 * SetRenderTargetFromBuffers is judged by what reaches the recording device,
 * BuildSurfaceSetupFromBuffers by the setup it returns.
 */
#include <gtest/gtest.h>

#include "Runtime/Shaders/Textures/RenderTargetFromBuffers.h"
#include "Runtime/Shaders/Textures/Tests/RenderTextureTestSupport.h"

namespace
{
struct Buffers
{
  ScriptRenderBuffer color, depth;
};

Buffers BuffersOf(RenderTexture& texture)
{
  // The texture is created first, because its surfaces are what the buffers refer to.
  EXPECT_TRUE(texture.Create());
  return {{texture.GetInstanceID(), texture.GetColorSurface()}, {texture.GetInstanceID(), texture.GetDepthSurface()}};
}
} // namespace

TEST_F(RenderTextureTest, BuffersOfALiveTextureBecomeTheTargetWithTheirActions)
{
  RenderTexture& texture = NewRenderTexture(16, 16);
  Buffers buffers = BuffersOf(texture);
  buffers.color.surface->loadAction = 2;
  buffers.depth.surface->storeAction = 1;
  SetRenderTargetFromBuffers(buffers.color, buffers.depth, 0, -1);
  ASSERT_EQ(rtDevice.setups.size(), 1u);
  EXPECT_EQ(rtDevice.current.color[0], texture.GetColorSurface());
  EXPECT_EQ(rtDevice.current.colorLoadAction[0], 2);
  EXPECT_EQ(rtDevice.current.depthStoreAction, 1);
  // The pending action moved into the setup and was cleared on the surface, so it applies once.
  EXPECT_EQ(buffers.color.surface->loadAction, 0);
  EXPECT_EQ(RenderTexture::GetActive(), &texture);
}

TEST_F(RenderTextureTest, BuffersOfADestroyedTextureActivateTheBackBuffer)
{
  RenderTexture& texture = NewRenderTexture(16, 16);
  const Buffers buffers = BuffersOf(texture);
  RenderTexture::SetActive(&texture, 0, -1, 0);
  // The buffers still hold the old ID and surface; the recording device keeps that surface
  // allocated.
  Destroy(texture);
  SetRenderTargetFromBuffers(buffers.color, buffers.depth, 0, -1);
  EXPECT_TRUE(rtDevice.current.color[0]->backBuffer);
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
}

TEST_F(RenderTextureTest, WithoutRenderTexturesBuffersGiveTheBackBufferAndNoActions)
{
  RenderTexture& texture = NewRenderTexture(16, 16);
  const Buffers buffers = BuffersOf(texture);
  caps.hasRenderToTexture = false;
  RenderBufferActions actions;
  actions.colorLoad[0] = 2;
  actions.depthStore = 1;
  // Mip level 3, load action 2 and store action 1 go in, and all three come out as 0.
  const RenderTargetSetup setup = BuildSurfaceSetupFromBuffers(1, &buffers.color, buffers.depth, 3, -1, actions);
  EXPECT_TRUE(setup.color[0]->backBuffer);
  EXPECT_TRUE(setup.depth->backBuffer);
  EXPECT_EQ(setup.colorLoadAction[0], 0);
  EXPECT_EQ(setup.depthStoreAction, 0);
  EXPECT_EQ(setup.mipLevel, 0);
}

TEST_F(RenderTextureTest, BufferMipLevelsAreClampedToTheChain)
{
  RenderTexture& texture = New<RenderTexture>();
  texture.SetWidth(32);
  texture.SetHeight(32);
  texture.SetMipMap(true);
  texture.AwakeAfterLoad(0);
  const Buffers buffers = BuffersOf(texture);
  SetRenderTargetFromBuffers(buffers.color, buffers.depth, 9, -1);
  // A 32 x 32 chain runs 32, 16, 8, 4, 2, 1, so level 9 becomes level 5, the last.
  EXPECT_EQ(rtDevice.current.mipLevel, 5);
}
