/*
 * Checks that evaluating render data writes only the index range it is given, that the sheet
 * frames appear once the UV module needs them, and that swapping and clearing reach them too.
 */
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
using ParticleRenderDataTest = ParticleTest;

TEST_F(ParticleRenderDataTest, RenderValuesFillTheSystemsEntriesAndSheetFramesComeOnFirstNeed)
{
    ParticleSystem& system = NewPlainSystem(0.0f, 1.0f, 1.0f, [](ParticleSystem& s) {
        s.GetInitialModule().startSize.SetScalar(0.5f);
        s.GetInitialModule().startColor.maxColor = ColorRGBA32(10, 20, 30, 40);
    });
    ParticleBuffer& buffer = system.GetParticles();
    const size_t first = system.ReserveNewParticles(buffer, 3);
    system.GetInitialModule().Start(system.GetSettings(), buffer, Matrix4x4f(), first, 0.0f);

    ParticleRenderArrays arrays;
    arrays.count = 5;
    arrays.color.resize_initialized(5, ColorRGBA32(0, 0, 0, 0));
    arrays.size.resize_initialized(5, 9.0f);
    system.EvaluateRenderData(buffer, arrays, 1, 3);
    // The range 1, 3 is half open: entries 1 and 2 are written, while 0 and 3 keep their 9.
    EXPECT_EQ(9.0f, arrays.size[0]);
    EXPECT_EQ(0.5f, arrays.size[1]);
    EXPECT_EQ(0.5f, arrays.size[2]);
    EXPECT_EQ(9.0f, arrays.size[3]);
    EXPECT_EQ(ColorRGBA32(10, 20, 30, 40), arrays.color[2]);
    EXPECT_TRUE(arrays.sheetFrame.empty());

    system.GetUVModule().enabled = true;
    system.EvaluateRenderData(buffer, arrays, 0, 3);
    // The new array covers all five entries, although only 0 to 2 were evaluated.
    ASSERT_EQ(5u, arrays.sheetFrame.size());
    arrays.sheetFrame[1] = 0.5f;
    // Once the array exists it is written even with the module off; otherwise the stale 0.5 would
    // stay as the particle's frame.
    system.GetUVModule().enabled = false;
    system.EvaluateRenderData(buffer, arrays, 1, 2);
    EXPECT_EQ(0.0f, arrays.sheetFrame[1]);

    arrays.sheetFrame[4] = 0.75f;
    arrays.size[4] = 2.0f;
    arrays.Swap(1, 4);
    EXPECT_EQ(2.0f, arrays.size[1]);
    EXPECT_EQ(0.75f, arrays.sheetFrame[1]);
    // A true exchange: entry 4 now holds the 0.5 that entry 1 had.
    EXPECT_EQ(0.5f, arrays.size[4]);
    arrays.Clear();
    EXPECT_EQ(0u, arrays.count);
    EXPECT_TRUE(arrays.color.empty() && arrays.size.empty() && arrays.sheetFrame.empty());
}
} // namespace
