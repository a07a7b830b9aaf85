#pragma once
// One-frame renderers: records that draw one thing with one material at a
// fixed world matrix for the current frame only (a mesh sub-mesh, a UI
// canvas batch, terrain patches and trees). Code that wants something drawn
// through the ordinary culling and render loops appends one to a camera's
// list (drawn by that camera) or to the scene-wide list (drawn by every
// camera); the lists own their renderers and destroy them when cleared
// (a camera after its render, the player loop after the frame, through the
// renderer scene that holds the scene-wide list).
//
// Threading: lists are filled and cleared on the main thread; culling jobs
// read the node and bounds arrays while they do not change.
#include <vector>

#include "Runtime/Lighting/IntermediateRenderers.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Lighting/BaseRenderer.h"

class Camera;

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}
    ~IntermediateRenderer() override;

    // Stores the material, the layer (0 when above 31), the shadow flags,
    // the matrix with its transform type and the bounds; counts as visible.
    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, int material, int layer, uint8_t castShadows,
                    bool receiveShadows);

    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 1; }
    int GetMaterial(int) const override { return m_Material; }
    void UpdateTransformInfo() override {}
    uint32_t GetLayerMask() const { return 1u << (m_Layer & 31); }
    // The asset the renderer draws is going away: it draws nothing from then on.
    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetBoundsChanged() {}

protected:
    int m_Material = 0;
    ShaderPropertyBlock m_Properties; // a subclass may install it as the custom properties
    int m_Layer = 0;
};

class MeshIntermediateRenderer : public IntermediateRenderer, public MeshIntermediateUser
{
public:
    MeshIntermediateRenderer() : m_MeshLink(this) {}
    // A sub-mesh index outside the mesh becomes 0.
    void SetMesh(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, int material, int layer,
                 uint8_t castShadows, bool receiveShadows, int subMesh);

    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;
    bool CanBatch() const override { return m_Mesh != nullptr; }
    void RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels) override;
    int GetSubsetIndex(int) const override { return m_SubMesh; }
    Mesh* GetMesh() const override { return m_Mesh; }
    void OnAssetDeleted() override { m_Mesh = nullptr; }
    void OnMeshDeleted() override { OnAssetDeleted(); }
    void OnMeshBoundsChanged() override { OnAssetBoundsChanged(); }

private:
    ListNode<MeshIntermediateUser> m_MeshLink;
    Mesh* m_Mesh = nullptr;
    int m_SubMesh = 0;
};

// One draw of a UI canvas batch: a range of the canvas's buffers, with an
// optional property block applied before it.
struct CanvasBatchDraw
{
    DrawBuffersRange range;
    const ShaderPropertyBlock* properties = nullptr; // not owned
};

class CanvasBatchIntermediateRenderer : public IntermediateRenderer
{
public:
    CanvasBatchIntermediateRenderer(VertexBuffer* vertices, VertexDeclaration* declaration, uint32_t stride,
                                    IndexBuffer* indices, uint16_t canvasDepth)
        : m_VertexBuffer(vertices), m_Declaration(declaration), m_Stride(stride), m_IndexBuffer(indices),
          m_CanvasDepth(canvasDepth)
    {
    }
    CanvasBatchDraw& AddBatch(const DrawBuffersRange& range, const ShaderPropertyBlock* properties);
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;
    int GetCanvasDepth() const override { return m_CanvasDepth; }
    void OnAssetDeleted() override { std::vector<CanvasBatchDraw>().swap(m_Batches); }

private:
    VertexBuffer* m_VertexBuffer;
    VertexDeclaration* m_Declaration;
    uint32_t m_Stride;
    IndexBuffer* m_IndexBuffer;
    uint16_t m_CanvasDepth;
    std::vector<CanvasBatchDraw> m_Batches;
};

// Appends to the camera's list, or to the scene-wide one without a camera.
void AddToCameraOrScene(IntermediateRenderer* renderer, Camera* camera);

// A one-frame draw of a mesh's sub-mesh (bounds from the mesh; zero without one).
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, int material, int layer,
                                                      uint8_t castShadows, bool receiveShadows, int subMesh,
                                                      Camera* camera);
MeshIntermediateRenderer* AddMeshIntermediateRendererWithBounds(const Matrix4x4f& matrix, Mesh* mesh,
                                                                const AABB& localBounds, int material, int layer,
                                                                uint8_t castShadows, bool receiveShadows, int subMesh,
                                                                Camera* camera);
CanvasBatchIntermediateRenderer* AddCanvasBatchIntermediateRenderer(
    VertexBuffer* vertices, VertexDeclaration* declaration, uint32_t stride, IndexBuffer* indices,
    const Matrix4x4f& matrix, uint16_t canvasDepth, const AABB& localBounds, int material, int layer,
    uint8_t castShadows, bool receiveShadows, Camera* camera);

// The transform type of a fixed matrix: scale bits, and the odd-negative-
// scale bit for a mirroring matrix so that it draws with the right winding.
int ComputeIntermediateTransformType(const Matrix4x4f& matrix);
