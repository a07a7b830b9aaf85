/*
 * Issues draws without vertex buffers after checking device support, then adds them to the frame
 * statistics.
 */
#include "Runtime/Graphics/DrawProcedural.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuCaps.h"

void DrawProcedural(GfxDevice& device, int topology, int vertexCount, int instanceCount)
{
    // Counts of 0 or 1 pass this test even without instancing support.
    if (instanceCount >= 2 && !GetGpuCaps().hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    device.DrawNullGeometry(topology, vertexCount, instanceCount);
    // Counts vertices over all instances: 6 vertices and 10 instances add 60. The casts make the
    // product unsigned, so a large one wraps instead of overflowing a signed int.
    device.GetFrameStats().CountProceduralDraw(static_cast<uint32_t>(vertexCount) * static_cast<uint32_t>(instanceCount));
}

void DrawProceduralIndirect(GfxDevice& device, int topology, ComputeBufferID buffer, uint32_t argumentsOffset)
{
    const GpuCaps& caps = GetGpuCaps();
    if (!caps.hasInstancing || !caps.hasIndirectDraw)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (buffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    device.DrawNullGeometryIndirect(topology, buffer, argumentsOffset);
    // The real vertex count sits in the argument buffer and is not read here, so a fixed 1 is
    // recorded.
    device.GetFrameStats().CountProceduralDraw(1);
}
