#pragma once
// The renderers a terrain's tree renderer hands to culling for its trees.
// Unlike ordinary one-frame renderers they live from frame to frame, as
// long as the tree renderer keeps them (it places them in its arena and
// destroys them all together when it rebuilds or dies):
// - LegacyTreeInstanceRenderer: one mesh tree, shaded per instance through
//   its own embedded property block;
// - LODTreeInstanceRenderer: one mesh renderer of an LOD tree's prefab,
//   drawn with that renderer's materials and, while a wind is active, the
//   instance's wind block (which keeps it out of batches);
// - BillboardTreeInstanceRenderer: the billboard of an LOD tree's last LOD,
//   drawn through the engine's billboard batch manager.
// They read their layer from the tree renderer each call. Property blocks
// they are given (wind blocks, the batch manager's default block) are
// borrowed, never freed by them.
//
// Threading: main thread (the camera's culling and render loops).
// Ownership: the tree renderer owns them; meshes, materials, the prefab
// renderer and the property blocks are not owned.
#include <cstdint>
#include <vector>

#include "Runtime/Camera/Effects/IntermediateRenderers.h"

class MeshRenderer;
namespace Kyvex
{
class Material;
}

class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    enum Kind : int32_t
    {
        kLegacy = 0,
        kLOD = 1,
        kBillboard = 2,
    };
    // `ownerLayer` is the tree renderer's layer, read by GetLayer.
    TreeIntermediateRenderer(Kind kind, const int* ownerLayer, int instance)
        : m_Kind(kind), m_OwnerLayer(ownerLayer), m_Instance(instance)
    {
    }
    ~TreeIntermediateRenderer() override;

    Kind GetKind() const { return m_Kind; }
    int GetInstance() const { return m_Instance; }
    int GetLayer() const override { return *m_OwnerLayer; }
    uint32_t GetTreeLayerMask() const { return 1u << (*m_OwnerLayer & 31); }
    // Light-probe mode 1 or 2 from the terrain's baked probes: mode 2 with
    // probe `first` + instance when `first` >= 0 and the instance is below
    // `count`, else mode 1 without a probe. A renderer without probes (mode
    // 0) is left alone.
    void ApplyBakedLightProbes(int first, int count);
    // A borrowed block as the custom properties (null: none).
    void SetBorrowedProperties(const ShaderPropertyBlock* block);

protected:
    Kind m_Kind;
    const int* m_OwnerLayer; // not owned
    int m_Instance;
};

// The mesh-drawing part shared by mesh trees and LOD-tree renderers: the
// mesh is dropped when it is deleted.
class TreeMeshInstanceRenderer : public TreeIntermediateRenderer, public MeshIntermediateUser
{
public:
    TreeMeshInstanceRenderer(Kind kind, const int* ownerLayer, int instance)
        : TreeIntermediateRenderer(kind, ownerLayer, instance), m_MeshLink(this)
    {
    }
    void SetMesh(Mesh* mesh);

    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;
    bool CanBatch() const override { return m_Mesh != nullptr; }
    void RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels) override;
    Mesh* GetMesh() const override { return m_Mesh; }
    void OnAssetDeleted() override { m_Mesh = nullptr; }
    void OnMeshDeleted() override { OnAssetDeleted(); }
    void OnMeshBoundsChanged() override { OnAssetBoundsChanged(); }

private:
    ListNode<MeshIntermediateUser> m_MeshLink;
    Mesh* m_Mesh = nullptr;
};

class LegacyTreeInstanceRenderer : public TreeMeshInstanceRenderer
{
public:
    // A mesh tree at translation(worldPosition) with `localBounds`, casting
    // and receiving shadows; its embedded block is its custom properties.
    LegacyTreeInstanceRenderer(const int* ownerLayer, int instance, Mesh* mesh,
                               const std::vector<Kyvex::Material*>* materials, const Vector3f& worldPosition,
                               const AABB& localBounds);

    int GetMaterialCount() const override { return static_cast<int>(m_Materials->size()); }
    int GetMaterial(int index) const override;
    int GetSubsetIndex(int index) const override { return index; }
    // Filled each frame by the mesh-tree shading.
    ShaderPropertyBlock& GetShadingProperties() { return m_Properties; }
    void SetShadows(uint8_t cast, bool receive)
    {
        m_CastShadows = cast;
        m_ReceiveShadows = receive;
    }

private:
    const std::vector<Kyvex::Material*>* m_Materials; // the prototype's copies, not owned
};

class LODTreeInstanceRenderer : public TreeMeshInstanceRenderer
{
public:
    // One renderer of an LOD tree's prefab at `worldMatrix`: mesh, bounds
    // (the mesh's; zero without a mesh), shadows, probe usages and materials
    // of `prefab`.
    LODTreeInstanceRenderer(const int* ownerLayer, int instance, const MeshRenderer& prefab,
                            const Matrix4x4f& worldMatrix, int windIndex);

    bool CanBatch() const override { return TreeMeshInstanceRenderer::CanBatch() && !m_WindActive; }
    int GetMaterialCount() const override;
    int GetMaterial(int index) const override;
    int GetSubsetIndex(int index) const override { return index; }

    int GetWindIndex() const { return m_NoWindQuality ? -1 : m_WindIndex; }
    bool IsWindActive() const { return m_WindActive; }
    // The instance's wind after culling: its block (null: none) and whether a wind blows.
    void SetWind(const ShaderPropertyBlock* block, bool active);

private:
    const MeshRenderer* m_Prefab; // not owned
    int m_WindIndex;
    bool m_WindActive = false;
    bool m_NoWindQuality;
};

class BillboardTreeInstanceRenderer : public TreeIntermediateRenderer
{
public:
    // At translation(worldPosition) with `localBounds`, without shadows,
    // drawing entry `batch` of the batch manager scaled by `width` and
    // `height` and turned by `rotation`; mode 1 uses the scene's probes.
    BillboardTreeInstanceRenderer(const int* ownerLayer, int instance, int windIndex, int batch, int lightProbeMode,
                                  const Vector3f& worldPosition, const AABB& localBounds, float width, float height,
                                  float rotation);

    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;
    bool CanBatch() const override { return true; }
    void RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels) override;
    void OnAssetDeleted() override { m_Batch = -1; }

    // The batch's material (null: none): the material ID and whether it asks for wind.
    void SetBatchMaterial(const Kyvex::Material* material);
    int GetWindIndex() const { return m_NoWindQuality ? -1 : m_WindIndex; }
    // The instance's wind after culling: its billboard block (null: the
    // batch manager's default block) and its wind phase.
    void SetWind(const ShaderPropertyBlock* block, float phase);
    float GetWindPhase() const { return m_WindPhase; }
    int GetBatch() const { return m_Batch; }

private:
    void DrawGroup(GfxDevice& device, const BatchInstance* first, uint32_t count,
                   const VertexChannelBindings& channels) const;

    int m_Batch;
    int m_WindIndex;
    float m_Width, m_Height, m_Rotation; // width and height scale, rotation (radians)
    float m_WindPhase = 0.0f;
    bool m_NoWindQuality = true;
};

// How batched billboards split into draws: consecutive groups whose summed
// index counts stay at most 32,000 and vertex counts at most 65,535; an item
// that would pass either starts the next group, an item alone always forms
// one, and without batching every item is alone. Returns the group sizes.
struct BillboardItemSize
{
    uint32_t indices = 0, vertices = 0;
};
std::vector<uint32_t> SplitBillboardGroups(const BillboardItemSize* items, size_t count, bool batching);
