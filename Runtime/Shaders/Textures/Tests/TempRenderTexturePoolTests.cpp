/*
 * Checks how the temporary render texture pool hands out, takes back and ages its textures. A
 * request takes a matching free texture or creates one, a release puts it on the free list, and
 * each collection pass ages the free ones until they are deleted. Textures in use are not touched
 * by collection. Most tests drive a pool of their own; the last one drives the engine's pool
 * through the player's service tables. Deleted textures are checked by instance ID, since their
 * pointers can no longer be used.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"
#include "Runtime/Shaders/Textures/TempRenderTexturePool.h"
#include "Runtime/Shaders/Textures/Tests/RenderTextureTestSupport.h"

namespace
{
class TempPoolTest : public RenderTextureTest
{
protected:
  // The pool's textures are deleted while the base fixture is still set up. The camera hook is
  // shared state, so it is cleared even for tests that did not set it.
  void TearDown() override
  {
    pool.Cleanup();
    GetRenderTextureCameraHooks().currentCameraViewportSize = nullptr;
    RenderTextureTest::TearDown();
  }
  // The order differs from the pool's: here antiAliasing comes before readWrite, while
  // GetTempBuffer takes readWrite first.
  RenderTexture* Get(int width, int height, int flags = 0, int antiAliasing = 1, int readWrite = 0)
  {
    return pool.GetTempBuffer(width, height, 2, 0, flags, readWrite, antiAliasing);
  }
  TempRenderTexturePool pool;
};
} // namespace

TEST_F(TempPoolTest, AReleasedTextureComesBackWithItsNameAndResetSampler)
{
  RenderTexture* first = Get(256, 256);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->GetName()), "TempBuffer 1 256x256");
  // These settings must not leak to the next user of the texture; the checks after the second
  // request expect the defaults.
  first->SetFilterMode(2);
  first->SetWrapMode(0);
  pool.ReleaseTempBuffer(first);
  // One pass is well within the limit of 15, so the free texture is still there to be reused.
  pool.GarbageCollect(15);
  RenderTexture* again = Get(256, 256);
  EXPECT_EQ(again, first);
  EXPECT_EQ(std::string(again->GetName()), "TempBuffer 1 256x256");
  EXPECT_EQ(again->GetFilterMode(), GLTextureSettings().m_FilterMode);
  EXPECT_EQ(again->GetWrapMode(), 1);
  EXPECT_EQ(again->GetAnisoLevel(), 0);
  EXPECT_EQ(pool.GetCreatedCount(), 1);
}

TEST_F(TempPoolTest, AFreeTextureLivesFifteenPassesAndGoesOnTheSixteenth)
{
  RenderTexture* texture = Get(64, 64);
  // Taken while the texture is alive; after the last pass the pointer may not be dereferenced.
  const int id = texture->GetInstanceID();
  pool.ReleaseTempBuffer(texture);
  for (int pass = 0; pass < 15; ++pass)
    pool.GarbageCollect(15);
  EXPECT_NE(FindLoadedObject(id), nullptr);
  // A texture is deleted once it has been free for more passes than the argument, so pass 15 keeps
  // it and pass 16 does not.
  pool.GarbageCollect(15);
  EXPECT_EQ(FindLoadedObject(id), nullptr);
  EXPECT_EQ(pool.GetFreeCount(), 0u);
}

TEST_F(TempPoolTest, NegativeSidesAreFractionsOfTheCameraViewport)
{
  EXPECT_EQ(Get(-2, -2), nullptr); // no current camera
  GetRenderTextureCameraHooks().currentCameraViewportSize = [](int& width, int& height)
  {
    width = 1024;
    height = 768;
    return true;
  };
  // A negative side divides the viewport: 1024 / 2 = 512 and 768 / 2 = 384. The name ends in 1, so
  // the refused request above used up no number.
  RenderTexture* half = Get(-2, -2);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->GetWidth(), 512);
  EXPECT_EQ(half->GetHeight(), 384);
  EXPECT_EQ(std::string(half->GetName()), "TempBuffer 1 512x384");
  EXPECT_EQ(half->GetHideFlags(), 61u);
  // Once one side asks for the camera's size, a side of 0 or more is the
  // camera's whole side.
  const struct
  {
    // In {300, -4} the 300 is ignored for the full 1024 and the height is 768 / 4 = 192. In {0,
    // 64} the 0 is enough to ask for the camera's size.
    int width, height, expectedWidth, expectedHeight;
  } mixed[] = {{-2, 100, 512, 768}, {300, -4, 1024, 192}, {0, 64, 1024, 768}};
  for (const auto& request : mixed)
  {
    RenderTexture* texture = Get(request.width, request.height);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), request.expectedWidth) << request.width << " x " << request.height;
    EXPECT_EQ(texture->GetHeight(), request.expectedHeight) << request.width << " x " << request.height;
  }
}

TEST_F(TempPoolTest, InvalidRequestsGiveNull)
{
  // Sample counts of 3 and 16 are refused, and so are cubes with unequal or zero sides. Nothing is
  // created and nothing is logged, so the caller has to check for null.
  EXPECT_EQ(Get(64, 64, 0, 3), nullptr);
  EXPECT_EQ(Get(64, 64, 0, 16), nullptr);
  EXPECT_EQ(Get(128, 64, kTempBufferCube), nullptr);
  EXPECT_EQ(Get(0, 64, kTempBufferCube), nullptr);
  EXPECT_EQ(pool.GetCreatedCount(), 0);
  EXPECT_TRUE(log->messages.empty());
}

TEST_F(TempPoolTest, ASecondReleaseIsReported)
{
  RenderTexture* texture = Get(32, 32);
  pool.ReleaseTempBuffer(texture);
  pool.ReleaseTempBuffer(texture);
  ASSERT_EQ(log->messages.size(), 1u);
  EXPECT_EQ(log->messages[0], "Attempting to release RenderTexture that were not gotten as a temp buffer");
  EXPECT_EQ(log->instanceIDs[0], texture->GetInstanceID());
  // The texture stays on the free list once. Listed twice, it could be handed to two users at the
  // same time.
  EXPECT_EQ(pool.GetFreeCount(), 1u);
}

TEST_F(TempPoolTest, CollectingWithZeroKeepsTexturesInUse)
{
  RenderTexture* used = Get(32, 32);
  // The first texture is still in use, so an equal request has to produce a second one.
  RenderTexture* freed = Get(32, 32);
  const int usedID = used->GetInstanceID(), freedID = freed->GetInstanceID();
  pool.ReleaseTempBuffer(freed);
  // With 0 a free texture goes at the first pass, whatever its age.
  pool.GarbageCollect(0);
  EXPECT_EQ(FindLoadedObject(freedID), nullptr);
  EXPECT_NE(FindLoadedObject(usedID), nullptr);
  EXPECT_EQ(pool.GetTakenCount(), 1u);
}

TEST_F(TempPoolTest, SRGBRequestsInGammaSpaceReuseOneTexture)
{
  // The expectations hold outside linear space, where the sRGB request is dropped and the texture
  // reports no sRGB conversion.
  ASSERT_NE(GetActiveColorSpace(), kLinearColorSpace);
  RenderTexture* first = Get(32, 32, 0, 1, kTempBufferReadWriteSRGB);
  EXPECT_FALSE(first->GetSRGBReadWrite());
  pool.ReleaseTempBuffer(first);
  // The request has to be reduced in the same way before it is matched; otherwise it would miss
  // the free texture and create another.
  EXPECT_EQ(Get(32, 32, 0, 1, kTempBufferReadWriteSRGB), first);
  EXPECT_EQ(pool.GetCreatedCount(), 1);
}

TEST_F(TempPoolTest, ScriptReuseMarksTheTextureAndRequestsMustMatch)
{
  RenderTexture* texture = Get(32, 32);
  EXPECT_FALSE(texture->GetCreatedFromScript());
  pool.ReleaseTempBuffer(texture);
  // Differing depth flags or sample counts pass the free texture by. The script flag does not take
  // part in matching, but it marks the texture that is returned.
  EXPECT_NE(Get(32, 32, kTempBufferResolvableDepth), texture);
  EXPECT_NE(Get(32, 32, 0, 2), texture);
  EXPECT_EQ(Get(32, 32, kTempBufferScriptRequest), texture);
  EXPECT_TRUE(texture->GetCreatedFromScript());
}

// The player's start-up, frame, scene-load and clean-up steps run the
// engine's pool through the installed services.
TEST_F(RenderTextureTest, ThePlayerMakesAgesCollectsAndDeletesTheEnginePool)
{
  // Both tables are shared by the whole process, so copies are kept and put back at the end.
  const PlayerStartupServices savedStartup = GetPlayerStartupServices();
  const PlayerLoopServices savedLoop = GetPlayerLoopServices();
  InstallRenderTexturePoolServices();
  PlayerStartupServices& startup = GetPlayerStartupServices();
  startup.createTemporaryRenderTexturePool();
  // This reference is valid until destroyTemporaryRenderTexturePool runs.
  TempRenderTexturePool& pool = *GetRenderTexturePool();

  RenderTexture* aged = pool.GetTempBuffer(32, 32, 0, 0, 0, 0, 1);
  const int agedID = aged->GetInstanceID();
  pool.ReleaseTempBuffer(aged);
  for (int frame = 0; frame < kTempBufferMaxFreeFrames; ++frame)
    GetPlayerLoopServices().updateTemporaryRenderTextures();
  EXPECT_NE(FindLoadedObject(agedID), nullptr);
  // One update more than kTempBufferMaxFreeFrames deletes the free texture, as with direct
  // collection.
  GetPlayerLoopServices().updateTemporaryRenderTextures();
  EXPECT_EQ(FindLoadedObject(agedID), nullptr);

  RenderTexture* used = pool.GetTempBuffer(32, 32, 0, 0, 0, 0, 1);
  RenderTexture* freed = pool.GetTempBuffer(32, 32, 0, 0, 0, 0, 1);
  const int usedID = used->GetInstanceID(), freedID = freed->GetInstanceID();
  pool.ReleaseTempBuffer(freed);
  // This step spares the texture in use; the delete step after it removes that one too.
  startup.releaseUnusedTemporaryRenderTextures();
  EXPECT_EQ(FindLoadedObject(freedID), nullptr);
  EXPECT_NE(FindLoadedObject(usedID), nullptr);
  startup.deleteTemporaryRenderTextures();
  EXPECT_EQ(FindLoadedObject(usedID), nullptr);
  startup.destroyTemporaryRenderTexturePool();
  EXPECT_EQ(GetRenderTexturePool(), nullptr);

  SetPlayerStartupServices(savedStartup);
  SetPlayerLoopServices(savedLoop);
}
