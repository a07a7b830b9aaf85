/*
 * Builds and frees the memory one Animator's graph is evaluated into, and fills its default values
 * from the scene. Create sizes the value slots from the clip binding set, makes the default array
 * from those slots and then settles per layer whether the root-motion bone is let through.
 * ReadDefaultValues is a separate step that walks the bound targets in order and copies what they
 * hold. Destroy has to get the allocator Create was given.
 */
#include "Runtime/Animation/Animator/AnimatorEvaluationWorkspace.h"

#include "Runtime/Animation/Animator/AnimatorPoseValues.h"
#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Player/Transform/Transform.h"

using namespace torvane;

bool LayerMaskTakesRootMotion(const SkeletonMask* mask, const AvatarConstant& avatar)
{
    // Decided before the avatar is looked at, so a layer without mask elements takes root motion
    // even when the avatar names no root-motion bone.
    if (mask == nullptr || mask->m_Data.size() == 0)
        return true;
    const SInt32 bone = avatar.m_RootMotionBoneIndex;
    // The sign is tested before the cast, as -1 would become 4294967295. Under a mask with
    // elements, a bone that cannot be looked up counts as held back.
    if (bone < 0 || avatar.m_AvatarSkeleton.IsNull() || UInt32(bone) >= avatar.m_AvatarSkeleton->m_ID.size())
        return false;
    const UInt32 boneID = avatar.m_AvatarSkeleton->m_ID[bone];
    // A match with weight 0 does not end the search: with elements (bone, 0) and (bone, 0.5) the
    // second still gives true.
    for (const SkeletonMaskElement& element : mask->m_Data)
        if (element.m_PathHash == boneID && element.m_Weight > 0.0f)
            return true;
    return false;
}

AnimatorEvaluationWorkspace* AnimatorEvaluationWorkspace::Create(const ClipBindingSet& set, UInt32 keptTransformCount,
                                                                 const AvatarConstant& avatar,
                                                                 const ControllerConstant* controller,
                                                                 memory::Allocator& allocator)
{
    if (set.clipSet == nullptr || set.clipSet->values == nullptr)
        return nullptr;
    AnimatorEvaluationWorkspace* workspace = memory::NewRecord<AnimatorEvaluationWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    workspace->avatar = &avatar;
    workspace->controller = controller;
    workspace->clipSet = set.clipSet;
    const UInt32 all = UInt32(set.clipSet->values->m_ValueArray.size());
    // Only the transform part shrinks. With 10 slots, 6 of them transforms and 4 of those kept, 10
    // - 6 + 4 leaves 8.
    const UInt32 kept = all - set.transformBindingCount + keptTransformCount;
    workspace->values = CloneValueArrayConstant(*set.clipSet->values, kept, allocator);
    // Laid out from the reduced slots, not the clip set's full list, so that default and slot
    // indices agree.
    workspace->defaultValues = workspace->values ? CreateValueArray(*workspace->values, allocator) : nullptr;
    bool built = workspace->defaultValues != nullptr;
    if (built && controller != nullptr && controller->m_LayerArray.size() > 0)
    {
        workspace->layerCount = UInt32(controller->m_LayerArray.size());
        workspace->layerTakesRootMotion = memory::NewFilledArray<bool>(workspace->layerCount, false, allocator);
        built = workspace->layerTakesRootMotion != nullptr;
        // Testing `built` here keeps the loop from writing through a null array.
        for (UInt32 layer = 0; built && layer < workspace->layerCount; ++layer)
        {
            const LayerConstant& constant = *controller->m_LayerArray[layer];
            const SkeletonMask* mask = constant.m_SkeletonMask.IsNull() ? nullptr : constant.m_SkeletonMask.Get();
            workspace->layerTakesRootMotion[layer] = LayerMaskTakesRootMotion(mask, avatar);
        }
    }
    if (!built)
    {
        // What was made before the failing step is given back together with the record.
        Destroy(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void AnimatorEvaluationWorkspace::Destroy(AnimatorEvaluationWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroyValueArray(workspace->defaultValues, allocator);
    DestroyValueArrayConstant(workspace->values, allocator);
    allocator.Deallocate(workspace->layerTakesRootMotion);
    // The record goes last, since the array pointers are read from it.
    allocator.Deallocate(workspace);
}

namespace animatorworkspace
{
void ReadTransformDefault(const Transform& transform, UInt32 attribute, UInt32 index, ValueArray& defaults)
{
    if (attribute == kTransformAttributePosition && index < defaults.m_PositionValues.size())
        defaults.m_PositionValues[index] = PoseFloat4(transform.GetLocalPosition(), 0.0f);
    else if (attribute == kTransformAttributeRotation && index < defaults.m_QuaternionValues.size())
        defaults.m_QuaternionValues[index] = PoseFloat4(transform.GetLocalRotation());
    else if (attribute == kTransformAttributeScale && index < defaults.m_ScaleValues.size())
        defaults.m_ScaleValues[index] = PoseFloat4(transform.GetLocalScale(), 1.0f);
}
} // namespace animatorworkspace

void ReadDefaultValues(const AnimatorBindingConstant& constant, ValueArray& defaults)
{
    UInt32 running[3] = {0, 0, 0};
    for (const GenericCurveTarget& target : constant.GetTransformTargets())
    {
        const UInt32 attribute = UInt32(target.kind);
        if (attribute < kTransformAttributePosition || attribute > kTransformAttributeScale)
            continue;
        // The index advances even for a target without an object, or later targets would slide
        // into its slot. For position (no object), rotation, position, the last goes to position 1
        // and the rotation to rotation 0.
        const UInt32 index = running[attribute - 1]++;
        if (target.targetObject != nullptr)
            animatorworkspace::ReadTransformDefault(*static_cast<const Transform*>(target.targetObject), attribute, index, defaults);
    }
    const std::vector<GenericCurveTarget>& floats = constant.GetFloatTargets();
    // Here the list position is the slot itself, so unbound entries are skipped without shifting
    // the others; the loop stops at the shorter of the two arrays.
    for (size_t i = 0; i < floats.size() && i < defaults.m_FloatValues.size(); ++i)
        if (floats[i].kind != kTargetUnbound)
            defaults.m_FloatValues[i] = floats[i].ReadFloat();
    const std::vector<GenericCurveTarget>& references = constant.GetObjectReferenceTargets();
    for (size_t i = 0; i < references.size() && i < defaults.m_IntValues.size(); ++i)
        if (references[i].kind != kTargetUnbound)
            defaults.m_IntValues[i] = references[i].ReadObjectReference();
}
