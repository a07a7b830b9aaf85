/*
 * Connects skinned meshes and custom property bindings with the Animator. BindBonesToSkeleton
 * turns bone hashes into skeleton node indices; the skin-matrix job later uses such indices to
 * pick nodes out of the Animator's global pose. ComputeSkinMatricesFromPose is the job's entry: it
 * fetches the pose, lets ComputeSkinMatrices fill the output and then gives up what the record
 * holds. The binding methods only forward to the property binding cache and cope with its absence.
 */
#include "Runtime/Animation/Animator/TorvaneAnimation.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Animator/Avatar.h"
#include "Runtime/Animation/Clips/PropertyBindingCache.h"
#include "Runtime/Animation/Runtime/AvatarConstant.h"
#include "Runtime/Animation/Runtime/Skeleton.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BoneMatrixJob.h"

namespace torvaneanimation
{
Matrix4x4f MatrixOf(const torvane::math::xform& x, bool withScale)
{
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w),
                  withScale ? Vector3f(x.s.x, x.s.y, x.s.z) : Vector3f(1.0f, 1.0f, 1.0f));
    return matrix;
}

void LogBoneMismatch(Animator& animator)
{
    const Avatar* avatar = animator.GetAvatar();
    ErrorStringObject(FormatString("The input bones do not match the skeleton of the Avatar(%s).\n"
                                   "Please check if the Avatar is generated in optimized mode, or if the Avatar is "
                                   "valid for the attached SkinnedMeshRenderer.",
                                   avatar != nullptr ? avatar->GetName() : "NULL"),
                      avatar != nullptr ? avatar->GetInstanceID() : 0);
}
} // namespace torvaneanimation

bool TorvaneAnimation::BindBonesToSkeleton(Kyvex::Component& component, const uint32_t* hashes, size_t count,
                                           uint16_t* indices)
{
    if (!component.IsDerivedFromClassID(Animator::kClassID))
        return false;
    auto& animator = static_cast<Animator&>(component);
    // An Animator that has its transform hierarchy is refused without a log, as is one without an
    // avatar constant; the mismatch error is kept for a null skeleton or an unknown bone.
    if (animator.HasTransformHierarchy())
        return false;
    const torvane::AvatarConstant* constant = animator.GetAvatarConstant();
    if (constant == nullptr)
        return false;
    if (!constant->m_AvatarSkeleton.IsNull())
    {
        // No bones match any skeleton, so this succeeds without touching `indices`.
        if (count == 0)
            return true;
        const torvane::Skeleton& skeleton = *constant->m_AvatarSkeleton;
        size_t i = 0;
        for (; i < count; ++i)
        {
            const SInt32 node = torvane::FindSkeletonNode(skeleton, hashes[i]);
            // Written before the test, so on failure the unknown bone's entry holds 65535 (-1 as
            // 16 bits) and the later entries are untouched. Callers can use `indices` only when
            // the result is true.
            indices[i] = uint16_t(node);
            if (node == -1)
                break;
        }
        if (i == count)
            return true;
    }
    torvaneanimation::LogBoneMismatch(animator);
    return false;
}

void TorvaneAnimation::RegisterAnimationBinding(int classID, int bindingType, IAnimationBinding* binding)
{
    if (PropertyBindingCache* cache = GetPropertyBindingCache())
        cache->RegisterCustomBinding(classID, bindingType, binding);
}

IAnimationBinding* TorvaneAnimation::GetCustomBinding(int bindingType) const
{
    const PropertyBindingCache* cache = GetPropertyBindingCache();
    return cache ? cache->GetCustomBinding(bindingType) : nullptr;
}

int TorvaneAnimation::GetCustomBindingClassID(int bindingType) const
{
    const PropertyBindingCache* cache = GetPropertyBindingCache();
    return cache ? cache->GetCustomBindingClassID(bindingType) : 0;
}

JobFence* TorvaneAnimation::GetEvaluationFence(Kyvex::Component& animator)
{
    if (!animator.IsDerivedFromClassID(Animator::kClassID))
        return nullptr;
    return &static_cast<Animator&>(animator).GetEvaluationFence();
}

void ComputeSkinMatrices(const torvane::SkeletonPose* pose, const BoneMatrixJobData& record)
{
    // A null pose and an empty one both lead to identities below, but only the null one is
    // reported.
    const size_t nodes = pose != nullptr ? pose->m_X.size() : 0;
    if (pose == nullptr)
        ErrorString("no animated pose. thread failure.");
    if (nodes == 0)
    {
        for (int i = 0; i < record.count; ++i)
            record.output[i].SetIdentity();
        return;
    }
    // The root's scale is left out before inverting, so it stays in the bone matrices. A root
    // index past the pose gives an identity root, which leaves the bones in the pose's own space.
    Matrix4x4f root;
    if (record.rootIndex < nodes)
        Matrix4x4f::InvertFull(torvaneanimation::MatrixOf(pose->m_X[record.rootIndex], false), root);
    else
        root.SetIdentity();
    const std::vector<Matrix4x4f>* bindPoses = record.sharedData != nullptr ? &record.sharedData->m_BindPose : nullptr;
    for (int i = 0; i < record.count; ++i)
    {
        const uint16_t node = record.skeletonIndices[i];
        if (node >= nodes)
        {
            record.output[i].SetIdentity();
            continue;
        }
        // The product applies the bone's node first and the root's inverse last; the bind pose is
        // multiplied on the right below, so it acts on a vertex before both.
        record.output[i] = root * torvaneanimation::MatrixOf(pose->m_X[node], true);
        // Bones beyond the mesh's bind poses keep the product without one: with 3 bind poses and 5
        // bones, bones 3 and 4 do.
        if (bindPoses != nullptr && size_t(i) < bindPoses->size())
            record.output[i] = record.output[i] * (*bindPoses)[size_t(i)];
    }
}

void ComputeSkinMatricesFromPose(void* record)
{
    auto* data = static_cast<BoneMatrixJobData*>(record);
    Animator* animator = data->animator != nullptr && data->animator->IsDerivedFromClassID(Animator::kClassID)
                             ? static_cast<Animator*>(data->animator)
                             : nullptr;
    // Stays null unless ComputeGlobalSkeletonPose sets it. `pose` may depend on it, so it is
    // released only after the matrices are computed.
    torvane::SkeletonPose* temporary = nullptr;
    const torvane::SkeletonPose* pose = animator != nullptr ? animator->ComputeGlobalSkeletonPose(temporary) : nullptr;
    ComputeSkinMatrices(pose, *data);
    Animator::ReleaseGlobalSkeletonPose(temporary);
    // The bind poses were read from this data, so its reference is dropped after the computation,
    // and the record that points to it is deleted last.
    if (data->sharedData != nullptr)
        data->sharedData->Release();
    KYVEX_DELETE(data, kMemSkinning);
}
