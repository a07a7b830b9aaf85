#include "Runtime/Animation/Animator/AnimatorEvaluationWorkspace.h"

#include "Runtime/Animation/Runtime/Allocators.h"

using namespace torvane;

bool LayerMaskTakesRootMotion(const SkeletonMask* mask, const AvatarConstant& avatar)
{
    if (mask == nullptr || mask->m_Data.size() == 0)
        return true;
    const SInt32 bone = avatar.m_RootMotionBoneIndex;
    if (bone < 0 || avatar.m_AvatarSkeleton.IsNull() || UInt32(bone) >= avatar.m_AvatarSkeleton->m_ID.size())
        return false;
    const UInt32 boneID = avatar.m_AvatarSkeleton->m_ID[bone];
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
    const UInt32 kept = all - set.transformBindingCount + keptTransformCount;
    workspace->values = CloneValueArrayConstant(*set.clipSet->values, kept, allocator);
    workspace->defaultValues = workspace->values ? CreateValueArray(*workspace->values, allocator) : nullptr;
    bool built = workspace->defaultValues != nullptr;
    if (built && controller != nullptr && controller->m_LayerArray.size() > 0)
    {
        workspace->layerCount = UInt32(controller->m_LayerArray.size());
        workspace->layerTakesRootMotion = memory::NewFilledArray<bool>(workspace->layerCount, false, allocator);
        built = workspace->layerTakesRootMotion != nullptr;
        for (UInt32 layer = 0; built && layer < workspace->layerCount; ++layer)
        {
            const LayerConstant& constant = *controller->m_LayerArray[layer];
            const SkeletonMask* mask = constant.m_SkeletonMask.IsNull() ? nullptr : constant.m_SkeletonMask.Get();
            workspace->layerTakesRootMotion[layer] = LayerMaskTakesRootMotion(mask, avatar);
        }
    }
    if (!built)
    {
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
    allocator.Deallocate(workspace);
}
