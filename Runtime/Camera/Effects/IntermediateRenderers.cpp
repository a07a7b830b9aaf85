/*
 * Builds renderers that carry their own fixed matrix, bounds and single material, and hands them
 * to a camera's list or the scene-wide one. The Add functions allocate a renderer, fill it through
 * Initialize (a mesh goes through SetMesh first), and only then append it, so a list never
 * receives one without its matrix and bounds. From then on the list owns the object, and the
 * returned pointer is for further set-up only. When drawn, a mesh renderer issues its one sub-mesh
 * and a canvas renderer walks its batches.
 */
#include "Runtime/Camera/Effects/IntermediateRenderers.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawMeshWithChannels.h"
#include "Runtime/Lighting/RendererScene.h"

namespace
{
constexpr float kTransformTypeEpsilon = 1e-5f;
constexpr int kOddNegativeScaleBit = kTransformOddNegativeScale;
} // namespace

// The determinant's sign shows whether an odd number of axes is mirrored: scale (-1, 1, 1) gives
// -1 and sets the bit, while (-1, -1, 1) gives 1 and does not, as two mirrorings cancel out.
int ComputeIntermediateTransformType(const Matrix4x4f& matrix)
{
    int type = ComputeTransformScaleType(matrix, kTransformTypeEpsilon);
    // A mirroring matrix flips the winding; the loops need to know.
    if (matrix.GetDeterminant() < 0.0)
        type |= kOddNegativeScaleBit;
    return type;
}

// m_Properties is destroyed before the BaseRenderer destructor runs, so a pointer to it must be
// cleared here. A block that lives elsewhere stays set.
IntermediateRenderer::~IntermediateRenderer()
{
    m_IsVisibleInScene = false;
    // The embedded block is not the base's to free.
    if (m_CustomProperties == &m_Properties)
        m_CustomProperties = nullptr;
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int material, int layer,
                                      uint8_t castShadows, bool receiveShadows)
{
    m_Material = material;
    // The unsigned cast lets one comparison catch both ends: -1 becomes a huge value and 32
    // exceeds 31, so both end as layer 0.
    m_Layer = static_cast<unsigned>(layer) > 31 ? 0 : layer;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.transformType = ComputeIntermediateTransformType(matrix);
    m_TransformInfo.localAABB = localBounds;
    TransformAABBByMatrix(localBounds, matrix, m_TransformInfo.worldAABB);
    BecameVisible();
    // World matrix and bounds are final here; UpdateTransformInfo is empty for these renderers and
    // would recompute nothing.
    m_TransformDirty = m_BoundsDirty = false;
}

void MeshIntermediateRenderer::SetMesh(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, int material,
                                       int layer, uint8_t castShadows, bool receiveShadows, int subMesh)
{
    m_Mesh = mesh;
    if (mesh != nullptr)
    {
        // The link is a single list node, so it leaves any earlier mesh's list before joining this
        // one. Through it the mesh reports its deletion.
        m_MeshLink.RemoveFromList();
        mesh->AddIntermediateUser(m_MeshLink);
        // With 3 sub-meshes, 3 or -1 becomes 0 and 2 stays. A null mesh skips this check, and
        // Render then returns before using the index.
        if (subMesh < 0 || static_cast<UInt32>(subMesh) >= mesh->GetSubMeshCount())
            subMesh = 0;
    }
    m_SubMesh = subMesh;
    Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void MeshIntermediateRenderer::Render(GfxDevice& device, int, const VertexChannelBindings& channels)
{
    // Also reached when the mesh was deleted after queuing, since OnMeshDeleted clears the
    // pointer.
    if (m_Mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertyBlock(*m_CustomProperties);
    DrawMeshWithChannels(device, channels, *m_Mesh, m_SubMesh);
}

// Draws the instances listed in the run; this object's own mesh and property block are not read
// here.
void MeshIntermediateRenderer::RenderMultiple(GfxDevice& device, const BatchRun& run,
                                              const VertexChannelBindings& channels)
{
    RenderMultipleMeshes(device, run.instances, static_cast<int>(run.count), run.dynamicBatching != 0, channels);
}

// The reference points into a vector, so the next AddBatch or OnAssetDeleted can invalidate it.
// The property block is kept by pointer and must live until Render.
CanvasBatchDraw& CanvasBatchIntermediateRenderer::AddBatch(const DrawBuffersRange& range,
                                                           const ShaderPropertyBlock* properties)
{
    m_Batches.push_back({range, properties});
    return m_Batches.back();
}

void CanvasBatchIntermediateRenderer::Render(GfxDevice& device, int, const VertexChannelBindings& channels)
{
    const VertexStreamSource stream{m_VertexBuffer, m_Stride, 0};
    // One draw call per batch, in the order added; after OnAssetDeleted the list is empty and
    // nothing is drawn.
    for (const CanvasBatchDraw& batch : m_Batches)
    {
        if (batch.properties != nullptr)
            device.SetShaderPropertyBlock(*batch.properties);
        device.DrawBuffers(m_IndexBuffer, &stream, 1, &batch.range, 1, m_Declaration, channels);
    }
}

void AddToCameraOrScene(IntermediateRenderer* renderer, Camera* camera)
{
    (camera != nullptr ? camera->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers()).Add(renderer);
}

MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, int material, int layer,
                                                      uint8_t castShadows, bool receiveShadows, int subMesh,
                                                      Camera* camera)
{
    // Bounds are copied now, and a later change to the mesh's bounds does not reach this renderer.
    const AABB bounds = mesh != nullptr ? mesh->GetBounds() : AABB::zero;
    return AddMeshIntermediateRendererWithBounds(matrix, mesh, bounds, material, layer, castShadows, receiveShadows,
                                                 subMesh, camera);
}

MeshIntermediateRenderer* AddMeshIntermediateRendererWithBounds(const Matrix4x4f& matrix, Mesh* mesh,
                                                                const AABB& localBounds, int material, int layer,
                                                                uint8_t castShadows, bool receiveShadows, int subMesh,
                                                                Camera* camera)
{
    auto* renderer = new MeshIntermediateRenderer;
    renderer->SetMesh(matrix, mesh, localBounds, material, layer, castShadows, receiveShadows, subMesh);
    AddToCameraOrScene(renderer, camera);
    return renderer;
}

CanvasBatchIntermediateRenderer* AddCanvasBatchIntermediateRenderer(
    VertexBuffer* vertices, VertexDeclaration* declaration, uint32_t stride, IndexBuffer* indices,
    const Matrix4x4f& matrix, uint16_t canvasDepth, const AABB& localBounds, int material, int layer,
    uint8_t castShadows, bool receiveShadows, Camera* camera)
{
    // Starts without batches: the caller adds them through the returned pointer, or nothing is
    // drawn.
    auto* renderer = new CanvasBatchIntermediateRenderer(vertices, declaration, stride, indices, canvasDepth);
    renderer->Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
    AddToCameraOrScene(renderer, camera);
    return renderer;
}
