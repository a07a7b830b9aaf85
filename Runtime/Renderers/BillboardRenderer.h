#pragma once
// BillboardRenderer (class 227): shows one BillboardAsset at its game
// object's position. It registers the asset with the BillboardBatchManager
// while it is in the renderer scene and draws with the batch material of
// its entry, singly or in batched runs. A billboard never tilts: the world
// matrix keeps the position and the x and y scale, and only the yaw reaches
// the shader (as the instance rotation).
//
// Threading: main thread. Ownership: the object model owns the component;
// it links into its asset's user list and into the renderer list of its
// batch-manager entry.
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/Renderer.h"

namespace Kyvex
{
class Material;
}

class BillboardRenderer : public Renderer, public ResourceUser
{
public:
    static constexpr int kClassID = 227;
    // Runs of batched draws: at most this many vertices (16-bit indices)
    // and, after the index total passes the second figure, a new run.
    static constexpr uint64_t kMaxRunVertices = 65535;
    static constexpr uint64_t kRunIndexLimit = 32000;

    BillboardRenderer(MemLabelIdentifier label, int mode);
    ~BillboardRenderer() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // The batch manager, the per-entry renderer lists and the material
    // update before each camera.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    int GetMaterialCount() const override { return m_BatchMaterial != nullptr ? 1 : 0; }
    int GetMaterial(int index) const override;
    void UpdateRenderer() override;
    void AddToScene() override;
    void RemoveFromScene() override;
    bool CanBatch() const override { return m_BatchMaterial != nullptr; }
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;
    void RenderMultiple(GfxDevice& device, const BatchRun& run, const VertexChannelBindings& channels) override;

    // Asset messages: deleted, reloaded.
    void OnResourceUnloaded() override { m_Asset = nullptr; }
    void OnResourceChanged() override;

    void SetBillboard(BillboardAsset* asset);
    BillboardAsset* GetAsset() const { return m_Asset; }
    int GetBillboardID() const { return m_Billboard.GetInstanceID(); }
    int GetEntryIndex() const { return m_EntryIndex; }
    Kyvex::Material* GetBatchMaterial() const { return m_BatchMaterial; }
    void SetBatchMaterial(Kyvex::Material* material) { m_BatchMaterial = material; }
    float GetWidthScale() const { return m_WidthScale; }
    float GetHeightScale() const { return m_HeightScale; }
    float GetRotation() const { return m_Rotation; }
    float GetInstanceW() const { return m_InstanceW; }
    void SetInstanceW(float value) { m_InstanceW = value; }

private:
    void LinkAsset();
    void RegisterWithBatchManager();
    void UnregisterFromBatchManager();
    void DrawRun(GfxDevice& device, const BatchInstance* first, uint32_t count, const VertexChannelBindings& channels);

    PPtr<BillboardAsset> m_Billboard;
    ResourceUserNode m_UserNode;
    BillboardAsset* m_Asset = nullptr;
    bool m_InBatchManager = false;
    int m_EntryIndex = -1;
    Kyvex::Material* m_BatchMaterial = nullptr;
    float m_WidthScale = 1.0f, m_HeightScale = 1.0f;
    float m_Rotation = 0.0f; // yaw, radians in [0, 2 pi)
    float m_InstanceW = 0.0f;
};

// Before each camera renders (after the batch manager): gives the renderers
// of every entry its current batch material.
void UpdateBillboardRendererMaterials();
