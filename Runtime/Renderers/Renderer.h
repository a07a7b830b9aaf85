#pragma once
// Renderer: the component side of everything that draws in a scene (class
// 25, abstract): the stored settings, the material list and static-batch
// sub-mesh indices, sorting layer and order, membership in the renderer
// scene, and the visibility messages to scripts. Setters never touch the
// scene directly: they mark bounds dirty or queue the renderer on the
// update list, and UpdateAllRenderers brings the scene up to date in one
// pass before culling.
//
// Threading: main thread; UpdateAllRenderers must not overlap culling jobs.
// Ownership: the object model owns the component; the scene and the update
// lists only point at it.
#include <vector>

#include "Runtime/Lighting/BaseRenderer.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ListNode.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Material.h"

class LODGroup;
class Transform;

class Renderer : public Kyvex::Component, public BaseRenderer
{
public:
    static constexpr int kClassID = 25;

    Renderer(uint8_t rendererType, MemLabelIdentifier label, int mode);
    ~Renderer() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    static void InitializeClass();
    // Registers the material animation bindings.
    // CleanupClass forgets the hidden identity transform statically batched
    // renderers draw with when their root is gone, and frees the bindings.
    static void CleanupClass();

    // Object-model operations.
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    // A renderer added to a game object starts with one empty material slot,
    // which draws with the default material.
    void ResetUsingContext() override;
    void CleanupBeforeDestroy() override;
    void SupportedMessagesDidChange(unsigned mask) override;
    void Deactivate(int mode) override;
    using Kyvex::Component::GetName;

    // BaseRenderer operations answered here.
    void BecameVisible() override;
    void BecameInvisible() override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    int GetMaterial(int index) const override { return m_Materials[static_cast<size_t>(index)].GetInstanceID(); }
    int GetSubsetIndex(int index) const override;
    void UpdateTransformInfo() override;
    void SetSceneHandle(int handle) override { m_SceneHandle = handle; }
    int GetSceneHandle() const override { return m_SceneHandle; }

    // Recomputes the local bounds (subclasses that have geometry).
    virtual void UpdateLocalAABB() {}
    virtual void SetSubsetIndex(int index, int subMesh);
    virtual void UpdateRenderer();
    virtual void AddToScene();
    virtual void RemoveFromScene();

    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    void SetVisible(bool visible);
    bool ShouldBeInScene() const;
    void SetDirty();
    void TransformChanged();
    void LayerChanged();
    bool IsQueuedForUpdate() const { return m_DirtyListNode.IsInList(); }
    void SetQueuedForUpdate(bool queued);
    // Brings the scene up to date for the queued renderers. Renderers queued
    // during the walk wait for the next call with includePending.
    static void UpdateAllRenderers(bool includePending);
    // Own transform, or the static batch root's (identity when it is gone).
    Transform* GetTransformForRendering() const;

    void SetMaterialCount(int count);
    // The renderer's own copy of the material in `slot`, made on first use
    // and stored in the slot (growing the list for a slot past its end), so
    // that asking again gives the same copy. Null when no material can be made.
    Kyvex::Material* GetMaterialInstance(int slot);
    void SetMaterialUnchecked(int instanceID, int index) { m_Materials[static_cast<size_t>(index)].SetInstanceID(instanceID); }
    const std::vector<UInt32>& GetSubsetIndices() const { return m_SubsetIndices; }
    void ClearSubsetIndices();
    void SyncSubsetIndices();
    void SetStaticBatchRoot(int transformInstanceID) { m_StaticBatchRoot.SetInstanceID(transformInstanceID); }

    void SetSortingLayerID(int id);
    void SetSortingOrder(int16_t order);
    // Stores the layer value the tag manager gave for the layer ID, and the key.
    void SetSortingLayerValue(int16_t value);
    int GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetLightProbeUsage(int32_t usage) { m_LightProbeUsage = usage; }
    void SetCastShadows(uint8_t mode) { m_CastShadows = mode; }
    // Copies the block's entries into the renderer's own block (made on first use).
    void SetPropertyBlock(const ShaderPropertyBlock& block) { GetOrCreateCustomProperties().CopyFrom(block); }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    // The LOD group that registered this renderer (null: drawn without LOD).
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    // Writes the LOD fields of the renderer's scene node (when it has one).
    void SetSceneNodeLOD(uint16_t groupIndex, uint32_t mask);
    uint32_t GetSceneNodeLODMask() const;

protected:
    void UpdateSceneNode();
    void UpdateSortingKey();

    int m_SceneHandle = -1;
    std::vector<PPtr<Kyvex::Material>> m_Materials;
    std::vector<UInt32> m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    ListNode<Renderer> m_DirtyListNode;
    LODGroup* m_LODGroup = nullptr;
    bool m_Enabled = true;
    bool m_Visible = true;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;
};
