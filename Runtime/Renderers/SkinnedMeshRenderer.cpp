/*
 * Keeps the state that skinning needs and turns bones into matrices, bounds and draw calls.
 * Loading or a mesh change refreshes the cached mesh, and visibility messages move the renderer in
 * and out of the shared list that UpdateAllSkinnedMeshes walks. Bone matrices come from m_Bones
 * or, when that is empty, from an Animator binding that is made on demand and dropped on a mesh
 * change, on deactivation or when the Animator clears its bindings. Two fences guard memory that
 * jobs use: the skin-matrix fence covers m_SkeletonIndices, and the geometry fence covers the
 * skinned vertex buffer.
 */
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Renderers/BoneMatrixJob.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Renderers/BlendshapePropertyBinding.h"
#include "Runtime/Renderers/SkinnedMeshUpdate.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace
{
// Sent by an Animator when it clears its bindings.
constexpr int kAnimatorClearedBindingsEvent = 3;

List<SkinnedMeshRenderer>& VisibleList()
{
    static List<SkinnedMeshRenderer> list;
    return list;
}

// The cast is unchecked; it holds because InitializeClass registers these handlers under kClassID.
SkinnedMeshRenderer& Receiver(Object* receiver) { return *static_cast<SkinnedMeshRenderer*>(receiver); }
void OnBecameVisible(Object* receiver, int, MessageData&) { Receiver(receiver).HandleBecameVisible(); }
void OnBecameInvisible(Object* receiver, int, MessageData&) { Receiver(receiver).HandleBecameInvisible(); }
void OnMeshDeleted(Object* receiver, int, MessageData&) { Receiver(receiver).MeshDeleted(); }
void OnMeshModified(Object*, int, MessageData&) {}

// The Animator's evaluated pose is guarded by its evaluation fence.
void WaitForAnimatorEvaluation(Kyvex::Component& animator)
{
    IAnimation* animation = GetIAnimation();
    if (JobFence* fence = animation != nullptr ? animation->GetEvaluationFence(animator) : nullptr)
        SyncJobFence(*fence);
}
} // namespace

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelIdentifier label, int mode)
    : Renderer(kRendererSkinnedMesh, label, mode), m_MeshUserNode(this), m_VisibleNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // A bone-matrix job may still be reading m_SkeletonIndices, which is destroyed right after
    // this body.
    if (m_SkinMatrixFence.HasGroup())
        SyncJobFence(m_SkinMatrixFence);
}

List<SkinnedMeshRenderer>& SkinnedMeshRenderer::GetVisibleList() { return VisibleList(); }

void SkinnedMeshRenderer::RegisterClass()
{
    RegisterClassAfterBase<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer", false);
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnBecameVisible, OnBecameVisible, 0);
    RegisterMessageCallback(kClassID, kOnBecameInvisible, OnBecameInvisible, 0);
    RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, OnMeshDeleted, Mesh::kClassID);
    RegisterMessageCallback(kClassID, kOnDidModifyMesh, OnMeshModified, 0);
    RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    RegisterBlendshapePropertyBinding();
}

void SkinnedMeshRenderer::CleanupClass() { CleanupBlendshapePropertyBinding(); }

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // Base fields go first, then these in stored order, so moving a call changes the layout of the
    // data. The cached mesh and channel count are not stored; AwakeAfterLoad derives them again
    // from m_Mesh.
    Renderer::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", 2048);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 2048);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    StoredBounds bounds{&m_AABB};
    transfer.Transfer(bounds, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}

KYVEX_IMPLEMENT_OBJECT_TRANSFERS(SkinnedMeshRenderer)

// --- Lifecycle ---------------------------------------------------------------

void SkinnedMeshRenderer::CleanupBeforeDestroy()
{
    // The device job is finished first, then the renderer leaves both lists so that neither the
    // mesh nor the per-frame walk can reach it, and its buffers go before the base class cleans
    // up.
    WaitForGeometryJob();
    m_MeshUserNode.RemoveFromList();
    m_VisibleNode.RemoveFromList();
    ClearCachedAnimatorBinding();
    ReleaseDeviceResources();
    Renderer::CleanupBeforeDestroy();
}

void SkinnedMeshRenderer::ReleaseDeviceResources()
{
    WaitForGeometryJob();
    if (m_PoseBuffer == nullptr && m_SkinnedVertexBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_PoseBuffer != nullptr)
        device.DeleteGPUSkinPoseBuffer(m_PoseBuffer);
    if (m_SkinnedVertexBuffer != nullptr)
        device.DeleteVertexBuffer(m_SkinnedVertexBuffer);
    // Cleared so that a second call does nothing and SetUpVertexBuffer knows that it has to create
    // a buffer.
    m_PoseBuffer = nullptr;
    m_SkinnedVertexBuffer = nullptr;
}

void SkinnedMeshRenderer::AwakeAfterLoad(int mode)
{
    if (m_PoseBuffer == nullptr && IsGfxDevice())
        m_PoseBuffer = GetGfxDevice().CreateGPUSkinPoseBuffer();
    Renderer::AwakeAfterLoad(mode);
    UpdateCachedMesh();
    UpdateVisibleListMembership(GetGameObject() != nullptr && GetGameObject()->IsActive());
    TransformChanged();
}

void SkinnedMeshRenderer::ResetToDefaults()
{
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

void SkinnedMeshRenderer::Deactivate(int mode)
{
    Renderer::Deactivate(mode);
    // m_IsVisible stays as it is, so UpdateRenderer can put the renderer back in the list once it
    // is active again, without a new visibility message.
    m_VisibleNode.RemoveFromList();
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::WaitForGeometryJob()
{
    // Resetting the fence after the wait makes repeated calls return here without touching the
    // device.
    if (m_GeometryJob == 0)
        return;
    GetGfxDevice().WaitForGeometryJob(m_GeometryJob);
    m_GeometryJob = 0;
}

// --- Visibility ------------------------------------------------------------------

void SkinnedMeshRenderer::UpdateVisibleListMembership(bool active)
{
    // Membership needs all three conditions. When the list already agrees nothing happens, so a
    // member keeps its place instead of moving to the back.
    const bool wanted = m_IsVisible && m_Enabled && active;
    if (wanted == m_VisibleNode.IsInList())
        return;
    if (wanted)
        VisibleList().push_back(m_VisibleNode);
    else
        m_VisibleNode.RemoveFromList();
}

void SkinnedMeshRenderer::HandleBecameVisible()
{
    m_IsVisible = true;
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        m_TransformDirty = true;
    UpdateVisibleListMembership(GetGameObject() != nullptr && GetGameObject()->IsActive());
    // Makes Render skin at once if the per-frame pass has not reached this renderer first;
    // PrepareSkin clears the flag, so the work is not done twice.
    m_NeedsSkin = true;
}

void SkinnedMeshRenderer::HandleBecameInvisible()
{
    m_IsVisible = false;
    UpdateVisibleListMembership(false);
}

void SkinnedMeshRenderer::UpdateRenderer()
{
    const bool active = GetGameObject() != nullptr && GetGameObject()->IsActive();
    if (m_Enabled && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        SetQueuedForUpdate(true);
        TransformChanged();
    }
    UpdateVisibleListMembership(active);
    Renderer::UpdateRenderer();
}

// --- Mesh --------------------------------------------------------------------------

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Resolve();
    // Setting the same mesh again skips the user list and the cloth, but the channel count and the
    // Animator binding below are still renewed.
    if (mesh != m_CachedMesh)
    {
        m_CachedMesh = mesh;
        TransformChanged();
        m_MeshUserNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshUserNode);
        if (m_Cloth != nullptr)
            SkinForCloth(GetGfxDevice(), *this);
    }
    m_ChannelCount = mesh != nullptr ? UInt32(mesh->GetBlendShapeData().channels.size()) : 0;
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::MeshDeleted()
{
    // The raw pointer is dropped at once. With a channel count of 0, weights read as 0 and setting
    // one is refused, while the stored weights stay.
    m_CachedMesh = nullptr;
    m_ChannelCount = 0;
}

// --- Blend-shape weights --------------------------------------------------------

float SkinnedMeshRenderer::GetBlendShapeWeight(UInt32 index) const
{
    // Both limits matter: the array may be shorter than the channel count, or longer after a
    // change to a mesh with fewer channels.
    return index < m_BlendShapeWeights.size() && index < m_ChannelCount ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(UInt32 index, float weight)
{
    if (index >= m_ChannelCount)
    {
        ErrorStringObject(FormatString("Array index (%d) is out of bounds (size=%d)", int(index),
                                       int(m_BlendShapeWeights.size())),
                          GetInstanceID());
        return;
    }
    // Grows to the full channel count in one step. With 5 channels and 2 stored weights, setting
    // index 3 makes the array 5 long and leaves indices 2 and 4 at 0; index 5 was refused above.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(m_ChannelCount, 0.0f);
    m_BlendShapeWeights[index] = weight;
}

// --- Bones -------------------------------------------------------------------------

void SkinnedMeshRenderer::SetRootBone(Transform* root) { m_RootBone = root; }

Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    if (Transform* root = dynamic_cast<Transform*>(FindLoadedObject(m_RootBone.GetInstanceID())))
        return root;
    return GetTransformForRendering();
}

int SkinnedMeshRenderer::GetEffectiveBonesPerVertex() const
{
    // A setting of 0 defers to the current quality level, and 4 is the answer without quality
    // settings. With m_Quality 2 and a level of 4, the result is 2.
    if (m_Quality != 0)
        return m_Quality;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().blendWeights : 4;
}

bool SkinnedMeshRenderer::CalculateBoneWorldMatrices(Matrix4x4f* out, int count)
{
    if (m_Bones.empty() && m_CachedMesh != nullptr && !m_CachedMesh->GetBindPoses().empty())
    {
        // Passes false because callers want plain world matrices here; CalculateSkinMatrices
        // multiplies in the bind poses itself. The job function is then called directly on this
        // thread instead of being scheduled, after the wait for the Animator.
        BoneMatrixJobData* data = CreateBoneMatrixJobData(out, count, false);
        if (data == nullptr)
            return false;
        // The pose is the Animator's; its evaluation may still be running.
        WaitForAnimatorEvaluation(*m_CachedAnimator);
        GetBoneMatrixCallback()(data);
        return true;
    }
    // More bind poses than bones, such as 30 against 28, fail here before anything is written to
    // out.
    if (count <= 0 || size_t(count) > m_Bones.size())
        return false;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = m_Bones[size_t(i)].Resolve();
        if (bone != nullptr)
            out[i] = bone->GetLocalToWorldMatrix();
        else
            out[i].SetIdentity();
        // A missing bone gets the identity and does not fail the call; the result is false only
        // when no bone at all resolves.
        any = any || bone != nullptr;
    }
    return any;
}

bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& rootMatrix, Matrix4x4f* out, int count)
{
    if (m_CachedMesh == nullptr || !CalculateBoneWorldMatrices(out, count))
        return false;
    const std::vector<Matrix4x4f>& bindPoses = m_CachedMesh->GetBindPoses();
    // Read from right to left: the bind pose takes a vertex from mesh space to bone space, the
    // bone's matrix takes it to the world, and rootMatrix takes it to the root's space.
    for (int i = 0; i < count && size_t(i) < bindPoses.size(); ++i)
        out[i] = rootMatrix * out[i] * bindPoses[size_t(i)];
    return true;
}

bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* matrices, int count, Vector3f& minimum,
                                                   Vector3f& maximum)
{
    if (m_CachedMesh == nullptr || !m_CachedMesh->VerifyBoneIndices(count))
        return false;
    const std::vector<MinMaxAABB>& boxes = m_CachedMesh->GetCachedBonesBounds();
    if (boxes.size() < size_t(count))
        return false;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    minimum = Vector3f(kInf, kInf, kInf);
    maximum = Vector3f(-kInf, -kInf, -kInf);
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[size_t(i)];
        // An inverted infinite box marks a bone with nothing to add. Its centre would be infinity
        // minus infinity, which is not a number and would spoil the result.
        if (box.m_Min == Vector3f(kInf, kInf, kInf) || box.m_Max == Vector3f(-kInf, -kInf, -kInf))
            continue;
        // Centre and half size: a box from 1 to 3 on one axis becomes centre 2 and extent 1. The
        // result lies in the space the matrices lead to, the world for UpdateTransformInfo and the
        // root for CalculateRootLocalBounds.
        AABB bone((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f), world;
        TransformAABBByMatrix(bone, matrices[i], world);
        minimum = Min(minimum, world.GetMin());
        maximum = Max(maximum, world.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalBounds(Vector3f& minimum, Vector3f& maximum)
{
    if (m_CachedMesh == nullptr)
        return false;
    const int count = int(m_CachedMesh->GetBindPoses().size());
    std::vector<Matrix4x4f> matrices(size_t(std::max(count, 1)));
    Transform* root = GetActualRootBone();
    if (root == nullptr || !CalculateBoneWorldMatrices(matrices.data(), count))
        return false;
    // m_AABB is kept relative to the root bone, so the bone matrices are moved there before their
    // boxes are joined.
    const Matrix4x4f toRoot = root->GetWorldToLocalMatrix();
    for (Matrix4x4f& m : matrices)
        m = toRoot * m;
    return CalculateBoneBasedBounds(matrices.data(), count, minimum, maximum);
}

bool SkinnedMeshRenderer::IsSkinned() const
{
    // A renderer without a mesh counts as skinned. UpdateTransformInfo relies on this: its
    // unskinned branch reads the bounds through m_CachedMesh, which then has to exist.
    return m_CachedMesh == nullptr || !m_CachedMesh->GetSkin().empty();
}

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetActualRootBone();
    if (root == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    const int rootType = root->GetPositionAndRotationWithTransformType(position, rotation);
    const bool skinned = IsSkinned();
    Matrix4x4f rotationTranslation;
    rotationTranslation.SetTRS(position, rotation, Vector3f(1.0f, 1.0f, 1.0f));
    int type;
    if (skinned || rootType == 0 || m_Cloth != nullptr)
    {
        // Skinned vertices already carry the bones' scale, since PrepareSkin uses the root's
        // inverse without scale. A scale in this matrix would count twice.
        m_TransformInfo.worldMatrix = rotationTranslation;
        type = rootType & kTransformTypeOddNegativeScale;
    }
    else
    {
        root->GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
        type = ComputeTransformScaleType(m_TransformInfo.worldMatrix, 1e-5f);
    }
    const int placementType = type; // what the bounds below are placed with
    // Blended bones scale unevenly: the non-uniform bit replaces the uniform one.
    if (GetEffectiveBonesPerVertex() != 1)
        type = (type & ~kTransformTypeUniformScale) | kTransformTypeNonUniformScale;
    m_TransformInfo.transformType = type;

    // Takes the box from the bones as they stand now. The matrices are world matrices, so the
    // world box comes first and the local one is derived from it. m_AABB is left alone, and a
    // failure falls through to it.
    if (m_UpdateWhenOffscreen && skinned && m_CachedMesh != nullptr)
    {
        const int count = int(m_CachedMesh->GetBindPoses().size());
        std::vector<Matrix4x4f> matrices(size_t(std::max(count, 1)));
        Vector3f minimum, maximum;
        if (CalculateBoneWorldMatrices(matrices.data(), count) &&
            CalculateBoneBasedBounds(matrices.data(), count, minimum, maximum))
        {
            m_TransformInfo.worldAABB = MinMaxAABB(minimum, maximum).ToAABB();
            InverseTransformAABB(m_TransformInfo.worldAABB, position, rotation, m_TransformInfo.localAABB);
            return;
        }
    }
    // A dirty box is computed once and then kept. When the bones give no answer, the zero box is
    // used but the flag stays set, so the next call tries again.
    if (m_DirtyAABB)
    {
        Vector3f minimum, maximum;
        if (!skinned)
        {
            m_AABB = m_CachedMesh->GetBounds();
            m_DirtyAABB = false;
        }
        else if (CalculateRootLocalBounds(minimum, maximum))
        {
            m_AABB = MinMaxAABB(minimum, maximum).ToAABB();
            m_DirtyAABB = false;
        }
        else
            m_AABB = AABB::zero;
    }
    if (placementType != 0)
    {
        const Matrix4x4f full = root->GetLocalToWorldMatrix();
        TransformAABBByMatrix(m_AABB, full, m_TransformInfo.worldAABB);
        Matrix4x4f inverse;
        Matrix4x4f::InvertFull(rotationTranslation, inverse);
        TransformAABBByMatrix(m_AABB, inverse * full, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = m_AABB;
        TransformAABB(m_AABB, position, rotation, m_TransformInfo.worldAABB);
    }
}

// --- Animator binding -----------------------------------------------------------

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int eventType)
{
    if (eventType == kAnimatorClearedBindingsEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::ClearCachedAnimatorBinding()
{
    if (m_CachedAnimator == nullptr)
        return;
    // The order matters: events stop, then the running job is finished, and only then is the index
    // array cleared that the job reads through a raw pointer.
    m_CachedAnimator->RemoveEvent(OnAnimatorEvent, this);
    if (m_SkinMatrixFence.HasGroup())
        SyncJobFence(m_SkinMatrixFence);
    m_SkeletonIndices.clear();
    m_CachedAnimator = nullptr;
}

void SkinnedMeshRenderer::BindToAnimator()
{
    // Starting unbound means that each early return below leaves the index array empty, which
    // CreateBoneMatrixJobData takes as not bound and tries again on the next request.
    ClearCachedAnimatorBinding();
    if (m_CachedMesh == nullptr)
        return;
    std::vector<UInt32>& hashes = m_CachedMesh->GetBoneNameHashes();
    if (hashes.size() != m_CachedMesh->GetBindPoses().size())
    {
        ErrorStringObject("Bones do not match bindpose.", m_CachedMesh->GetInstanceID());
        return;
    }
    Kyvex::GameObject* gameObject = GetGameObject();
    Kyvex::Component* animator = gameObject != nullptr ? FindComponentInParents(*gameObject, kAnimatorClassID) : nullptr;
    IAnimation* animation = GetIAnimation();
    if (animator == nullptr || animation == nullptr)
        return;
    m_CachedAnimator = animator;
    // ClearCachedAnimatorBinding returns early when no Animator was cached, so the fence is
    // checked here too before the index array is resized.
    if (m_SkinMatrixFence.HasGroup())
        SyncJobFence(m_SkinMatrixFence);

    m_RootSkeletonIndex = 0;
    if (animator->GetGameObject() != gameObject)
    {
        UInt32 rootHash = m_CachedMesh->GetRootBoneNameHash();
        // Without a stored root name, the path from the Animator's transform to this one is hashed
        // instead. A hash of 0 means that no root could be named, and binding stops.
        if (rootHash == 0)
        {
            auto* own = static_cast<Transform*>(gameObject->QueryTransform());
            auto* top = static_cast<Transform*>(animator->GetGameObject()->QueryTransform());
            rootHash = own != nullptr && top != nullptr ? CRC32OfText(own->CalculateTransformPath(top).c_str()) : 0;
        }
        uint16_t rootIndex = 0;
        if (rootHash == 0 || !animation->BindBonesToSkeleton(*animator, &rootHash, 1, &rootIndex))
            return;
        m_RootSkeletonIndex = rootIndex;
    }
    m_SkeletonIndices.resize_uninitialized(hashes.size());
    // The array was sized without being filled, so after a failed lookup it is emptied rather than
    // left with undefined values.
    if (!animation->BindBonesToSkeleton(*animator, hashes.data(), hashes.size(), m_SkeletonIndices.data()))
        m_SkeletonIndices.clear();
    animator->AddEvent(OnAnimatorEvent, this);
}

BoneMatrixJobData* SkinnedMeshRenderer::CreateBoneMatrixJobData(Matrix4x4f* out, int count, bool withBindPoses)
{
    if (m_SkeletonIndices.empty())
        BindToAnimator();
    if (m_SkeletonIndices.empty() || GetBoneMatrixCallback() == nullptr || m_CachedAnimator == nullptr)
        return nullptr;
    auto* data = KYVEX_NEW(BoneMatrixJobData, kMemSkinning)();
    data->animator = m_CachedAnimator;
    // The job gets a pointer into m_SkeletonIndices, not a copy, so the array must not change
    // until the job is done.
    data->skeletonIndices = m_SkeletonIndices.data();
    data->rootIndex = m_RootSkeletonIndex;
    // The smaller number keeps the job inside both the output and the index array: 60 requested
    // with 50 indices gives 50.
    data->count = std::min(count, int(m_SkeletonIndices.size()));
    data->sharedData = withBindPoses ? m_CachedMesh->AcquireSharedMeshData() : nullptr;
    data->output = out;
    return data;
}

void SkinnedMeshRenderer::LogBoneInfluenceMismatch()
{
    ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
}

// --- Drawing -----------------------------------------------------------------------

void SkinnedMeshRenderer::Render(GfxDevice& device, int subMesh, const VertexChannelBindings& channels)
{
    if (m_CachedMesh == nullptr)
        return;
    // Covers a renderer that has just become visible or has no buffer yet. Later submeshes reuse
    // the result, and nothing is drawn when skinning fails.
    if ((m_NeedsSkin || m_SkinnedVertexBuffer == nullptr) && !SkinMeshImmediate(device, *this))
        return;
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertyBlock(*m_CustomProperties);
    // The job fills the vertex buffer bound below, so drawing has to wait for it.
    if (m_GeometryJob != 0)
    {
        device.WaitForGeometryJob(m_GeometryJob);
        m_GeometryJob = 0;
    }
    MeshBuffers buffers;
    if (!m_CachedMesh->GetMeshBuffers(device, buffers, channels.sourceMask) || buffers.streamCount == 0)
        return;
    const int count = int(m_CachedMesh->GetSubMeshCount());
    if (count == 0)
        return;
    // Only stream 0 is deformed; the index buffer and the other streams still come from the mesh.
    buffers.streams[0].buffer = m_SkinnedVertexBuffer;
    // An index outside the mesh falls back to the nearest submesh: with 3 submeshes, 5 draws
    // submesh 2 and -1 draws submesh 0.
    const DrawBuffersRange range = m_CachedMesh->GetSubMeshForDraw(std::clamp(subMesh, 0, count - 1), false);
    device.DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration,
                       channels);
}
