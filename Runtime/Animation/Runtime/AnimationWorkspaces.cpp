#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"

#include <algorithm>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/Allocators.h"

namespace torvane
{
namespace
{
// `count` elements of `value`, or null for none or when the allocator gives nothing.
template<class T>
T* NewArray(UInt32 count, const T& value, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    T* elements = static_cast<T*>(allocator.Allocate(UInt64(count) * sizeof(T), alignof(T)));
    if (elements != nullptr)
        std::uninitialized_fill_n(elements, count, value);
    return elements;
}

void FreeEntryMaps(AnimationClipSetEntry& entry, memory::Allocator& allocator)
{
    for (UInt16* map : {entry.positionCurves, entry.rotationCurves, entry.scaleCurves, entry.floatCurves, entry.intCurves})
        allocator.Deallocate(map);
}
} // namespace

AnimationClipSet* CreateAnimationClipSet(UInt32 clipCount, UInt32 layerCount, UInt32 parameterCount,
                                         memory::Allocator& allocator)
{
    AnimationClipSet* set = memory::NewRecord<AnimationClipSet>(allocator);
    if (set == nullptr)
        return nullptr;
    set->layerCount = layerCount;
    set->clipCount = clipCount;
    set->parameterCount = parameterCount;
    set->entries = NewArray(clipCount, AnimationClipSetEntry{}, allocator);
    set->parameterToFloatBinding = NewArray(parameterCount, SInt32(-1), allocator);
    set->layerMasks = NewArray(layerCount, static_cast<ValueArrayMask*>(nullptr), allocator);
    if ((clipCount && !set->entries) || (parameterCount && !set->parameterToFloatBinding) ||
        (layerCount && !set->layerMasks))
    {
        DestroyAnimationClipSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyAnimationClipSet(AnimationClipSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (UInt32 i = 0; set->layerMasks && i < set->layerCount; ++i)
        DestroyValueArrayMask(set->layerMasks[i], allocator);
    for (UInt32 i = 0; set->entries && i < set->clipCount; ++i)
        FreeEntryMaps(set->entries[i], allocator);
    allocator.Deallocate(set->entries);
    allocator.Deallocate(set->parameterToFloatBinding);
    allocator.Deallocate(set->layerMasks);
    DestroyValueArrayConstant(set->values, allocator);
    allocator.Deallocate(set);
}

AnimationClipSetMemory* CreateAnimationClipSetMemory(const AnimationClipSet& set, bool useStoredSizes,
                                                     memory::Allocator& allocator)
{
    AnimationClipSetMemory* memory = memory::NewRecord<AnimationClipSetMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->clipCount = set.clipCount;
    memory->clipMemories = NewArray(set.clipCount, static_cast<ClipSamplingState*>(nullptr), allocator);
    bool built = set.clipCount == 0 || memory->clipMemories != nullptr;
    UInt32 largest = 0;
    for (UInt32 i = 0; built && i < set.clipCount; ++i)
    {
        const AnimationClipSetEntry& entry = set.entries[i];
        const ClipMuscleConstant* muscle = entry.clip ? entry.clip->GetRuntimeMuscleClip() : nullptr;
        if (muscle == nullptr || muscle->m_Clip.IsNull())
            continue;
        const UInt32 count = useStoredSizes ? entry.curveCount : ClipMuscleConstantCurveCount(*muscle);
        memory->clipMemories[i] = CreateClipSamplingState(*muscle->m_Clip, count, allocator);
        built = memory->clipMemories[i] != nullptr;
        largest = std::max(largest, count);
    }
    if (built)
        memory->outputBuffer = AllocateClipSampleBuffer(largest, allocator);
    if (!built || memory->outputBuffer == nullptr)
    {
        DestroyAnimationClipSetMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyAnimationClipSetMemory(AnimationClipSetMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (UInt32 i = 0; memory->clipMemories && i < memory->clipCount; ++i)
        DestroyClipSamplingState(memory->clipMemories[i], allocator);
    allocator.Deallocate(memory->clipMemories);
    DestroyClipSampleBuffer(memory->outputBuffer, allocator);
    allocator.Deallocate(memory);
}
} // namespace torvane
