#include "Runtime/Animation/Animator/TorvaneAnimation.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/PropertyBindingCache.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BoneMatrixJob.h"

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

void ComputeSkinMatricesFromPose(void* record)
{
    auto* data = static_cast<BoneMatrixJobData*>(record);
    // The evaluated pose of an Animator comes with its evaluation; until an
    // Animator has evaluated there is none to read.
    ErrorString("no animated pose. thread failure.");
    for (int i = 0; i < data->count; ++i)
        data->output[i].SetIdentity();
    if (data->sharedData != nullptr)
        data->sharedData->Release();
    KYVEX_DELETE(data, kMemSkinning);
}
