#pragma once
// The vertex-lit render loop: draws one list of render objects of a camera
// whose rendering path is vertex lit (the opaque list as the camera's first
// opaque pass, and the transparent list). Every object draws with its
// shader's vertex-lit sub-shader (the lightmapped or the unlightmapped one),
// lit by up to 8 per-vertex lights and without shadows. As the forward loop
// it emits one entry per usable pass, sorts them (on the calling thread) and
// draws them through a BatchRenderer, with the RenderManager's Renderables
// of the call's queue range drawn between the objects by queue.
//
// Threading: main thread. Ownership: all state lives for one call.
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

class LightmapSettings;
namespace Quillform
{
struct Pass;
class RuntimeShader;
}

// Bits of a vertex-lit entry's packed word (the pass type is not kept).
constexpr uint32_t kVertexLitPassIndexMask = 0xFF;
constexpr uint32_t kVertexLitFirstPassBit = 1u << 16;
constexpr uint32_t kVertexLitMultiPassBit = 1u << 17;

struct VertexLitPassEntry
{
    Quillform::Pass* pass = nullptr;
    uint32_t objectIndex = 0;
    uint32_t data = 0; // pass index, first-pass bit 16, multi-pass bit 17

    int GetPassIndex() const { return int(data & kVertexLitPassIndexMask); }
    bool IsFirstPass() const { return (data & kVertexLitFirstPassBit) != 0; }
};

// Whether a pass draws: its required options must all be in the mask; only
// types 0-3; "VERTEX" (1) only unlightmapped, "VERTEXLM" (2) and
// "VERTEXLMRGBM" (3) only lightmapped, 2 without RGBM lightmaps, 3 with them.
bool IsVertexLitPassUsable(uint32_t requiredOptionsMask, uint32_t passRequiredOptions, int passType, bool lightmapped,
                           bool rgbmLightmaps);

// The sub-shader an object draws with: the shader's vertex-lit one for
// lightmapped or for unlightmapped objects; -1 when it has none. A
// lightmapped object whose shader serves only unlightmapped ones takes
// that one: a shader of passes drawn on every path (the unlit, sprite, UI,
// particle and sky shaders) would otherwise leave the object undrawn, and
// of that sub-shader's passes the lightmapped object draws those
// IsVertexLitPassUsable allows (not the unlightmapped VERTEX ones).
int VertexLitSubShader(const Quillform::RuntimeShader& shader, bool lightmapped);

// Whether a static lightmap index names a lightmap texture: the settings'
// entry of the index, or their default entry for an index past the list.
bool IsVertexLitLightmapped(const LightmapSettings& settings, uint16_t staticIndex);

// The two entry orders (strict weak orders over `objects`): no shader key,
// the static lightmap index only, static batches ascending.
struct VertexLitOpaqueOrder
{
    const RenderObjectDataList* objects;
    bool coarseDistance;
    bool operator()(const VertexLitPassEntry& a, const VertexLitPassEntry& b) const;
};
struct VertexLitTransparentOrder
{
    const RenderObjectDataList* objects;
    bool coarseDistance;
    bool operator()(const VertexLitPassEntry& a, const VertexLitPassEntry& b) const;
};

// Draws `objects` of the loop's camera: `opaque` for a list of queues up to
// 2500, `firstOpaquePass` when this call clears the camera's target first.
void VertexLitRenderLoop(RenderLoop& loop, RenderObjectDataList& objects, bool opaque, bool firstOpaquePass);
