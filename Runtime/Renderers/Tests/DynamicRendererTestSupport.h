#pragma once
// Fixtures of the renderers that write their geometry into the device's
// dynamic vertex buffer (sprites, lines, trails): a recording device whose
// draws are read back as bytes, a current camera whose view matrix the test
// chooses, and a game clock the test drives.
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Renderers/Tests/RendererTestSupport.h"
#include "Runtime/Objects/Managers/TimeManager.h"

// A device that also counts its CPU fences.
class FencedTestGfxDevice : public TestGfxDevice
{
public:
    int GetNextCPUFence() override { return nextFence; }
    int InsertCPUFence() override { return nextFence++; }
    int nextFence = 7;
};

class DynamicRendererTest : public RendererTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Draw `index` of the device; indexed draws give their whole vertex range.
    DrawnChunk Drawn(size_t index) const { return ReadDrawnChunk(device, index); }
    // The view the renderers see; no camera makes GetCurrentCameraViewMatrix fail.
    static void SetCameraView(const Matrix4x4f& view);
    static void SetNoCamera();
    // Sets the game clock (seconds).
    void SetTime(double seconds) { m_Time->SetFrameTime(seconds); }

    FencedTestGfxDevice device;
    VertexChannelBindings channels; // position, colour and uv 0

private:
    TimeManager* m_Time = nullptr;
    Object* m_SavedTime = nullptr;
};
