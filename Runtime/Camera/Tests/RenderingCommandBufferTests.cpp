#include <gtest/gtest.h>

#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/Tests/FakeRenderTextures.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// The engine's pool with two free textures, for one test.
struct CommandBufferCase : testing::Test
{
    TempRenderTexturePool* pool = nullptr;
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("Blur");

    void SetUp() override
    {
        CreateRenderTexturePool();
        pool = GetRenderTexturePool();
        pool->AddFreeBuffer(FakeTexture(1));
        pool->AddFreeBuffer(FakeTexture(2));
    }
    void TearDown() override
    {
        if (buffer)
            buffer->Release();
        DestroyRenderTexturePool();
    }
};
}

TEST_F(CommandBufferCase, TexturesStillTakenGoBackAfterTheCameraRender)
{
    buffer->GetTemporaryTexture(10);
    buffer->GetTemporaryTexture(11);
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
    buffer->GetTemporaryTexture(10);
    buffer->AddRef();
    buffer->Release();  // another holder is gone; the buffer stays
    EXPECT_EQ(buffer->GetName(), "Blur");
    buffer->Release();  // the last reference: name, list and stream are freed
    buffer = nullptr;
    EXPECT_EQ(pool->GetTakenCount(), 1u);
}
