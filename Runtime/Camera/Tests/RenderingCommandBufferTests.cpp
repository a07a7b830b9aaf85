#include <gtest/gtest.h>

#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/Tests/TemporaryPoolTestSupport.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// The engine's pool and a buffer, for one test.
struct CommandBufferCase : testing::Test
{
    TemporaryPoolScope scope;
    TempRenderTexturePool* pool = &scope.Pool();
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("Blur");

    void TearDown() override
    {
        if (buffer)
            buffer->Release();
    }
};
}

TEST_F(CommandBufferCase, TexturesStillTakenGoBackAfterTheCameraRender)
{
    buffer->GetTemporaryTexture(10, kSmallTemporary);
    buffer->GetTemporaryTexture(11, kSmallTemporary);
    buffer->ReleaseTemporaryTexture(10);
    ASSERT_EQ(buffer->GetTakenTemporaryTextures().size(), 1u);
    EXPECT_EQ(buffer->GetTakenTemporaryTextures()[0].nameID, 11);
    EXPECT_EQ(pool->GetTakenCount(), 1u);

    buffer->ReleaseTemporaries();
    EXPECT_EQ(pool->GetTakenCount(), 0u);
    EXPECT_EQ(pool->GetFreeCount(), 2u);
    EXPECT_TRUE(buffer->GetTakenTemporaryTextures().empty());
    EXPECT_EQ(buffer->GetTakenTemporaryTextures().capacity(), 0u);
    EXPECT_EQ(buffer->GetTakenTemporaryTextures().data(), nullptr);
}

TEST_F(CommandBufferCase, AnEmptyListLeavesThePoolAlone)
{
    pool->ReleaseTempBuffer(pool->GetTempBuffer(16, 16, 0, 0, 0, 0, 1));
    pool->ReleaseTempBuffer(pool->GetTempBuffer(32, 32, 0, 0, 0, 0, 1));
    ConsoleCapture capture;
    buffer->ReleaseTemporaries();
    EXPECT_EQ(pool->GetFreeCount(), 2u);
    EXPECT_EQ(pool->GetTakenCount(), 0u);
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(CommandBufferCase, TheLastReleaseDestroysWithoutGivingTexturesBack)
{
    const char commands[] = {1, 2, 3};
    buffer->AppendCommandBytes(commands, sizeof(commands));
    EXPECT_EQ(buffer->GetCommandStreamSize(), 3u);
    buffer->GetTemporaryTexture(10, kSmallTemporary);
    buffer->AddRef();
    buffer->Release();  // another holder is gone; the buffer stays
    EXPECT_EQ(buffer->GetName(), "Blur");
    buffer->Release();  // the last reference: name, list and stream are freed
    buffer = nullptr;
    EXPECT_EQ(pool->GetTakenCount(), 1u);
}

TEST_F(CommandBufferCase, TheRequestShapesThePooledTextureAndAnUnservedOneRecordsNothing)
{
    TemporaryTextureRequest request;
    request.width = 64;
    request.height = 32;
    request.depthFormat = 1;
    request.colorFormat = 2;
    request.filterMode = 0;
    RenderTexture* texture = buffer->GetTemporaryTexture(3, request);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetHeight(), 32);
    EXPECT_EQ(texture->GetDepthFormat(), 1);
    EXPECT_EQ(texture->GetColorFormat(), 2);
    EXPECT_EQ(texture->GetFilterMode(), 0);
    buffer->ReleaseTemporaryTexture(3);
    request.filterMode = 2;
    EXPECT_EQ(buffer->GetTemporaryTexture(4, request), texture); // the same properties reuse it
    EXPECT_EQ(texture->GetFilterMode(), 2);

    // No current camera to take a size from; anti-aliasing 3 is refused.
    EXPECT_EQ(buffer->GetTemporaryTexture(5, TemporaryTextureRequest{}), nullptr);
    request.antiAliasing = 3;
    EXPECT_EQ(buffer->GetTemporaryTexture(6, request), nullptr);
    ASSERT_EQ(buffer->GetTakenTemporaryTextures().size(), 1u);
    EXPECT_EQ(buffer->GetTakenTemporaryTextures()[0].nameID, 4);
}
