// Draws without geometry: instancing and indirect support decide whether a
// draw happens, the errors name the refusal, and the frame counters grow.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Graphics/DrawProcedural.h"

namespace
{
// Stands in for the real device and records draws in call order. Both kinds share one list of
// three ints: a direct draw stores topology, vertex count and instance count, an indirect one
// stores topology, buffer ID and offset.
class NullGeometryDevice : public TestGfxDevice
{
public:
    void DrawNullGeometry(int topology, int vertexCount, int instanceCount) override
    {
        draws.push_back({topology, vertexCount, instanceCount});
    }
    void DrawNullGeometryIndirect(int topology, ComputeBufferID buffer, uint32_t offset) override
    {
        draws.push_back({topology, static_cast<int>(buffer), static_cast<int>(offset)});
    }
    std::vector<std::vector<int>> draws;
};

// The capability flags are global, so they are saved before and restored after each test;
// otherwise a flag switched off here would reach later tests.
class DrawProceduralTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedInstancing = GetGpuCaps().hasInstancing;
        savedIndirect = GetGpuCaps().hasIndirectDraw;
    }
    void TearDown() override
    {
        GetGpuCaps().hasInstancing = savedInstancing;
        GetGpuCaps().hasIndirectDraw = savedIndirect;
    }
    static std::vector<uint32_t> Counters(const GfxDeviceStats& stats)
    {
        return {stats.GetDrawBuffersCalls(), stats.GetDrawCalls(), stats.GetPrimitives(), stats.GetVertices()};
    }
    bool savedInstancing = false, savedIndirect = false;
    NullGeometryDevice device;
    ConsoleCapture capture;
};

TEST_F(DrawProceduralTest, InstancesNeedInstancingSupport)
{
    GetGpuCaps().hasInstancing = false;
    DrawProcedural(device, 0, 3, 1);
    EXPECT_EQ(device.draws, (std::vector<std::vector<int>>{{0, 3, 1}}));
    // Topology 0 counts one primitive per vertex, so 3 vertices in one instance give 3 and 3.
    EXPECT_EQ(Counters(device.GetFrameStats()), (std::vector<uint32_t>{1, 1, 3, 3}));
    EXPECT_EQ(capture.Text(), "");

    // A second instance is what makes the missing support matter; the refused draw leaves the list
    // at one entry.
    DrawProcedural(device, 0, 3, 2);
    EXPECT_EQ(device.draws.size(), 1u);
    EXPECT_NE(capture.Text().find("Can't do instanced Graphics.DrawProcedural"), std::string::npos);

    GetGpuCaps().hasInstancing = true;
    DrawProcedural(device, 0, 4, 5);
    EXPECT_EQ(device.draws.back(), (std::vector<int>{0, 4, 5}));
    // The counters accumulate over the frame: 3 + 4 * 5 = 23, and two calls because the refused
    // draw added nothing.
    EXPECT_EQ(Counters(device.GetFrameStats()), (std::vector<uint32_t>{2, 2, 23, 23}));
}

TEST_F(DrawProceduralTest, IndirectDrawsNeedSupportAndABuffer)
{
    struct Case { bool instancing, indirect; ComputeBufferID buffer; const char* error; };
    // Each case lacks exactly one requirement, and missing instancing is reported as missing
    // indirect support.
    const Case cases[] = {
        {false, true, 7, "Can't do indirect Graphics.DrawProcedural"},
        {true, false, 7, "Can't do indirect Graphics.DrawProcedural"},
        {true, true, 0, "Graphics.DrawProcedural with invalid buffer"},
    };
    for (const Case& c : cases)
    {
        GetGpuCaps().hasInstancing = c.instancing;
        GetGpuCaps().hasIndirectDraw = c.indirect;
        // The first two cases expect the same text, so a leftover message could satisfy the
        // second.
        capture.Clear();
        DrawProceduralIndirect(device, 0, c.buffer, 16);
        EXPECT_NE(capture.Text().find(c.error), std::string::npos) << c.error;
    }
    EXPECT_TRUE(device.draws.empty());
    GetGpuCaps().hasInstancing = GetGpuCaps().hasIndirectDraw = true;
    DrawProceduralIndirect(device, 0, 7, 16);
    EXPECT_EQ(device.draws, (std::vector<std::vector<int>>{{0, 7, 16}}));
    // An indirect draw adds one primitive and one vertex here; buffer 7 and offset 16 do not enter
    // the counts.
    EXPECT_EQ(Counters(device.GetFrameStats()), (std::vector<uint32_t>{1, 1, 1, 1}));
}
}
