#pragma once
// BatchRenderer: every render loop hands its draws to one instead of
// calling renderers directly. Consecutive draws that use the same applied
// pass and the same kind of renderer are kept pending and submitted as one
// run through the renderer's RenderMultiple (which may merge them into
// static or dynamic batches); a single pending draw, or one that cannot be
// batched, goes through Render. Built-in shader values changed between
// draws are written both into the device's built-in store and into a
// property block handed to the device before the next draw, and pending
// draws are flushed first so that they keep the old values.
//
// Also here: the LOD cross-fade set-up, the odd-negative-scale sign, the
// lightmap scale/offset state and the key that tells whether a draw can
// reuse the previous draw's pass set-up.
//
// Threading: main thread. Ownership: renderers and channel bindings are
// the callers'; pending instances point at them until the next flush.
#include <vector>

#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Lighting/BuiltinLightingValues.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

class GfxDevice;
class BuiltinShaderParamValues;

class BatchRenderer
{
public:
    explicit BatchRenderer(GfxDevice& device);
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Loops that must not merge objects dynamically clear this after construction.
    void SetDynamicBatchingAllowed(bool allowed) { m_AllowDynamicBatching = allowed; }

    // Queues the draw, or draws it at once when it cannot be batched.
    void Add(BaseRenderer& renderer, const TransformInfo& transform, int subMesh,
             const VertexChannelBindings& channels);
    // Draws what is pending (every loop calls it at the end, before global
    // state changes that pending draws must not see, and on pass changes).
    void Flush();
    // Draws one object now; callers flush first.
    void RenderSingle(BaseRenderer& renderer, const TransformInfo& transform, int subMesh,
                      const VertexChannelBindings& channels);
    void ApplyPropertyBlock();
    // Changes a built-in vector for the next draw (flushing pending draws first).
    void SetBuiltinVector(int builtinIndex, const float value[4]);

    size_t GetPendingCount() const { return m_Instances.size(); }
    const ShaderPropertyBlock& GetPropertyBlock() const { return m_Properties; }
    GfxDevice& GetDevice() const { return m_Device; }

private:
    GfxDevice& m_Device;
    BuiltinShaderParamValues& m_Builtins;
    ShaderPropertyBlock m_Properties;
    std::vector<BatchInstance> m_Instances;
    const VertexChannelBindings* m_Channels = nullptr;
    uint8_t m_RendererType = 0;
    bool m_AllowDynamicBatching = true;
};

// Passes |fade| to the device and selects the cross-fade (fade > 0) or
// percentage (fade < 0) keyword; neither for 0.
void SetupLODFade(GfxDevice& device, ShaderKeywordSet& keywords, float fade);
// kyvex_WorldTransformParams.w: -1 for an odd negative scale, else 1.
void SetWorldTransformSign(GfxDevice& device, bool oddNegativeScale);

// The lightmap scale/offset built-ins of the objects drawn through a batch renderer.
class LightmapSTState
{
public:
    explicit LightmapSTState(BatchRenderer& batches) : m_Batches(batches) {}
    // Both built-ins back to (1, 1, 0, 0).
    void Reset();
    void Apply(const BaseRenderer& renderer, bool staticallyBatched);
    // The vertex-lit loop's texture matrix of the lightmap (straight into the store).
    void ApplyLightmapMatrix(const BaseRenderer& renderer, bool staticallyBatched);

private:
    BatchRenderer& m_Batches;
    bool m_AtDefault = false;
};

// What decides whether a draw can reuse the previous draw's pass set-up.
struct PassStateKey
{
    const void* material = nullptr;
    const void* shader = nullptr;
    uint32_t propertiesHash = 0;   // the renderer's custom properties' hash, 0 without
    uint16_t passField = 0;        // sub-shader index, odd-negative-scale bit 15
    uint32_t lightmapIndices = 0;  // static low 16 bits, dynamic high 16 bits
    float lodFade = 0.0f;
    const void* pass = nullptr;
    const void* lights = nullptr;  // forward light set-up or vertex-light list

    // Fades compare by sign class, then (negative) within 1e-6 or
    // (non-negative) by their 1/16 step.
    static bool Differs(const PassStateKey& a, const PassStateKey& b);
};
