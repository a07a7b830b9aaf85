#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <utility>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Tests/TemporaryPoolTestSupport.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Quillform/GrabPassTextures.h"
#include "Runtime/Shaders/Quillform/RuntimeShader.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
constexpr int kAfterEverything = 20;

// The engine's pool with three free textures and a camera running one
// command buffer after everything.
struct CameraRenderCase : testing::Test
{
    TemporaryPoolScope scope;
    TempRenderTexturePool* pool = &scope.Pool();
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("Glow");
    Camera camera;

    void SetUp() override
    {
        camera.AddCommandBuffer(kAfterEverything, buffer);
        buffer->Release();  // the camera's list holds the only reference now
    }
    void TearDown() override { camera.CleanupBeforeDestroy(); }
};
}

TEST_F(CameraRenderCase, TexturesStillTakenGoBackAfterTheCameraRender)
{
    buffer->GetTemporaryTexture(10, kSmallTemporary);
    buffer->GetTemporaryTexture(11, kSmallTemporary);
    buffer->ReleaseTemporaryTexture(10);
    EXPECT_EQ(pool->GetTakenCount(), 1u);

    camera.CleanupAfterRendering(nullptr);
    EXPECT_EQ(pool->GetTakenCount(), 0u);
    EXPECT_EQ(pool->GetFreeCount(), 2u);
    EXPECT_TRUE(buffer->GetTakenTemporaryTextures().empty());
    EXPECT_EQ(buffer->GetTakenTemporaryTextures().capacity(), 0u);
    EXPECT_EQ(buffer->GetTakenTemporaryTextures().data(), nullptr);
    ASSERT_EQ(camera.GetCommandBuffers().GetCommandBuffers(kAfterEverything).size(), 1u);
}

TEST_F(CameraRenderCase, EmptyListsLeaveThePoolUntouched)
{
    RenderTexture* heldElsewhere = pool->GetTempBuffer(16, 16, 0, 0, 0, 0, 1);
    ConsoleCapture capture;
    camera.CleanupAfterRendering(nullptr);
    EXPECT_EQ(pool->GetTakenCount(), 1u);
    EXPECT_EQ(pool->GetFreeCount(), 0u);
    EXPECT_EQ(capture.Text(), "");
    pool->ReleaseTempBuffer(heldElsewhere);
}

// The lights the camera rendered shadows for release theirs first.
TEST_F(CameraRenderCase, LightsOfTheCullResultsReleaseTheirTemporariesToo)
{
    CommandBufferEventLists lightEvents(kLightEventCount);
    RenderingCommandBuffer* shadowBuffer = new RenderingCommandBuffer("Shadow");
    lightEvents.AddCommandBuffer(1, shadowBuffer);
    shadowBuffer->Release();
    shadowBuffer->GetTemporaryTexture(5, kSmallTemporary);
    buffer->GetTemporaryTexture(6, kSmallTemporary);
    CullResults results;
    results.shadowCasterResults.resize_initialized(2);
    results.shadowCasterResults[0].lightCommandBuffers = &lightEvents;

    camera.CleanupAfterRendering(&results);
    EXPECT_EQ(pool->GetTakenCount(), 0u);
    EXPECT_TRUE(shadowBuffer->GetTakenTemporaryTextures().empty());
}

TEST_F(CameraRenderCase, CleanupBeforeDestroyGivesUpEveryBuffer)
{
    buffer->GetTemporaryTexture(7, kSmallTemporary);
    camera.CleanupBeforeDestroy();  // the last reference: the buffer is gone
    for (int event = 0; event < kCameraEventCount; ++event)
        EXPECT_TRUE(camera.GetCommandBuffers().GetCommandBuffers(event).empty());
    // A destroyed buffer gives nothing back.
    EXPECT_EQ(pool->GetTakenCount(), 1u);
}

// A camera unloaded in a batch is cleaned up on the main thread and freed
// later on the batch-delete thread while the main thread renders on: freeing
// it leaves the grab texture the camera being rendered took where it is.
TEST_F(CameraRenderCase, FreeingAnUnloadedCameraOnAnotherThreadLeavesTheGrabTextures)
{
    auto& pixelRect = GetRenderTextureCameraHooks().currentCameraPixelRect;
    auto saved = std::exchange(pixelRect, [](Rectf& rect) {
        rect = Rectf(0, 0, 16, 16);
        return true;
    });
    std::optional<Camera> unloaded(std::in_place);
    unloaded->CleanupBeforeDestroy();
    Quillform::Pass grab;
    grab.kind = Quillform::kPassGrab;
    grab.Apply(0, nullptr, GetGlobalShaderState(), nullptr);
    EXPECT_NE(Quillform::GetGrabPassTexture(-1), nullptr);

    std::thread([&unloaded] { unloaded.reset(); }).join();
    EXPECT_NE(Quillform::GetGrabPassTexture(-1), nullptr);
    EXPECT_EQ(pool->GetTakenCount(), 1u);
    camera.CleanupAfterRendering(nullptr);  // the rendered camera's own release
    EXPECT_EQ(Quillform::GetGrabPassTexture(-1), nullptr);
    EXPECT_EQ(pool->GetTakenCount(), 0u);
    pixelRect = std::move(saved);
}
