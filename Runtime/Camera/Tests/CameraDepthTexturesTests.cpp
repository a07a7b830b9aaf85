#include <gtest/gtest.h>

#include "Runtime/Camera/CameraDepthTextures.h"

// Which passes a camera draws itself, by depth-texture mode, path and device.
TEST(CameraDepthTextures, ThePassesFollowTheModePathAndDevice)
{
    struct Case
    {
        uint32_t mode;
        bool deferred, deferredMakesDepth, screenSpaceShadows;
        uint32_t passes;
    };
    const Case cases[] = {
        {0, false, false, false, 0},
        {1, false, false, false, 1},
        {2, false, false, false, 2},
        {3, false, true, false, 3},
        {0, false, false, true, 1},  // screen-space shadows need the depth texture
        {2, true, false, false, 1},  // deferred: depth-normals from the G-buffer, depth drawn here
        {1, true, true, false, 0},   // deferred depth made by the deferred loop
        {3, true, true, true, 0},
    };
    for (const Case& c : cases)
    {
        DepthTextureModeInputs inputs{c.mode, c.deferred, c.deferredMakesDepth, c.screenSpaceShadows};
        EXPECT_EQ(CalculateDepthPassModes(inputs), c.passes)
            << c.mode << " " << c.deferred << " " << c.deferredMakesDepth << " " << c.screenSpaceShadows;
    }
}

// LOD fades of one sixteenth batch together; negative fades only when equal.
TEST(CameraDepthTextures, ObjectsBatchWhenTheirFadesShareAClass)
{
    const auto batches = [](float a, float b) {
        return SameDepthBatch(DepthBatchState{a}, DepthBatchState{b});
    };
    EXPECT_TRUE(batches(0.5f, 0.52f));
    EXPECT_FALSE(batches(0.5f, 0.6f));
    EXPECT_TRUE(batches(0.0f, 0.0f));
    EXPECT_FALSE(batches(0.0f, 0.01f));
    EXPECT_TRUE(batches(-0.3f, -0.3f));
    EXPECT_FALSE(batches(-0.3f, -0.31f));
    DepthBatchState other{0.5f};
    other.pass = 1;
    EXPECT_FALSE(SameDepthBatch(DepthBatchState{0.5f}, other));
}

// Sub-shader first, nearer objects before farther ones of one material.
TEST(CameraDepthTextures, TheSortKeyOrdersBySubShaderThenDepth)
{
    EXPECT_LT(DepthPassSortKey(0, 0, 2.0f, 10), DepthPassSortKey(0, 0, 8.0f, 10));
    EXPECT_LT(DepthPassSortKey(0, 0, 100.0f, 10), DepthPassSortKey(1, 0, 1.0f, 10));
    EXPECT_EQ(DepthPassSortKey(0, 0, 0.0f, 10) & 0x1F0u, 5u << 4);
}
