/*
 * Checks that a taken buffer returns to the free list and that an unknown one is reported without
 * changing the taken count.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// Made-up addresses, 64 and 128 here, are enough because the pool only stores and compares
// pointers and never dereferences them.
RenderTexture* FakeTexture(uintptr_t n) { return reinterpret_cast<RenderTexture*>(n * 64); }
}

TEST(TempRenderTexturePool, TakenBuffersGoBackAndStrangersAreReported)
{
    TempRenderTexturePool pool;
    pool.AddFreeBuffer(FakeTexture(1));
    RenderTexture* taken = pool.GetTempBuffer();
    EXPECT_EQ(taken, FakeTexture(1));
    EXPECT_EQ(pool.GetTempBuffer(), nullptr); // none free

    ConsoleCapture capture;
    pool.ReleaseTempBuffer(FakeTexture(2));
    EXPECT_NE(capture.Text().find("Attempting to release RenderTexture that were not gotten as a temp buffer"),
              std::string::npos);
    EXPECT_EQ(pool.GetTakenCount(), 1u);

    pool.ReleaseTempBuffer(taken);
    EXPECT_EQ(pool.GetTakenCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(), 1u);
}
