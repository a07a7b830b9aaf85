/*
 * Checks the counters a graphics device gathers for a frame and the screen memory worked out from
 * the screen parameters. The first test works on a bare GfxDeviceStats; the others drive a
 * TestGfxDevice through draws and batch calls and read GetFrameStats() afterwards. The present
 * test follows the figures one step further, into the hook that a host installs with
 * SetGfxHostPresentHooks. Those hooks are shared by the whole process, so that test has to clear
 * them again.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/HostPresent.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"

namespace
{

// Draws one triangle-list range in one call. The counters take primitives from indexCount and
// vertices from vertexCount, so (6, 4) adds 2 primitives and 4 vertices.
void DrawTriangles(TestGfxDevice& device, uint32_t indexCount, uint32_t vertexCount)
{
  DrawBuffersRange range;
  range.topology = kPrimitiveTriangles;
  range.indexCount = indexCount;
  range.vertexCount = vertexCount;
  device.DrawRanges(&range, 1);
}

TEST(GfxDeviceStatsTest, ScreenMemoryFollowsTheScreenParameters)
{
  GfxDeviceStats stats;
  EXPECT_EQ(stats.GetScreenBytes(), 49152);

  // Negative byte counts keep the stored ones; samples multiply back + depth.
  stats.SetScreenParams(1024, 768, -1, -1, -1, 4);
  EXPECT_EQ(stats.GetScreenBytes(), 1024 * 768 * (4 + 4 * (4 + 4)));

  // The byte counts come in the order back, front, depth, and -1 samples keeps the stored 4. A
  // pixel then takes 3 + 4 * 2 = 11 bytes, and the screen 55000.
  stats.SetScreenParams(100, 50, 2, 3, 0, -1);
  EXPECT_EQ(stats.GetScreenBytes(), 100 * 50 * (3 + 4 * (2 + 0)));
  // Zero samples counts as one, so a pixel takes 3 + 2 = 5 bytes and the screen 25000.
  stats.SetScreenParams(100, 50, -1, -1, -1, 0);
  EXPECT_EQ(stats.GetScreenBytes(), 100 * 50 * (3 + 1 * (2 + 0)));
}

TEST(GfxDeviceStatsTest, DrawsCountCallsPrimitivesAndVertices)
{
  TestGfxDevice device;
  DrawBuffersRange ranges[2];
  ranges[0].topology = kPrimitiveTriangleStrip;
  ranges[0].indexCount = 6;
  ranges[0].vertexCount = 6;
  ranges[1].topology = kPrimitiveLines;
  ranges[1].vertexCount = 8; // unindexed: primitives from the vertices
  device.DrawRanges(ranges, 2);

  const GfxDeviceStats& stats = device.GetFrameStats();
  EXPECT_EQ(stats.GetDrawBuffersCalls(), 1u);
  EXPECT_EQ(stats.GetDrawCalls(), 2u);
  EXPECT_EQ(stats.GetPrimitives(), 4u + 4u);
  EXPECT_EQ(stats.GetVertices(), 14u);
}

TEST(GfxDeviceStatsTest, PresentHandsTheFrameFiguresToTheHost)
{
  // Static storage lets the hook lambda write to these without a capture. It also outlives one run
  // of the test, which is why calls is set to zero by hand.
  static GfxPresentFrameStats received;
  static int calls;
  calls = 0;
  GfxHostPresentHooks hooks;
  hooks.presentFrame = [](const GfxPresentFrameStats& stats) {
    received = stats;
    ++calls;
  };
  TestGfxDevice device;
  device.PresentCurrentFrame(); // no host yet: nothing handed
  SetGfxHostPresentHooks(hooks);
  DrawTriangles(device, 6, 4);
  // The arguments are primitives, vertices and objects. Batches have their own counters: the draw
  // totals below stay at 2 primitives and 4 vertices.
  device.AddBatchStats(10, 20, 3);
  device.AddBatchStats2(5, 7, 2);
  device.PresentCurrentFrame();
  // Cleared before the assertions, because a failing ASSERT_EQ leaves the test at once and the
  // hook would stay installed for later tests.
  SetGfxHostPresentHooks({});

  ASSERT_EQ(calls, 1);
  EXPECT_EQ(received.drawBuffersCalls, 1u);
  EXPECT_EQ(received.drawCalls, 1u);
  EXPECT_EQ(received.primitives, 2u);
  EXPECT_EQ(received.vertices, 4u);
  EXPECT_EQ(received.staticBatches, 1u);
  EXPECT_EQ(received.staticBatchedObjects, 3u);
  EXPECT_EQ(received.staticBatchedVertices, 20u);
  EXPECT_EQ(received.dynamicBatches, 1u);
  EXPECT_EQ(received.dynamicBatchedPrimitives, 5u);
}

TEST(GfxDeviceStatsTest, SaveDrawRestoreLeavesTheCountersAsSaved)
{
  TestGfxDevice device;
  DrawTriangles(device, 6, 4);
  device.AddBatchStats(10, 20, 3);
  device.CountSetPassCall();
  device.GetFrameStats().AddSkinnedMesh(100);
  device.SaveStats();

  // Everything from here to RestoreStats must vanish from the counters, so each kind of figure
  // saved above is changed once more.
  DrawTriangles(device, 30, 12);
  device.GetFrameStats().AddSkinnedMesh(50);
  device.AddBatchStats(1, 2, 1);
  device.AddBatchStats2(5, 6, 2);
  device.CountSetPassCall();
  device.RestoreStats();

  const GfxDeviceStats& stats = device.GetFrameStats();
  EXPECT_EQ(stats.GetDrawCalls(), 1u);
  EXPECT_EQ(stats.GetPrimitives(), 2u);
  EXPECT_EQ(stats.GetVertices(), 4u);
  EXPECT_EQ(stats.GetStaticBatches(), 1u);
  EXPECT_EQ(stats.GetStaticBatchedObjects(), 3u);
  EXPECT_EQ(stats.GetStaticBatchedPrimitives(), 10u);
  // The one dynamic batch was added after the save, so the restore takes it back to zero.
  EXPECT_EQ(stats.GetDynamicBatches(), 0u);
  EXPECT_EQ(stats.GetSetPassCalls(), 1u);
  EXPECT_EQ(stats.GetSkinnedMeshes(), 1u);
  EXPECT_EQ(stats.GetSkinnedVertices(), 100u);
}

TEST(GfxDeviceStatsTest, ResetClearsCountersButKeepsScreenParameters)
{
  TestGfxDevice device;
  device.GetFrameStats().SetScreenParams(320, 240, -1, -1, -1, -1);
  DrawTriangles(device, 3, 3);
  device.AddBatchStats2(1, 3, 1);
  device.GetFrameStats().AddDynamicBatchingTime(500);
  device.GetFrameStats().AddSkinnedMesh(24);
  device.GetFrameStats().AddShadowCasters(5);
  device.ResetFrameStats();

  const GfxDeviceStats& stats = device.GetFrameStats();
  EXPECT_EQ(stats.GetDrawCalls(), 0u);
  EXPECT_EQ(stats.GetDynamicBatches(), 0u);
  EXPECT_EQ(stats.GetDynamicBatchingTime(), 0u);
  EXPECT_EQ(stats.GetSkinnedMeshes(), 0u);
  EXPECT_EQ(stats.GetSkinnedVertices(), 0u);
  EXPECT_EQ(stats.GetShadowCasters(), 0u);
  EXPECT_EQ(stats.GetScreenWidth(), 320);
  // With the default byte counts and one sample, a pixel takes 4 + 1 * (4 + 4) = 12 bytes.
  EXPECT_EQ(stats.GetScreenBytes(), 320 * 240 * 12);
}

TEST(GfxDeviceStatsTest, FrameTimerAddsTheElapsedTime)
{
  TestGfxDevice device;
  device.BeginFrameStats();
  EXPECT_TRUE(device.GetFrameStats().IsInsideFrame());
  device.EndFrameStats();
  EXPECT_FALSE(device.GetFrameStats().IsInsideFrame());
  // Zero is allowed, as the clock may not advance between two calls this close together.
  EXPECT_GE(device.GetFrameStats().GetFrameRenderTime(), 0.0f);
  EXPECT_GT(device.GetFrameStats().GetFrameStartTime(), 0.0);
}

} // namespace
