#pragma once
// The forward render loop: draws one list of render objects of a camera.
// For every object it picks the passes of its shader that suit forward
// rendering (or the vertex-lit passes of a shader without forward passes),
// computes the lights that reach it (one main light, further per-pixel
// lights, vertex lights, spherical harmonics) into a forward light block,
// sorts one entry per pass to draw on the job system (opaque: by state, then
// front to back; transparent: back to front), then walks the entries and
// draws them through a BatchRenderer: consecutive entries with the same pass
// set-up are merged, every additional pixel light of a "FORWARDADD" pass is
// its own draw. The RenderManager's Renderables of the call's queue range
// are drawn between the objects by queue.
//
// Threading: main thread; the sort runs on jobs between emission and drawing.
// Ownership: all state lives for one call.
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"

// Bits of a pass entry's packed word.
constexpr uint32_t kForwardPassIndexMask = 0xFF;
constexpr uint32_t kForwardPassTypeShift = 8;
constexpr uint32_t kForwardFirstPassBit = 1u << 24;
constexpr uint32_t kForwardMultiPassBit = 1u << 25;

// Pass types (light modes) the forward loop tells apart.
enum ForwardPassType : int
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
};

class Camera;
namespace Quillform
{
struct Pass;
struct SubShader;
}

struct ForwardPassEntry
{
    Quillform::Pass* pass = nullptr;
    uint32_t objectIndex = 0;
    uint32_t data = 0; // pass index, pass type << 8, first-pass bit 24, multi-pass bit 25

    int GetPassIndex() const { return int(data & kForwardPassIndexMask); }
    int GetPassType() const { return int((data >> kForwardPassTypeShift) & 0xFF); }
    bool IsFirstPass() const { return (data & kForwardFirstPassBit) != 0; }
};

// Whether a pass is drawn: its required options must all be in the mask;
// a vertex-lit fallback draws types 0-3 (1 unlightmapped, 2 lightmapped
// without RGBM, 3 lightmapped with RGBM); otherwise types 0, 4 and 5, and 5
// only with an additional pixel light.
bool IsForwardPassUsable(uint32_t requiredOptionsMask, uint32_t passRequiredOptions, int passType, bool lightmapped,
                         bool rgbmLightmaps, bool vertexLitFallback, bool hasAdditionalPixelLights);

// Appends one entry per pass of `sub` that IsForwardPassUsable allows for
// object `objectIndex`, in pass order: the first marked first-pass, every one
// of an object with two or more usable passes marked multi-pass.
void AppendForwardPassEntries(const Quillform::SubShader& sub, uint32_t objectIndex, uint32_t optionsMask,
                              bool lightmapped, bool rgbm, bool vertexLitFallback, bool hasAdditionalPixelLights,
                              dynamic_array<ForwardPassEntry>& entries);

// The two entry orders (a strict weak order over `objects`).
struct ForwardOpaqueOrder
{
    const RenderObjectDataList* objects;
    bool coarseDistance;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};
struct ForwardTransparentOrder
{
    const RenderObjectDataList* objects;
    bool coarseDistance;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};

// Coarse front-to-back ordering: opaque sort mode 1, or 0 on devices that
// want it (not OpenGL ES); mode 2 never.
bool UseCoarseDistanceOrder(int opaqueSortMode);

// Writes the camera's shadow-fade centre and type (w 1 for the sphere of a
// stable fit, 0 for the camera position) to "kyvex_ShadowFadeCenterAndType",
// which every loop that draws shadow receivers publishes before drawing.
void SetShadowFadeCenterAndType(Camera& camera);

// Draws `objects` of the loop's camera: `opaque` for a list of queues up to
// 2500, `leftovers` for objects another path handed back, `firstOpaquePass`
// when this call clears the camera's target first.
void ForwardRenderLoop(RenderLoop& loop, RenderObjectDataList& objects, bool opaque, bool leftovers,
                       bool firstOpaquePass);
