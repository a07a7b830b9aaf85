/*
 * Creates, copies and frees the records that avatar, playable and controller evaluation read from,
 * write to and use as scratch, and the clip sets with their sampling state. A create operation
 * with several parts takes the record first; when a part fails, it hands the half-built record to
 * the matching destroy operation and returns null. That works only while a part not yet made reads
 * as null there, so a new part has to be added to both operations. Memory goes back to the
 * allocator that gave it.
 */
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"

#include <algorithm>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/HumanPoseOperations.h"

namespace torvane
{
namespace
{
// Frees the maps one entry owns, but not the entry, which lies in the clip set's array and goes
// with it.
void FreeEntryMaps(AnimationClipSetEntry& entry, memory::Allocator& allocator)
{
    for (UInt16* map : {entry.positionCurves, entry.rotationCurves, entry.scaleCurves, entry.floatCurves, entry.intCurves})
        allocator.Deallocate(map);
}
} // namespace

namespace
{
PlayableMotionOutput* CreateMotionOutput(memory::Allocator& allocator)
{
    PlayableMotionOutput* motion = memory::NewRecord<PlayableMotionOutput>(allocator);
    if (motion != nullptr)
        InitPlayableMotionOutput(*motion);
    return motion;
}

bool HasNodes(const OffsetPtr<Skeleton>& skeleton)
{
    return !skeleton.IsNull() && skeleton->GetNodeCount() > 0;
}
} // namespace

AvatarEvalInput* CreateAvatarEvalInput(const AvatarConstant&, memory::Allocator& allocator)
{
    return memory::NewRecord<AvatarEvalInput>(allocator);
}

// Takes only the parts this avatar needs. A human gets motion, both human poses and, if its
// skeleton has nodes, a skeleton pose. An avatar that is not human, has a transform hierarchy, a
// root motion bone index of -1 and withMotion false gets the bare record, so readers must expect
// null parts in a successful result.
AvatarEvalOutput* CreateAvatarEvalOutput(const AvatarConstant& constant, bool hasTransformHierarchy, bool withMotion,
                                         memory::Allocator& allocator)
{
    AvatarEvalOutput* output = memory::NewRecord<AvatarEvalOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    const bool human = constant.IsHuman();
    bool built = true;
    // A missing or empty skeleton leaves the pose null and `built` true: having nothing to pose is
    // not a failure.
    if ((!hasTransformHierarchy || human) && HasNodes(constant.m_AvatarSkeleton))
        built = (output->skeletonPose = CreateSkeletonPose(*constant.m_AvatarSkeleton, allocator)) != nullptr;
    if (built && (human || constant.m_RootMotionBoneIndex != -1 || withMotion))
        built = (output->motion = CreateMotionOutput(allocator)) != nullptr;
    if (built && human)
        built = (output->auxiliaryHumanPose = memory::NewRecord<HumanPose>(allocator)) != nullptr &&
                (output->humanPose = memory::NewRecord<HumanPose>(allocator)) != nullptr;
    if (!built)
    {
        DestroyAvatarEvalOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyAvatarEvalOutput(AvatarEvalOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // CreateAvatarEvalOutput makes neither the values nor the mask; whatever is attached later is
    // freed here and so has to come from the same allocator.
    DestroyValueArray(output->values, allocator);
    DestroyValueArrayMask(output->mask, allocator);
    DestroySkeletonPose(output->skeletonPose, allocator);
    allocator.Deallocate(output->motion);
    allocator.Deallocate(output->auxiliaryHumanPose);
    allocator.Deallocate(output->humanPose);
    allocator.Deallocate(output);
}

AvatarEvalWorkspace* CreateAvatarEvalWorkspace(const AvatarConstant& constant, memory::Allocator& allocator)
{
    AvatarEvalWorkspace* workspace = memory::NewRecord<AvatarEvalWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    if (!constant.IsHuman() || constant.m_AvatarSkeleton.IsNull())
        return workspace;
    // The poses follow the human's own skeleton, so m_Human and its skeleton must be set wherever
    // IsHuman holds. A failure part way leaves the remaining poses null for the destroy operation.
    for (SkeletonPose*& pose : workspace->humanPoses)
        if ((pose = CreateSkeletonPose(*constant.m_Human->m_Skeleton, allocator)) == nullptr)
        {
            DestroyAvatarEvalWorkspace(workspace, allocator);
            return nullptr;
        }
    return workspace;
}

void DestroyAvatarEvalWorkspace(AvatarEvalWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (SkeletonPose* pose : workspace->humanPoses)
        DestroySkeletonPose(pose, allocator);
    allocator.Deallocate(workspace);
}

// Values and mask are made in every case. Bit 0 of kindFlags asks for the motion, which withHuman
// brings too; bit 0 of layerFlags leaves out the second human pose. So kindFlags 0 with withHuman
// and layerFlags 1 gives values, mask, motion and one human pose.
PlayableEvalOutput* CreatePlayableEvalOutput(const ValueArrayConstant& values, UInt32 kindFlags, bool withHuman,
                                             UInt32 layerFlags, memory::Allocator& allocator)
{
    PlayableEvalOutput* output = memory::NewRecord<PlayableEvalOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    output->values = CreateValueArray(values, allocator);
    output->mask = CreateValueArrayMask(values, allocator);
    bool built = output->values && output->mask;
    if (built && ((kindFlags & 1) || withHuman))
        built = (output->motion = CreateMotionOutput(allocator)) != nullptr;
    if (built && withHuman)
    {
        built = (output->humanPose = memory::NewRecord<HumanPose>(allocator)) != nullptr;
        if (built && !(layerFlags & 1))
            built = (output->secondHumanPose = memory::NewRecord<HumanPose>(allocator)) != nullptr;
    }
    if (!built)
    {
        DestroyPlayableEvalOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroyPlayableEvalOutput(PlayableEvalOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->values, allocator);
    DestroyValueArrayMask(output->mask, allocator);
    allocator.Deallocate(output->motion);
    allocator.Deallocate(output->humanPose);
    allocator.Deallocate(output->secondHumanPose);
    allocator.Deallocate(output);
}

// Copies a part only when both sides have it, so outputs created with different flags can be
// passed; a part the source lacks keeps its old content in the destination.
void CopyPlayableEvalOutput(PlayableEvalOutput& destination, const PlayableEvalOutput& source, bool rootMotion,
                            bool withHuman, const HumanPoseMask& humanMask)
{
    if (destination.values && source.values)
        CopyValueArray(*source.values, *destination.values);
    // Mind the argument order: the mask copy takes the destination first, the value copy above
    // takes the source first.
    if (destination.mask && source.mask)
        CopyValueArrayMask(*destination.mask, *source.mask);
    if (destination.motion && source.motion)
        CopyPlayableMotionOutput(*destination.motion, *source.motion, rootMotion, withHuman, humanMask);
    if (!withHuman)
        return;
    if (destination.humanPose && source.humanPose)
        CopyHumanPoseMasked(*destination.humanPose, *source.humanPose, humanMask);
    if (destination.secondHumanPose && source.secondHumanPose)
        CopyHumanPoseMasked(*destination.secondHumanPose, *source.secondHumanPose, humanMask);
}

ControllerEvalInput* CreateControllerEvalInput(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerEvalInput* input = memory::NewRecord<ControllerEvalInput>(allocator);
    if (input == nullptr)
        return nullptr;
    const UInt32 layers = constant.m_LayerArray.size();
    input->layerEntries = memory::NewFilledArray(layers, UInt32(0), allocator);
    // NewFilledArray gives null for a count of 0 as well, so null means failure only when there
    // are layers.
    if (layers != 0 && input->layerEntries == nullptr)
    {
        DestroyControllerEvalInput(input, allocator);
        return nullptr;
    }
    return input;
}

void DestroyControllerEvalInput(ControllerEvalInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    allocator.Deallocate(input->layerEntries);
    allocator.Deallocate(input);
}

// The index of a machine's first motion set when the motion sets of all machines are laid end to
// end; a null machine adds nothing. With counts 2, 1 and 3, machine 2 starts at 3, and passing the
// machine count gives the total, 6, which sizes the workspace arrays.
UInt32 FirstMotionSet(const ControllerConstant& constant, UInt32 machine)
{
    UInt32 first = 0;
    for (UInt32 s = 0; s < machine && s < constant.m_StateMachineArray.size(); ++s)
        if (const StateMachineConstant* before = constant.m_StateMachineArray[s].Get())
            first += before->m_MotionSetCount;
    return first;
}

namespace
{
// Each layer on a machine's motion set, in layer order: the first on motion
// set 0 is the machine's main layer; the last on a motion set gives its
// weight (one for motion set 0, else its own weight when its timing counts).
void FindMotionSetWeightSources(const ControllerConstant& constant, ControllerEvalWorkspace& workspace)
{
    UInt32 firstMotionSet = 0;
    for (UInt32 s = 0; s < constant.m_StateMachineArray.size(); ++s)
    {
        const StateMachineConstant* machine = constant.m_StateMachineArray[s].Get();
        const UInt32 motionSetCount = machine ? machine->m_MotionSetCount : 0;
        for (UInt32 layer = 0; layer < constant.m_LayerArray.size(); ++layer)
        {
            const LayerConstant& layerConstant = *constant.m_LayerArray[layer];
            // A motion set index past the machine's count would land in the slots of the next
            // machine or beyond the array. A null machine has a count of 0, so its layers are all
            // skipped here.
            if (layerConstant.m_StateMachineIndex != s || layerConstant.m_StateMachineMotionSetIndex >= motionSetCount)
                continue;
            const bool owner = layerConstant.m_StateMachineMotionSetIndex == 0;
            // Keeps the first such layer; this relies on mainLayers having been filled with -1.
            if (owner && workspace.mainLayers[s] < 0)
                workspace.mainLayers[s] = SInt32(layer);
            // A later layer overwrites an earlier one on the same slot. After a first machine with
            // 2 motion sets, layer 3 on motion set 1 of the second machine writes slot 2 + 1 = 3:
            // the value 3 when its timing counts, else kMotionSetWeightZero.
            workspace.motionSetWeightSources[firstMotionSet + layerConstant.m_StateMachineMotionSetIndex] =
                owner ? kMotionSetWeightOne
                      : (layerConstant.m_SyncedLayerAffectsTiming ? SInt32(layer) : kMotionSetWeightZero);
        }
        firstMotionSet += motionSetCount;
    }
}
} // namespace

ControllerEvalWorkspace* CreateControllerEvalWorkspace(const ControllerConstant& constant,
                                                       memory::Allocator& allocator)
{
    // The record from a line's start, the arrays a settled update reads
    // right after it (the weight sources, the weights, the layer mixer's
    // weights, the main layers: the usual controller's fill the record's
    // second line), the outputs side by side from the next line, then the
    // mixers, the goto requests and the state machine workspaces with their
    // blend tree records.
    constexpr uint64_t kLineBytes = 64;
    // Taken directly because NewRecord would ask for no more than the record's own alignment.
    void* record = allocator.Allocate(sizeof(ControllerEvalWorkspace), kLineBytes);
    if (record == nullptr)
        return nullptr;
    ControllerEvalWorkspace* workspace = new (record) ControllerEvalWorkspace();
    const UInt32 machines = constant.m_StateMachineArray.size();
    const UInt32 layers = constant.m_LayerArray.size();
    const UInt32 allMotionSets = FirstMotionSet(constant, machines);
    workspace->motionSetWeightSources = memory::NewFilledArray(allMotionSets, kMotionSetWeightZero, allocator);
    workspace->motionSetWeights = memory::NewFilledArray(allMotionSets, 0.0f, allocator);
    workspace->givenLayerWeights = memory::NewFilledArray(layers, 0.0f, allocator);
    workspace->mainLayers = memory::NewFilledArray(machines, SInt32(-1), allocator);
    workspace->stateMachineOutputs = memory::NewFilledArray(machines, StateMachineOutput{}, allocator);
    workspace->stateMixers = memory::NewFilledArray(allMotionSets, PlayableHandle(nullptr), allocator);
    workspace->gotoRequests = memory::NewFilledArray(layers, GotoStateRequest{}, allocator);
    workspace->stateMachineWorkspaces =
        memory::NewFilledArray(machines, static_cast<StateMachineWorkspace*>(nullptr), allocator);
    // Each array is required only when its count is not 0. The allocations above are all attempted
    // first and judged together here.
    bool built = (layers == 0 || (workspace->gotoRequests && workspace->givenLayerWeights)) &&
                 (allMotionSets == 0 ||
                  (workspace->stateMixers && workspace->motionSetWeights && workspace->motionSetWeightSources)) &&
                 (machines == 0 ||
                  (workspace->stateMachineWorkspaces && workspace->stateMachineOutputs && workspace->mainLayers));
    if (built)
        FindMotionSetWeightSources(constant, *workspace);
    if (built)
    {
        // Set only once the arrays are known to exist: DestroyControllerEvalWorkspace walks
        // stateMachineWorkspaces by this count without testing the array, so it has to stay 0 on
        // an earlier failure.
        workspace->stateMachineCount = machines;
        workspace->motionSetCount = allMotionSets;
        for (UInt32 i = 0; i < machines; ++i)
            workspace->stateMachineOutputs[i].stateMixers = workspace->stateMixers + FirstMotionSet(constant, i);
    }
    UInt32 motionSets = 0;
    for (UInt32 i = 0; built && i < machines; ++i)
    {
        const StateMachineConstant* machine = constant.m_StateMachineArray[i].Get();
        if (machine == nullptr)
            continue;
        // The largest count, not the sum: motionSetIntegers has room for one machine at a time, 3
        // integers for counts 2, 1 and 3, so machines have to share it.
        motionSets = std::max(motionSets, machine->m_MotionSetCount);
        // The leaves a tree can give are at most its nodes.
        workspace->stateMachineWorkspaces[i] =
            CreateStateMachineWorkspace(*machine, LargestBlendTreeNodeCount(*machine), allocator);
        built = workspace->stateMachineWorkspaces[i] != nullptr;
    }
    if (built)
    {
        workspace->motionSetIntegers = memory::NewFilledArray(motionSets, SInt32(0), allocator);
        built = motionSets == 0 || workspace->motionSetIntegers;
    }
    // One byte for each bool or trigger parameter: two bools, a trigger and four floats need 3
    // bytes.
    UInt32 bools = 0;
    if (!constant.m_Values.IsNull())
        for (const ValueConstant& value : constant.m_Values->m_ValueArray)
            bools += value.m_Type == kBoolType || value.m_Type == kTriggerType ? 1 : 0;
    if (built)
    {
        workspace->triggerBytes = memory::NewFilledArray(bools, UInt8(0), allocator);
        built = bools == 0 || workspace->triggerBytes;
    }
    if (!built)
    {
        DestroyControllerEvalWorkspace(workspace, allocator);
        return nullptr;
    }
    // The machines borrow the same trigger bytes, which belong to the controller workspace and are
    // freed once, with it. The pointer is null when there are no bool or trigger parameters.
    for (UInt32 i = 0; i < machines; ++i)
        if (workspace->stateMachineWorkspaces[i] != nullptr)
            workspace->stateMachineWorkspaces[i]->triggerResetFlags = workspace->triggerBytes;
    return workspace;
}

void DestroyControllerEvalWorkspace(ControllerEvalWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The machine workspaces go before the array that holds their addresses. A slot is null for a
    // null machine or one not reached before a failure.
    for (UInt32 i = 0; i < workspace->stateMachineCount; ++i)
        DestroyStateMachineWorkspace(workspace->stateMachineWorkspaces[i], allocator);
    allocator.Deallocate(workspace->stateMachineWorkspaces);
    allocator.Deallocate(workspace->stateMachineOutputs);
    allocator.Deallocate(workspace->triggerBytes);
    allocator.Deallocate(workspace->motionSetIntegers);
    allocator.Deallocate(workspace->motionSetWeights);
    allocator.Deallocate(workspace->stateMixers);
    allocator.Deallocate(workspace->gotoRequests);
    allocator.Deallocate(workspace->givenLayerWeights);
    allocator.Deallocate(workspace->mainLayers);
    allocator.Deallocate(workspace->motionSetWeightSources);
    allocator.Deallocate(workspace);
}

void DestroyTwoArrayRecord(TwoArrayRecord* record, memory::Allocator& allocator)
{
    if (record == nullptr)
        return;
    // Both array addresses are read out of the record, so the record goes last.
    allocator.Deallocate(record->first.data());
    allocator.Deallocate(record->second.data());
    allocator.Deallocate(record);
}

AnimationClipSet* CreateAnimationClipSet(UInt32 clipCount, UInt32 layerCount, UInt32 parameterCount,
                                         memory::Allocator& allocator)
{
    AnimationClipSet* set = memory::NewRecord<AnimationClipSet>(allocator);
    if (set == nullptr)
        return nullptr;
    // The counts are stored before the arrays exist, which is why DestroyAnimationClipSet tests
    // each array before walking it by its count.
    set->layerCount = layerCount;
    set->clipCount = clipCount;
    set->parameterCount = parameterCount;
    set->entries = memory::NewFilledArray(clipCount, AnimationClipSetEntry{}, allocator);
    set->parameterToFloatBinding = memory::NewFilledArray(parameterCount, SInt32(-1), allocator);
    set->layerMasks = memory::NewFilledArray(layerCount, static_cast<ValueArrayMask*>(nullptr), allocator);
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
    // The create operation leaves the value constant unset; one attached later belongs to the set
    // and is freed with it.
    DestroyValueArrayConstant(set->values, allocator);
    allocator.Deallocate(set);
}

AnimationClipSetMemory* CreateAnimationClipSetMemory(const AnimationClipSet& set, bool useStoredSizes,
                                                     memory::Allocator& allocator)
{
    AnimationClipSetMemory* memory = memory::NewRecord<AnimationClipSetMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    // Kept here so that the memory can be destroyed without the set it was made from.
    memory->clipCount = set.clipCount;
    memory->clipMemories = memory::NewFilledArray(set.clipCount, static_cast<ClipSamplingState*>(nullptr), allocator);
    bool built = set.clipCount == 0 || memory->clipMemories != nullptr;
    UInt32 largest = 0;
    for (UInt32 i = 0; built && i < set.clipCount; ++i)
    {
        const AnimationClipSetEntry& entry = set.entries[i];
        const ClipMuscleConstant* muscle = entry.clip ? entry.clip->GetRuntimeMuscleClip() : nullptr;
        // An entry without a clip, or whose clip has no muscle data to sample, keeps a null
        // sampling state; users of clipMemories have to expect that.
        if (muscle == nullptr || muscle->m_Clip.IsNull())
            continue;
        // The stored count must already be filled in on the entries when useStoredSizes is set;
        // otherwise it is worked out from the clip.
        const UInt32 count = useStoredSizes ? entry.curveCount : ClipMuscleConstantCurveCount(*muscle);
        memory->clipMemories[i] = CreateClipSamplingState(*muscle->m_Clip, count, allocator);
        built = memory->clipMemories[i] != nullptr;
        // One output buffer serves all clips, so it takes the largest count: 12, 40 and 7 curves
        // give a buffer for 40, and sampling the next clip reuses it.
        largest = std::max(largest, count);
    }
    if (built)
        memory->outputBuffer = AllocateClipSampleBuffer(largest, allocator);
    // Unlike the arrays, a null buffer is a failure even when `largest` is 0, so a set without
    // clips gets its memory only if AllocateClipSampleBuffer returns a buffer for 0.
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
