#pragma once
// Draws without geometry (scripts' procedural draws): the applied pass makes
// its vertices from their index. Errors are logged and draw nothing.
//
// Threading: main thread.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// Two or more instances need instancing support.
void DrawProcedural(GfxDevice& device, int topology, int vertexCount, int instanceCount);
// The draw arguments come from `buffer` at `argumentsOffset` (bytes); needs
// instancing and indirect-draw support and a buffer.
void DrawProceduralIndirect(GfxDevice& device, int topology, ComputeBufferID buffer, uint32_t argumentsOffset);
