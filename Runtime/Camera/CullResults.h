#pragma once
// What one camera cull found, as far as the end of a camera render reads it:
// the shadow-culling record of each shadow-casting visible light. The
// culling driver and the lighting subsystem fill these records; each carries
// the command-buffer event lists of its light, whose buffers give their
// temporary render textures back after the render.
//
// Ownership: one per cull, owned by the caller (usually on its stack); the
// event lists belong to the lights. Threading: main thread.
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class CommandBufferEventLists;

struct ShadowCullData
{
    int32_t visibleLightIndex = -1;
    CommandBufferEventLists* lightCommandBuffers = nullptr; // the light's 4 event lists
};

struct CullResults
{
    dynamic_array<ShadowCullData> shadowCullData;
};
