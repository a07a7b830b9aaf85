#include "Runtime/Animation/Runtime/StatePlayables.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Animation/Animator/RuntimeAnimatorController.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"
#include "Runtime/Animation/Runtime/BlendTree.h"

namespace torvane
{
namespace
{
UInt32 MotionSetCount(const StateMachineMemory& memory)
{
    return memory.m_MotionSetAutoWeightArray.size();
}

PlayableHandle StateMixerOf(const StateMachineOutput& output, UInt32 motionSet, SInt32 side,
                            const StatePlayableGraph& graph)
{
    if (output.stateMixers == nullptr || output.stateMixers[motionSet] == nullptr)
        return nullptr;
    return graph.GetInput(output.stateMixers[motionSet], 1 - side);
}

// The parameter `id` (0 = none) as a value of `kind`: its index in the
// kind's array, or -1 when absent or of another kind.
SInt32 TypedParameterIndex(const ValueArrayConstant* constant, UInt32 id, UInt32 kind)
{
    if (id == 0)
        return -1;
    const SInt32 found = FindValueIndex(constant, id);
    if (found < 0 || constant->m_ValueArray[UInt32(found)].m_Type != kind)
        return -1;
    return SInt32(constant->m_ValueArray[UInt32(found)].m_Index);
}

bool ReadFloatParameter(const ValueArrayConstant* constant, const ValueArray* values, UInt32 id, float& value)
{
    const SInt32 index = TypedParameterIndex(constant, id, kFloatType);
    if (index < 0 || values == nullptr || UInt32(index) >= values->m_FloatValues.size())
        return false;
    value = values->m_FloatValues[UInt32(index)];
    return true;
}

bool ReadBoolParameter(const ValueArrayConstant* constant, const ValueArray* values, UInt32 id, bool& value)
{
    const SInt32 index = TypedParameterIndex(constant, id, kBoolType);
    if (index < 0 || values == nullptr || UInt32(index) >= values->m_BoolValues.size())
        return false;
    value = values->m_BoolValues[UInt32(index)];
    return true;
}

float ClipLength(const AnimationClip* clip)
{
    return clip ? clip->GetMuscleClipDuration() : 0.0f;
}

AnimationClip* ResolveOverride(AnimationClip* clip, const StateMachineInput& input)
{
    for (UInt32 i = 0; i < input.clipOverrideCount; ++i)
    {
        const ::AnimationClipOverride& pair = input.clipOverrides[i];
        if (pair.m_OriginalClip.GetInstanceID() != clip->GetInstanceID())
            continue;
        AnimationClip* replacement = pair.m_OverrideClip;
        return replacement ? replacement : clip;
    }
    return clip;
}

AnimationClip* ClipOfID(const AnimationClipSet* clipTable, UInt32 clipID)
{
    if (clipTable == nullptr || clipID >= clipTable->clipCount)
        return nullptr;
    return const_cast<AnimationClip*>(clipTable->entries[clipID].clip);
}

float RequestedNormalizedTime(float requested, float fallback)
{
    return std::isfinite(requested) ? requested : fallback;
}

SInt32 FrameMessage(const StateMachineInput& input)
{
    return input.evaluationMarker == 1 ? kStateMessageEnter : kStateMessageUpdate;
}
} // namespace

const BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, UInt32 motionSet)
{
    if (motionSet >= state.m_BlendTreeConstantIndexArray.size())
        return nullptr;
    const SInt32 index = state.m_BlendTreeConstantIndexArray[motionSet];
    if (index < 0 || UInt32(index) >= state.m_BlendTreeConstantArray.size())
        return nullptr;
    return state.m_BlendTreeConstantArray[UInt32(index)].Get();
}

PlayableHandle CreateStatePlayable(const StateConstant& state, UInt32 motionSet, const StateMachineInput& input)
{
    StatePlayableGraph& graph = *input.graph;
    PlayableHandle mixer = graph.CreateMixer(*input.allocator);
    const BlendTreeConstant* tree = GetBlendTreeConstant(state, motionSet);
    if (tree == nullptr || mixer == nullptr)
        return mixer;
    for (const OffsetPtr<BlendTreeNodeConstant>& node : tree->m_NodeArray)
    {
        if (node->m_ClipID == 0xFFFFFFFFu)
            continue;
        AnimationClip* clip = ClipOfID(input.clipTable, node->m_ClipID);
        if (clip == nullptr)
            continue;
        PlayableHandle clipPlayable = graph.CreateClipPlayable(ResolveOverride(clip, input), *input.allocator);
        graph.SetPlayState(clipPlayable, 0);
        graph.Connect(clipPlayable, mixer, -1);
    }
    return mixer;
}

void BuildStatePlayables(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                         StateMachineOutput& output, const StateMachineMemory& memory, SInt32 side)
{
    StatePlayableGraph& graph = *input.graph;
    UInt32 stateIndex = side == kCurrentSide ? memory.m_CurrentStateIndex : memory.m_NextStateIndex;
    if (stateIndex >= stateMachine.m_StateConstantArray.size())
        stateIndex = 0;
    const StateConstant& state = *stateMachine.m_StateConstantArray[stateIndex];
    for (UInt32 i = 0; i < MotionSetCount(memory); ++i)
    {
        PlayableHandle mixer = output.stateMixers[i];
        PlayableHandle playable = CreateStatePlayable(state, i, input);
        if (side == kNextSide)
            if (PlayableHandle old = graph.GetInput(mixer, 1))
            {
                graph.Disconnect(mixer, 1);
                graph.DestroyTree(old, *input.allocator);
            }
        graph.Connect(playable, mixer, 1 - side);
    }
}

void PromoteNextStatePlayables(StateMachineOutput& output, StateMachineMemory& memory, const StateMachineInput& input)
{
    StatePlayableGraph& graph = *input.graph;
    for (UInt32 i = 0; i < MotionSetCount(memory); ++i)
    {
        PlayableHandle mixer = output.stateMixers[i];
        if (graph.GetInputCount(mixer) < 2)
            continue;
        PlayableHandle next = graph.GetInput(mixer, 1);
        PlayableHandle current = graph.GetInput(mixer, 0);
        if (next != nullptr)
            graph.Disconnect(mixer, 1);
        if (current != nullptr)
        {
            graph.Disconnect(mixer, 0);
            graph.DestroyTree(current, *input.allocator);
        }
        graph.Connect(next, mixer, 0);
    }
    output.swapPending = false;
}

UInt32 CountWeightedInputs(const StateMachineOutput& output, const StateMachineMemory& memory, UInt32 motionSet,
                           SInt32 side, const StatePlayableGraph& graph)
{
    if (side == kCurrentSide && memory.m_InInterruptedTransition)
        return 1;
    PlayableHandle stateMixer = StateMixerOf(output, motionSet, side, graph);
    if (stateMixer == nullptr)
        return 0;
    UInt32 count = 0;
    const SInt32 inputs = graph.GetInputCount(stateMixer);
    for (SInt32 k = 0; k < inputs; ++k)
        if (graph.GetInputWeight(stateMixer, k) != 0.0f)
            ++count;
    return count;
}

void BroadcastStateMessage(SInt32 mask, const StateMachineMemory& memory, const StateMachineOutput& output, SInt32 side,
                           StatePlayableGraph& graph)
{
    for (UInt32 i = 0; i < MotionSetCount(memory); ++i)
    {
        PlayableHandle stateMixer = StateMixerOf(output, i, side, graph);
        if (stateMixer == nullptr)
            return;
        const SInt32 inputs = graph.GetInputCount(stateMixer);
        for (SInt32 k = 0; k < inputs; ++k)
            if (StateClipParameters* clip = graph.GetClipParameters(graph.GetInput(stateMixer, k)))
                clip->messageMask = mask;
    }
}

float EvaluateStateBlendTrees(const StateConstant& state, const StateGraph& graph, BlendTreeWorkspaceSet& blendTrees,
                              const ValueArrayConstant* valueConstant, const StateMachineInput& input, SInt32 side)
{
    StatePlayableGraph& operations = *input.graph;
    bool mirror = state.m_Mirror;
    ReadBoolParameter(valueConstant, input.values, state.m_MirrorParamID, mirror);
    float cycle = state.m_CycleOffset;
    ReadFloatParameter(valueConstant, input.values, state.m_CycleOffsetParamID, cycle);
    cycle = std::clamp(cycle, 0.0f, 1.0f);
    const UInt32 motionSets = std::min(state.m_BlendTreeConstantIndexArray.size(), blendTrees.count);
    auto weightOf = [&](UInt32 set) { return input.motionSetWeights ? input.motionSetWeights[set] : 1.0f; };
    float sum = 0.0f;
    for (UInt32 i = 0; i < motionSets; ++i)
    {
        const BlendTreeConstant* tree = GetBlendTreeConstant(state, i);
        if (tree == nullptr)
            continue;
        PlayableHandle stateMixer = StateMixerOf(*graph.output, i, side, operations);
        const SInt32 inputs = stateMixer ? operations.GetInputCount(stateMixer) : 0;
        for (SInt32 k = 0; k < inputs; ++k)
            operations.SetInputWeight(stateMixer, k, 0.0f);
        BlendTreeInput& treeInput = *blendTrees.inputs[i];
        treeInput.values = valueConstant;
        treeInput.current = input.values;
        BlendTreeOutput& treeOutput = *blendTrees.outputs[i];
        EvaluateBlendTree(*tree, treeInput, treeOutput, *blendTrees.workspaces[i], input.clipTable);
        for (UInt32 l = 0; l < treeOutput.capacity && treeOutput.leaves[l].clipID != -1; ++l)
        {
            const BlendTreeLeaf& leaf = treeOutput.leaves[l];
            if (leaf.leafIndex >= inputs)
                continue;
            operations.SetInputWeight(stateMixer, leaf.leafIndex, leaf.weight);
            StateClipParameters* clip = operations.GetClipParameters(operations.GetInput(stateMixer, leaf.leafIndex));
            if (clip == nullptr)
                continue;
            clip->speed = state.m_Speed * leaf.speed;
            clip->mirror = mirror != (leaf.mirror != 0);
            clip->cycleOffset = (mirror ? 0.5f : 0.0f) + cycle + leaf.cycleOffset;
            clip->stateNameHash = state.m_NameID;
            clip->statePathHash = state.m_PathID;
            clip->stateFullPathHash = state.m_FullPathID;
            clip->stateTagHash = state.m_TagID;
            clip->loop = state.m_Loop;
        }
        float f = 1.0f;
        for (UInt32 o = motionSets; o-- > i + 1;)
            if (GetBlendTreeConstant(state, o) != nullptr)
                f -= f * weightOf(o);
        sum += f * treeOutput.duration * weightOf(i);
    }
    return sum;
}

void EvaluateState(const ValueArrayConstant* valueConstant, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, const StateGraph& graph, BlendTreeWorkspaceSet& blendTrees, SInt32 side,
                   bool requestFlag)
{
    StatePlayableGraph& operations = *input.graph;
    float d = EvaluateStateBlendTrees(state, graph, blendTrees, valueConstant, input, side);
    if (d == 0.0f)
        d = 1.0f;
    float m = 1.0f;
    ReadFloatParameter(valueConstant, input.values, state.m_SpeedParamID, m);
    (side == kCurrentSide ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier) = m;
    const float h = m * std::fabs(state.m_Speed) * input.speed;
    const float duration = h == 0.0f ? std::numeric_limits<float>::infinity() : d / std::fabs(h);
    (side == kCurrentSide ? memory.m_CurrentStateDuration : memory.m_NextStateDuration) = duration;
    const float step = h * input.deltaTime / d;
    float& previous = side == kCurrentSide ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    GotoStateRequest* request = input.gotoRequest;
    float t;
    if (request != nullptr && memory.m_ActiveGotoState && request->stateID == 0)
    {
        // A request without a time (not a number, or minus infinity from a
        // plain play call) restarts nothing: the state keeps its time.
        t = RequestedNormalizedTime(request->normalizedTime, previous) + request->timeOffset / duration;
        previous = t - step;
        memory.m_ActiveGotoState = false;
        request->timeOffset = 0.0f;
    }
    else if (requestFlag)
    {
        t = memory.m_NextStatePreviousTime + (request ? request->timeOffset / duration : 0.0f);
        previous = t - step;
        if (request != nullptr)
            request->timeOffset = 0.0f;
    }
    else
        t = previous + step;
    const UInt32 motionSets = std::min(state.m_BlendTreeConstantIndexArray.size(), MotionSetCount(memory));
    for (UInt32 i = 0; i < motionSets; ++i)
    {
        PlayableHandle stateMixer = StateMixerOf(*graph.output, i, side, operations);
        if (stateMixer == nullptr)
            continue;
        const SInt32 inputs = operations.GetInputCount(stateMixer);
        if (GetBlendTreeConstant(state, i) != nullptr)
            for (SInt32 k = 0; k < inputs; ++k)
            {
                StateClipParameters* clip = operations.GetClipParameters(operations.GetInput(stateMixer, k));
                if (clip == nullptr || clip->clip == nullptr)
                    continue;
                if (clip->messageMask == kStateMessagesUnset)
                    clip->messageMask = FrameMessage(input);
                const float length = ClipLength(clip->clip);
                clip->clipTime = t * length;
                clip->previousClipTime = previous * length;
                clip->stateMachineMemory = &memory;
                clip->writeDefaultValues = state.m_WriteDefaultValues;
                clip->normalizedTime = t;
                clip->stateDuration = duration;
                clip->stateSpeed = state.m_Speed;
                clip->speedMultiplier = m;
            }
        if (inputs == 0 && !state.m_WriteDefaultValues)
            operations.Connect(operations.CreateCapturePose(*input.allocator), stateMixer, -1);
    }
    if (graph.messages != nullptr && *graph.messages == kStateMessagesUnset)
        *graph.messages = FrameMessage(input);
    previous = t;
}
} // namespace torvane
