#pragma once
// BaseRenderer: what culling and the render loops know of anything that
// draws: the Renderer components and the one-frame intermediate renderers.
// It holds the data the loops read (lightmap indices and scale/offset,
// shadow flags, the cached world matrix and bounds, per-renderer shader
// property overrides, the sorting key) and the operations through which a
// loop draws one sub-mesh (Render) or a run of instances of one renderer
// type (RenderMultiple) with the pass it has applied.
//
// Threading: main thread. Ownership: the custom property block belongs to
// the renderer; render code holds BaseRenderer pointers it does not own.
// Header-only and kept with the renderer scene, which calls it from below
// the renderers that implement it.
#include <cstdint>

#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/BatchedMeshRendering.h"
#include "Runtime/GfxDevice/ShaderPropertyBlock.h"

class GfxDevice;
class Mesh;
struct VertexChannelBindings;

// Renderer type codes (the byte batching and mesh drawing test).
enum RendererType : uint8_t
{
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 4,
    kRendererLegacyParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererBillboard = 9,
    kRendererIntermediate = 10,
};

// The cached placement of a renderer: world matrix, world and local bounds,
// and the transform type bits (kTransformOddNegativeScale among them).
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB = AABB::zero;
    AABB localAABB = AABB::zero;
    int32_t transformType = 0;
};

// One pending draw of the batch renderer, as RenderMultipleMeshes reads it.
using BatchInstance = MeshRenderItem;
// A run of pending draws of one renderer type sharing one applied pass.
struct BatchRun
{
    const BatchInstance* instances = nullptr;
    uint32_t count = 0;
    uint8_t dynamicBatching = 0; // 0: merge static batches only
};

constexpr uint16_t kNoLightmap = 0xFFFF;
constexpr int kStaticLightmap = 0, kDynamicLightmap = 1;

class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType) {}
    virtual ~BaseRenderer() { delete m_CustomProperties; }
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one sub-mesh with the pass the caller applied.
    virtual void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) = 0;
    virtual bool CanBatch() const { return false; }
    virtual void RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels) {}
    virtual void BecameVisible() { m_IsVisibleInScene = true; }
    virtual void BecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingFudge() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual int GetMaterial(int index) const = 0; // material instance ID, 0 none
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    virtual int GetStaticBatchMeshID() const { return 0; }
    virtual uint32_t GetMeshInternalID() const { return 0; }
    virtual int GetCanvasDepth() const { return 0; }
    virtual void UpdateTransformInfo() = 0;
    // The renderer scene moved this renderer's node (renderers in the scene only).
    virtual void SetSceneHandle(int handle) {}
    // The renderer's node in the renderer scene; -1 outside it.
    virtual int GetSceneHandle() const { return -1; }
    // The mesh drawn (mesh renderers and mesh intermediate renderers), for
    // batched mesh drawing; null when none.
    virtual Mesh* GetMesh() const { return nullptr; }
    // A renderer that places its realtime-GI lightmap coordinates itself
    // answers true with its scale (x, y) and offset (z, w); none does here.
    virtual bool GetOwnDynamicLightmapST(Vector4f& scaleOffset) const { return false; }

    uint8_t GetRendererType() const { return m_RendererType; }
    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }
    // World bounds, brought up to date first when a dirty flag is set.
    void GetWorldAABB(AABB& out)
    {
        RefreshTransformInfoIfDirty();
        out = m_TransformInfo.worldAABB;
    }
    // Recomputes the transform data when a dirty flag is set, clearing both.
    void RefreshTransformInfoIfDirty()
    {
        if (m_TransformDirty || m_BoundsDirty)
        {
            UpdateTransformInfo();
            m_TransformDirty = m_BoundsDirty = false;
        }
    }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }
    // Whether GetWorldAABB would recompute the transform data first.
    bool IsTransformInfoDirty() const { return m_TransformDirty || m_BoundsDirty; }

    // -1 and 0..65535 are stored (-1 as no lightmap); anything else stores
    // no lightmap with an error.
    void SetLightmapIndex(int value, int which)
    {
        if (value != -1 && static_cast<uint32_t>(value) > 0xFFFF)
        {
            char text[64];
            snprintf(text, sizeof(text), "Lightmap index must be less than %d", 65535);
            LogMessage(text, 0, __FILE__, __LINE__, kLogModeError, 0);
            value = -1;
        }
        m_LightmapIndex[which] = static_cast<uint16_t>(value);
    }
    uint16_t GetLightmapIndex(int which) const { return m_LightmapIndex[which]; }
    // 0 no probes, 1 interpolated from the scene's probes, 2 one fixed probe.
    int32_t GetLightProbeUsage() const { return m_LightProbeUsage; }
    // One stored probe word: in mode 1 the probe cell found last for this
    // renderer (-1 none), where the next lookup starts and leaves its result;
    // in mode 2 the index of its one probe.
    int32_t& ProbeCellHint() { return m_ProbeTetrahedronHint; }
    int32_t GetProbeAnchor() const { return m_ProbeAnchor; } // transform instance ID, 0 none
    // 0 off, 1 blend the two best reflection probes, 2 one probe blends
    // with the default reflection, 3 one probe.
    int32_t GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    // The one light probe of light-probe usage 2 (-1 none).
    int32_t GetLightProbeIndex() const { return m_ProbeTetrahedronHint; }
    void SetLightProbeIndex(int32_t index) { m_ProbeTetrahedronHint = index; }
    void SetLightmapST(const Vector4f& scaleOffset, int which) { m_LightmapST[which] = scaleOffset; }
    const Vector4f& GetLightmapST(int which) const { return m_LightmapST[which]; }

    const ShaderPropertyBlock* GetCustomProperties() const { return m_CustomProperties; }
    ShaderPropertyBlock& GetOrCreateCustomProperties()
    {
        if (m_CustomProperties == nullptr)
            m_CustomProperties = new ShaderPropertyBlock;
        return *m_CustomProperties;
    }
    void ClearCustomProperties()
    {
        delete m_CustomProperties;
        m_CustomProperties = nullptr;
    }
    uint32_t GetSortingKey() const { return m_SortingKey; }
    // For renderers whose order comes from elsewhere (UI canvas batches): see MakeSortingKey.
    void SetSortingKey(uint32_t key) { m_SortingKey = key; }
    uint8_t GetCastShadows() const { return m_CastShadows; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }

protected:
    Vector4f m_LightmapST[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    uint16_t m_LightmapIndex[2] = {kNoLightmap, kNoLightmap};
    uint8_t m_RendererType;
    uint8_t m_CastShadows = 1;
    bool m_ReceiveShadows = true;
    bool m_IsVisibleInScene = false;
    int32_t m_ReflectionProbeUsage = 0;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    TransformInfo m_TransformInfo;
    ShaderPropertyBlock* m_CustomProperties = nullptr;
    uint32_t m_SortingKey = 0x80008000u; // layer value and order, each + 0x8000
    int32_t m_LightProbeUsage = 0;
    int32_t m_ProbeTetrahedronHint = -1;
    int32_t m_ProbeAnchor = 0; // transform instance ID
};

// The key that orders by sorting layer value, then order, as unsigned.
inline uint32_t MakeSortingKey(int layerValue, int order)
{
    return (static_cast<uint32_t>(static_cast<uint16_t>(layerValue)) << 16 ^ 0x80000000u) |
           static_cast<uint16_t>(order + 0x8000);
}
