/*
 * Links the nodes of an avatar skeleton to scene transforms and writes evaluated poses to them.
 * BindHierarchy fills one slot per node and seeds a pose from the transforms, for
 * WriteSkeletonPose; BindExposedTransforms lists direct children of the root, for
 * WriteExposedTransforms. Both end in Watch, which registers for the destruction of each bound
 * transform so that its slot is nulled before a write could reach it. Destroy undoes the
 * registrations and must be given the allocator the binding was made with.
 */
#include "Runtime/Animation/Animator/AvatarTransformBinding.h"

#include <algorithm>

#include "Runtime/Animation/Animator/AnimatorPoseValues.h"
#include "Runtime/Animation/Animator/AnimatorTransformPaths.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/Transform/Transform.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace avatarbinding
{
// The nodes a humanoid's pose drives: the ancestors of the first human
// node (itself included) and every human node.
std::vector<bool> NodesToBind(const torvane::AvatarConstant& avatar, UInt32 nodeCount)
{
    std::vector<bool> marked(nodeCount, false);
    const auto& human = avatar.m_HumanSkeletonIndexArray;
    if (human.size() == 0 || avatar.m_AvatarSkeleton.IsNull())
        return marked;
    // Climbs by parent index until it goes negative. With parents {-1, 0, 1, 2, 0} and human nodes
    // {2, -1, 3}, this marks 2, 1 and 0, the loop below adds 3, and node 4 stays unbound.
    for (SInt32 node = human[0]; node >= 0 && UInt32(node) < nodeCount; node = avatar.m_AvatarSkeleton->m_Node[node].m_ParentId)
        marked[node] = true;
    // A human bone may have no skeleton node, in which case its entry is negative and is skipped.
    for (UInt32 i = 0; i < human.size(); ++i)
        if (human[i] >= 0 && UInt32(human[i]) < nodeCount)
            marked[human[i]] = true;
    return marked;
}

// The skeleton node of the root bone of a skinned mesh on the transform's
// game object, -1 when none.
SInt32 RootBoneNode(const Transform& transform, const torvane::AvatarConstant& avatar)
{
    Kyvex::GameObject* gameObject = transform.GetGameObject();
    auto* skin = gameObject ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
    Mesh* mesh = skin ? skin->GetSharedMesh() : nullptr;
    // A root bone hash of 0 counts as no root bone and is not looked up.
    if (mesh == nullptr || mesh->GetRootBoneNameHash() == 0 || avatar.m_AvatarSkeleton.IsNull())
        return -1;
    return torvane::FindSkeletonNode(*avatar.m_AvatarSkeleton, mesh->GetRootBoneNameHash());
}

AvatarTransformBinding* NewBinding(torvane::memory::Allocator& allocator)
{
    return torvane::memory::NewRecord<AvatarTransformBinding>(allocator);
}
} // namespace avatarbinding

AvatarTransformBinding* AvatarTransformBinding::BindHierarchy(Transform& root, const torvane::AvatarConstant& avatar,
                                                              torvane::memory::Allocator& allocator)
{
    AvatarTransformBinding* binding = avatarbinding::NewBinding(allocator);
    std::vector<TransformPathEntry> walk;
    CollectTransformPaths(root, avatar, true, walk);
    const UInt32 nodeCount = avatar.GetAvatarNodeCount();
    // Sized by node count, so slots share their index with the skeleton and the pose; nodes left
    // unbound stay null.
    binding->m_NodeTransforms.assign(nodeCount, nullptr);
    binding->m_RootInstanceID = root.GetGameObject() ? root.GetGameObject()->GetInstanceID() : 0;
    if (nodeCount > 0)
        binding->m_Pose = torvane::CreateSkeletonPose(*avatar.m_AvatarSkeleton, allocator);
    const std::vector<bool> marked = avatarbinding::NodesToBind(avatar, nodeCount);
    // The first transform met for a node keeps the slot; a later one with the same node is
    // ignored.
    for (const TransformPathEntry& entry : walk)
        if (entry.nodeIndex >= 0 && marked[entry.nodeIndex] && binding->m_NodeTransforms[entry.nodeIndex] == nullptr)
        {
            binding->m_NodeTransforms[entry.nodeIndex] = entry.transform;
            binding->m_BoundMask = 3;
        }
    // Seeds the pose with the current local position and rotation. Scale, and nodes without a
    // transform, stay as CreateSkeletonPose left them.
    for (UInt32 node = 0; node < nodeCount; ++node)
        if (Transform* transform = binding->m_NodeTransforms[node])
        {
            torvane::math::xform& x = binding->m_Pose->m_X[node];
            const Vector3f& t = transform->GetLocalPosition();
            const Quaternionf& q = transform->GetLocalRotation();
            x.t = {t.x, t.y, t.z, 0.0f};
            x.q = {q.x, q.y, q.z, q.w};
        }
    binding->Watch();
    return binding;
}

AvatarTransformBinding* AvatarTransformBinding::BindExposedTransforms(Transform& root, const torvane::AvatarConstant& avatar,
                                                                      torvane::memory::Allocator& allocator)
{
    AvatarTransformBinding* binding = avatarbinding::NewBinding(allocator);
    std::vector<TransformPathEntry> walk;
    CollectTransformPaths(root, avatar, false, walk);
    for (const TransformPathEntry& entry : walk)
    {
        // Deeper descendants are left out, as only direct children of the root count as exposed.
        if (entry.transform->GetParent() != &root)
            continue;
        const SInt32 rootBone = avatarbinding::RootBoneNode(*entry.transform, avatar);
        // The mesh's root bone wins over the node of the transform's own path: 7 and 3 give 7,
        // while -1 and 3 give 3. A transform with no path node is still bound if its mesh names a
        // root bone.
        const SInt32 node = rootBone >= 0 ? rootBone : entry.nodeIndex;
        if (node >= 0 && UInt32(node) < avatar.GetAvatarNodeCount())
            binding->m_Exposed.push_back({entry.transform, entry.nodeIndex, node});
    }
    binding->Watch();
    return binding;
}

void AvatarTransformBinding::Destroy(AvatarTransformBinding* binding, torvane::memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    // Unregistering comes first, since a transform destroyed later would otherwise call back with
    // a pointer to freed memory.
    for (Transform* transform : binding->m_Watched)
        transform->RemoveEvent(OnTransformDestroyed, binding);
    if (binding->m_Pose != nullptr)
        torvane::DestroySkeletonPose(binding->m_Pose, allocator);
    // The record lives in allocator memory, so its destructor is run by hand before the memory is
    // given back.
    binding->~AvatarTransformBinding();
    allocator.Deallocate(binding);
}

void AvatarTransformBinding::Watch()
{
    // Registers a transform once even if several slots hold it, so the single RemoveEvent in
    // Destroy is enough.
    auto watch = [this](Transform* transform) {
        if (transform != nullptr && std::find(m_Watched.begin(), m_Watched.end(), transform) == m_Watched.end())
        {
            transform->AddEvent(OnTransformDestroyed, this);
            m_Watched.push_back(transform);
        }
    };
    for (Transform* transform : m_NodeTransforms)
        watch(transform);
    for (const ExposedTransform& exposed : m_Exposed)
        watch(exposed.transform);
}

void AvatarTransformBinding::OnTransformDestroyed(void* userData, Object* sender, int event)
{
    if (event != kObjectEventWillDestroy)
        return;
    auto& binding = *static_cast<AvatarTransformBinding*>(userData);
    // Slots are nulled and not erased: position in m_NodeTransforms is the node index, and
    // position in m_Exposed is the index into `scaleAnimated`.
    for (Transform*& transform : binding.m_NodeTransforms)
        if (transform == sender)
            transform = nullptr;
    for (ExposedTransform& exposed : binding.m_Exposed)
        if (exposed.transform == sender)
            exposed.transform = nullptr;
    // Forgets the dying transform, so that Destroy does not call RemoveEvent on it afterwards.
    binding.m_Watched.erase(std::remove(binding.m_Watched.begin(), binding.m_Watched.end(), sender), binding.m_Watched.end());
}

// Writes position and rotation only, from `firstNode` on, so a caller can leave the leading nodes
// alone. `localPose` needs an entry for every bound node.
void AvatarTransformBinding::WriteSkeletonPose(const torvane::SkeletonPose& localPose, UInt32 firstNode) const
{
    for (UInt32 node = firstNode; node < m_NodeTransforms.size(); ++node)
        if (Transform* transform = m_NodeTransforms[node])
        {
            const torvane::math::xform& x = localPose.m_X[node];
            transform->SetLocalPositionPending(PoseVector(x.t));
            transform->SetLocalRotationPending(PoseRotation(x.q));
        }
}

void AvatarTransformBinding::WriteExposedTransforms(const torvane::SkeletonPose& globalPose, const std::vector<bool>& scaleAnimated) const
{
    for (size_t i = 0; i < m_Exposed.size(); ++i)
    {
        const ExposedTransform& exposed = m_Exposed[i];
        if (exposed.transform == nullptr)
            continue;
        const torvane::math::xform& x = globalPose.m_X[exposed.nodeIndex];
        exposed.transform->SetPositionAndRotation(PoseVector(x.t), PoseRotation(x.q));
        // `scaleAnimated` runs parallel to m_Exposed; an entry past its end counts as not
        // animated, and that transform keeps its scale.
        if (i >= scaleAnimated.size() || !scaleAnimated[i])
            continue;
        // A zero parent component has no scale that reproduces the pose:
        // the transform keeps its own component instead of inf or NaN.
        const Transform* parent = exposed.transform->GetParent();
        // Divides the parent's scale out of the pose: a pose scale of 2 under a parent scale of 4
        // gives a local 0.5. Without a parent the pose scale is taken as it is.
        const Vector3f divisor = parent ? parent->GetLocalScale() : Vector3f(1, 1, 1);
        Vector3f scale = exposed.transform->GetLocalScale();
        const float pose[3] = {x.s.x, x.s.y, x.s.z};
        for (int k = 0; k < 3; ++k)
            if (divisor[k] != 0.0f)
                scale[k] = pose[k] / divisor[k];
        exposed.transform->SetLocalScale(scale);
    }
}
