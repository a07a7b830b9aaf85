#pragma once
// SkinnedMeshRenderer (class 137): draws a mesh whose vertices are deformed
// every frame by bones and blend shapes. Bones are the Transforms of
// m_Bones (one per bind pose) or, when that list is empty, the skeleton of
// an Animator on the game object or a parent, bound by bone name hashes
// through the animation module. The renderer keeps the blend-shape
// weights, bounds relative to its root bone, the skinned vertex buffer that
// replaces the mesh's first stream when drawing, and a pose buffer for GPU
// skinning. Visible renderers are kept in one list that the per-frame
// skinning walks (SkinnedMeshUpdate.h).
//
// Threading: main thread. Only the bone-matrix job reads renderer data (the
// skeleton indices); the skin-matrix fence is waited for before they change.
// Ownership: the object model owns the component; it owns its device
// buffers; the mesh, bones, Animator and cloth are referenced, not owned.
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"

struct BoneMatrixJobData;
struct GfxSkinPoseBuffer;
class Transform;

class SkinnedMeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = 137;
    static constexpr int kAnimatorClassID = 95;

    SkinnedMeshRenderer(MemLabelIdentifier label, int mode);
    ~SkinnedMeshRenderer() override;
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS
    static void RegisterClass();
    // Message handlers, field renames and the blend-shape animation binding.
    static void InitializeClass();
    static void CleanupClass();

    // Object-model operations.
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void ResetToDefaults() override;
    void Deactivate(int mode) override;
    // Gives up the device objects (made again on the next skinning).
    void ReleaseDeviceResources();

    // Renderer operations.
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels) override;
    Mesh* GetMesh() const override { return m_CachedMesh; }

    // Visibility messages.
    void HandleBecameVisible();
    void HandleBecameInvisible();

    // The mesh.
    void SetMesh(Mesh* mesh);
    Mesh* GetSharedMesh() const { return m_Mesh.Resolve(); }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void UpdateCachedMesh();
    void MeshDeleted();
    UInt32 GetBlendShapeChannelCount() const { return m_ChannelCount; }

    // Bones.
    void SetBones(const std::vector<PPtr<Transform>>& bones) { m_Bones = bones; }
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(Transform* root);
    // m_RootBone when loaded, else the transform the renderer draws with.
    Transform* GetActualRootBone() const;
    bool CalculateBoneWorldMatrices(Matrix4x4f* out, int count);
    bool CalculateSkinMatrices(const Matrix4x4f& rootMatrix, Matrix4x4f* out, int count);
    bool CalculateBoneBasedBounds(const Matrix4x4f* matrices, int count, Vector3f& minimum, Vector3f& maximum);
    // Null without a skeleton binding or without the animation module's callback.
    BoneMatrixJobData* CreateBoneMatrixJobData(Matrix4x4f* out, int count, bool withBindPoses);
    void BindToAnimator();
    void ClearCachedAnimatorBinding();
    const dynamic_array<UInt16>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    UInt32 GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }
    Kyvex::Component* GetCachedAnimator() const { return m_CachedAnimator; }

    // Blend-shape weights: index below the channel count, else logged.
    float GetBlendShapeWeight(UInt32 index) const;
    void SetBlendShapeWeight(UInt32 index, float weight);
    const std::vector<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // Settings.
    int GetQuality() const { return m_Quality; }
    void SetQuality(int bonesPerVertex) { m_Quality = bonesPerVertex; }
    // Bones per vertex: m_Quality, or the quality level's when it is 0.
    int GetEffectiveBonesPerVertex() const;
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update) { m_UpdateWhenOffscreen = update; }
    const AABB& GetLocalAABB() const { return m_AABB; }
    bool IsAABBDirty() const { return m_DirtyAABB; }
    void SetLocalAABB(const AABB& box) { m_AABB = box; m_DirtyAABB = false; }

    // Skinning state (SkinnedMeshUpdate.cpp).
    bool IsVisible() const { return m_IsVisible; }
    bool NeedsSkin() const { return m_NeedsSkin; }
    void ClearNeedsSkin() { m_NeedsSkin = false; }
    JobFence& GetSkinMatrixFence() { return m_SkinMatrixFence; }
    GeometryJobFence GetGeometryJob() const { return m_GeometryJob; }
    void SetGeometryJob(GeometryJobFence fence) { m_GeometryJob = fence; }
    void WaitForGeometryJob();
    VertexBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }
    void SetSkinnedVertexBuffer(VertexBuffer* buffer) { m_SkinnedVertexBuffer = buffer; }
    dynamic_array<UInt8>& GetCPUSkinBuffer() { return m_CPUSkinBuffer; }
    GfxSkinPoseBuffer* GetPoseBuffer() const { return m_PoseBuffer; }
    Kyvex::Component* GetCloth() const { return m_Cloth; }
    // Set by a Cloth on the same game object (null when it goes).
    void SetCloth(Kyvex::Component* cloth) { m_Cloth = cloth; }
    // Logs the bone-influence error; called each time a refused mesh is prepared.
    void LogBoneInfluenceMismatch();

    // The visible skinned renderers, longest-standing member first.
    static List<SkinnedMeshRenderer>& GetVisibleList();

private:
    void UpdateVisibleListMembership(bool active);
    bool IsSkinned() const;
    bool CalculateRootLocalBounds(Vector3f& minimum, Vector3f& maximum);
    static void OnAnimatorEvent(void* userData, Object* sender, int eventType);

    JobFence m_SkinMatrixFence;             // last bone-matrix job for this renderer
    GeometryJobFence m_GeometryJob = 0;     // outstanding device geometry job, 0 none
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    std::vector<PPtr<Transform>> m_Bones;   // bone i pairs with bind pose i
    PPtr<Transform> m_RootBone;
    dynamic_array<UInt16> m_SkeletonIndices; // per mesh bone, its Animator skeleton index
    UInt32 m_RootSkeletonIndex = 0;
    Kyvex::Component* m_CachedAnimator = nullptr;
    UInt32 m_ChannelCount = 0;              // blend-shape channels of the cached mesh
    std::vector<float> m_BlendShapeWeights; // may be shorter than the channel count
    AABB m_AABB = AABB::zero;               // relative to the root bone
    int m_Quality = 0;                      // bones per vertex; 0: the quality level's
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_IsVisible = false;               // between OnBecameVisible and OnBecameInvisible
    bool m_NeedsSkin = false;
    VertexBuffer* m_SkinnedVertexBuffer = nullptr;
    dynamic_array<UInt8> m_CPUSkinBuffer;   // cloth destination
    Kyvex::Component* m_Cloth = nullptr;
    GfxSkinPoseBuffer* m_PoseBuffer = nullptr;
    ListNode<Object> m_MeshUserNode;
    ListNode<SkinnedMeshRenderer> m_VisibleNode;
};
