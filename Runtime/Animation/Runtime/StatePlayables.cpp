/*
 * Keeps the playables of a state machine's current and next state in step with the animation data,
 * one state mixer per motion set. Building hangs fresh mixers on the state machine mixers, and
 * promotion later moves the next side's to input 0. A full evaluation runs the blend trees first,
 * because their weighted durations set how fast normalized time moves, and only then writes the
 * times into the clip records. After it, a state whose trees are single clips can be captured in
 * `output.settled`. Later frames then take a short path through the same leaf, time and clip
 * helpers, for as long as the checks on machine and graph hold.
 */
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
// The length of the weight array stands for the number of motion sets, so `output.stateMixers`
// must hold at least as many entries: the loops below index it by this count.
UInt32 MotionSetCount(const StateMachineMemory& memory)
{
    return memory.m_MotionSetAutoWeightArray.size();
}

// The side constants run opposite to the mixer inputs, hence `1 - side`: kCurrentSide (1) gives
// input 0 and kNextSide (0) gives input 1. Null covers both mixers that are not there and an input
// with nothing connected.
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
    // The type is checked because `m_Index` counts within one kind's own array: a bool's index
    // used on the float array would read some other parameter.
    if (found < 0 || constant->m_ValueArray[UInt32(found)].m_Type != kind)
        return -1;
    return SInt32(constant->m_ValueArray[UInt32(found)].m_Index);
}

// The value at `index` (a TypedParameterIndex answer) into `value`,
// unless the parameter is absent.
void ReadFloatValue(const ValueArray* values, SInt32 index, float& value)
{
    // `value` is left alone on failure, so callers put their fallback in it before the call.
    if (index >= 0 && values != nullptr && UInt32(index) < values->m_FloatValues.size())
        value = values->m_FloatValues[UInt32(index)];
}

void ReadBoolValue(const ValueArray* values, SInt32 index, bool& value)
{
    if (index >= 0 && values != nullptr && UInt32(index) < values->m_BoolValues.size())
        value = values->m_BoolValues[UInt32(index)];
}

float ClipLength(const AnimationClip* clip)
{
    return clip ? clip->GetMuscleClipDuration() : 0.0f;
}

// `clip` must not be null. The first pair whose original has the clip's instance ID decides, even
// when its replacement is null; in that case the original keeps playing and later pairs are not
// looked at.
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

// Only a finite request counts, so not-a-number and both infinities give `fallback`.
float RequestedNormalizedTime(float requested, float fallback)
{
    return std::isfinite(requested) ? requested : fallback;
}

SInt32 FrameMessage(const StateMachineInput& input)
{
    return input.evaluationMarker == 1 ? kStateMessageEnter : kStateMessageUpdate;
}

// The state's mirroring and cycle offset of this frame, from its parameters
// when it has them.
struct StateLook
{
    bool mirror = false;
    float cycle = 0.0f;  // in [0, 1]
};

// From the mirror and cycle offset parameters' value indices (-1 for none).
[[gnu::always_inline]] inline StateLook ReadStateLook(const StateConstant& state, SInt32 mirrorParameter,
                                                      SInt32 cycleParameter, const StateMachineInput& input)
{
    StateLook look;
    // The constants serve as fallbacks: a parameter that is absent or of the wrong type leaves
    // them in place.
    look.mirror = state.m_Mirror;
    ReadBoolValue(input.values, mirrorParameter, look.mirror);
    look.cycle = state.m_CycleOffset;
    ReadFloatValue(input.values, cycleParameter, look.cycle);
    // The offset is clamped, not wrapped: a parameter of 1.25 gives 1, not 0.25.
    look.cycle = std::clamp(look.cycle, 0.0f, 1.0f);
    return look;
}

// Looks the parameters up by ID on each call. The settled path keeps the indices from its capture
// and calls the overload above directly.
StateLook ReadStateLook(const StateConstant& state, const ValueArrayConstant* valueConstant,
                        const StateMachineInput& input)
{
    return ReadStateLook(state, TypedParameterIndex(valueConstant, state.m_MirrorParamID, kBoolType),
                         TypedParameterIndex(valueConstant, state.m_CycleOffsetParamID, kFloatType), input);
}

// What a clip playable carries of its state and blend tree leaf.
void WriteLeafParameters(StateClipParameters& clip, const StateConstant& state, const BlendTreeLeaf& leaf,
                         const StateLook& look)
{
    clip.speed = state.m_Speed * leaf.speed;
    // Two mirrorings cancel out, so the clip is mirrored only when exactly one of state and leaf
    // asks for it.
    clip.mirror = look.mirror != (leaf.mirror != 0);
    // Only the state's mirroring adds the half cycle, not the leaf's. The sum is not wrapped: a
    // mirrored state with cycle 0.8 and a leaf offset of 0.1 gives 1.4.
    clip.cycleOffset = (look.mirror ? 0.5f : 0.0f) + look.cycle + leaf.cycleOffset;
    clip.stateNameHash = state.m_NameID;
    clip.statePathHash = state.m_PathID;
    clip.stateFullPathHash = state.m_FullPathID;
    clip.stateTagHash = state.m_TagID;
    clip.loop = state.m_Loop;
}

float MotionSetWeight(const StateMachineInput& input, UInt32 motionSet)
{
    return input.motionSetWeights ? input.motionSetWeights[motionSet] : 1.0f;
}

// What motion set `motionSet`'s tree contributes to the state's duration:
// `treeDuration` at the motion set's weight, less what the weighted motion
// sets above it take (those with a tree: `hasTree(o)`).
template<class HasTree>
float MotionSetDurationShare(UInt32 motionSets, UInt32 motionSet, float treeDuration, const StateMachineInput& input,
                             HasTree hasTree)
{
    // Starts with the whole share and walks down from the topmost motion set, each one taking its
    // weight's part of what is left. With weights 1, 0.5 and 0.25, set 0 keeps 0.75 and then
    // 0.375, so a tree of 2 seconds there adds 0.375 * 2 * 1 = 0.75 seconds. The countdown tests
    // before it decrements, so the unsigned index stays above `motionSet` inside the loop.
    float f = 1.0f;
    for (UInt32 o = motionSets; o-- > motionSet + 1;)
        if (hasTree(o))
            f -= f * MotionSetWeight(input, o);
    return f * treeDuration * MotionSetWeight(input, motionSet);
}

// A motion set for which the state has no tree takes nothing from those below it, whatever its
// weight.
float MotionSetDurationShare(const StateConstant& state, UInt32 motionSets, UInt32 motionSet, float treeDuration,
                             const StateMachineInput& input)
{
    return MotionSetDurationShare(motionSets, motionSet, treeDuration, input,
                                  [&state](UInt32 o) { return GetBlendTreeConstant(state, o) != nullptr; });
}

// A state's time step of this frame.
struct StateTime
{
    float time = 0.0f;          // normalized, after the step
    float previousTime = 0.0f;  // normalized
    float duration = 0.0f;      // seconds at the present speed
    float speedModifier = 1.0f;
};

// Advances side `side`'s time from the state's duration `d` (seconds at
// speed 1, 0 for none), its speed parameter (a float value index, -1 for
// none) and a pending request, and stores its speed modifier and duration;
// the side's previous time is left for the caller to set once the clips
// have read it. Inline: the settled frames' update is mostly this.
[[gnu::always_inline]] inline StateTime AdvanceStateTime(float d, SInt32 speedParameter, const StateConstant& state,
                                                        const StateMachineInput& input, StateMachineMemory& memory,
                                                        SInt32 side, bool requestFlag)
{
    // `d` is a divisor below. A state without any duration therefore runs as if it lasted one
    // second.
    if (d == 0.0f)
        d = 1.0f;
    StateTime time;
    ReadFloatValue(input.values, speedParameter, time.speedModifier);
    const float m = time.speedModifier;
    (side == kCurrentSide ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier) = m;
    // The sign of the state's own speed is dropped here, while WriteLeafParameters keeps it in the
    // clip's `speed`. A negative speed parameter or input speed still moves normalized time
    // backwards.
    const float h = m * std::fabs(state.m_Speed) * input.speed;
    // With d = 2, modifier 1.5, state speed -2 and input speed 1, h is 3 and the duration 0.667
    // seconds; a frame of 0.1 seconds then steps time by 0.15. A stopped state gets an infinite
    // duration, which also turns a finite time offset divided by it into 0 in the branches below.
    time.duration = h == 0.0f ? std::numeric_limits<float>::infinity() : d / std::fabs(h);
    (side == kCurrentSide ? memory.m_CurrentStateDuration : memory.m_NextStateDuration) = time.duration;
    const float step = h * input.deltaTime / d;
    float& previous = side == kCurrentSide ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    GotoStateRequest* request = input.gotoRequest;
    // This request moves the side within the state it already plays. Its offset is in seconds and
    // is made normalized by the duration: time 0.5 with an offset of 0.2 seconds in a state of 2
    // seconds lands on 0.6.
    if (request != nullptr && memory.m_ActiveGotoState && request->stateID == 0)
    {
        // A request without a time (not a number, or minus infinity from a
        // plain play call) restarts nothing: the state keeps its time.
        time.time = RequestedNormalizedTime(request->normalizedTime, previous) + request->timeOffset / time.duration;
        // Previous time is placed one step behind the new time, so the clips see an interval of
        // normal length and not the whole jump. The flag and the offset are cleared because a
        // later call would otherwise apply them again.
        previous = time.time - step;
        memory.m_ActiveGotoState = false;
        request->timeOffset = 0.0f;
    }
    else if (requestFlag)
    {
        // The start time is the one stored for the next side, and no step is added to it this
        // frame. As above, previous time goes one step back and the offset is used up.
        time.time = memory.m_NextStatePreviousTime + (request ? request->timeOffset / time.duration : 0.0f);
        previous = time.time - step;
        if (request != nullptr)
            request->timeOffset = 0.0f;
    }
    else
        time.time = previous + step;
    // Copied here because `previous` refers to the memory field that the caller overwrites with
    // the new time after writing the clips.
    time.previousTime = previous;
    return time;
}

// The frame's message (unless one is set already) and time of a clip
// playable that plays a clip.
[[gnu::always_inline]] inline void WriteClipTime(StateClipParameters& clip, const StateTime& time,
                                                 const StateConstant& state, StateMachineMemory& memory,
                                                 const StateMachineInput& input)
{
    // A mask set earlier in the frame, as by BroadcastStateMessage, takes precedence over the
    // enter or update message.
    if (clip.messageMask == kStateMessagesUnset)
        clip.messageMask = FrameMessage(input);
    // Normalized time is scaled by each clip's own length, which keeps blended clips in phase: at
    // 0.5 a 2 second clip stands at 1 second and a 3 second clip at 1.5. Whole loops are kept, so
    // 2.25 puts the 2 second clip at 4.5 seconds.
    const float length = ClipLength(clip.clip);
    clip.clipTime = time.time * length;
    clip.previousClipTime = time.previousTime * length;
    // The record keeps the address of `memory`, not a copy, so the memory must stay in place while
    // the clip playable uses it.
    clip.stateMachineMemory = &memory;
    clip.writeDefaultValues = state.m_WriteDefaultValues;
    clip.normalizedTime = time.time;
    clip.stateDuration = time.duration;
    clip.stateSpeed = state.m_Speed;
    clip.speedMultiplier = time.speedModifier;
}
} // namespace

// Goes through an index array, so several motion sets can share one tree. A motion set past the
// array, a negative index or one past the trees all mean that there is no tree.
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
    // Clip playables are appended in node order and nodes without a clip take no input: nodes of
    // no clip, clip 4 and clip 7 give inputs 0 and 1 when the table has both clips.
    // EvaluateStateBlendTrees addresses these inputs by `leafIndex`, so this order and the tree's
    // numbering of leaves must agree.
    for (const OffsetPtr<BlendTreeNodeConstant>& node : tree->m_NodeArray)
    {
        if (node->m_ClipID == 0xFFFFFFFFu)
            continue;
        AnimationClip* clip = ClipOfID(input.clipTable, node->m_ClipID);
        if (clip == nullptr)
            continue;
        PlayableHandle clipPlayable = graph.CreateClipPlayable(ResolveOverride(clip, input), *input.allocator);
        graph.SetPlayState(clipPlayable, 0);
        // The appended input starts at weight 1; EvaluateStateBlendTrees zeroes the weights before
        // it sets those of the active leaves.
        graph.Connect(clipPlayable, mixer, -1);
    }
    return mixer;
}

void BuildStatePlayables(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                         StateMachineOutput& output, const StateMachineMemory& memory, SInt32 side)
{
    StatePlayableGraph& graph = *input.graph;
    UInt32 stateIndex = side == kCurrentSide ? memory.m_CurrentStateIndex : memory.m_NextStateIndex;
    // An index out of range falls back to state 0, so the state machine must have at least one
    // state.
    if (stateIndex >= stateMachine.m_StateConstantArray.size())
        stateIndex = 0;
    const StateConstant& state = *stateMachine.m_StateConstantArray[stateIndex];
    for (UInt32 i = 0; i < MotionSetCount(memory); ++i)
    {
        PlayableHandle mixer = output.stateMixers[i];
        PlayableHandle playable = CreateStatePlayable(state, i, input);
        // Only the next side clears its input first, since a next state can be replaced before it
        // is ever promoted. The old tree is disconnected before it is destroyed, so that the mixer
        // keeps no handle to a released node.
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
        // Both handles are read before anything is disconnected. The next state's tree is detached
        // from input 1 before it goes to input 0, so it never hangs on both inputs.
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
    // While this flag is set, neither CaptureSettledState nor SettledStateHoldsInMachine accepts
    // the state as settled.
    output.swapPending = false;
}

UInt32 CountWeightedInputs(const StateMachineOutput& output, const StateMachineMemory& memory, UInt32 motionSet,
                           SInt32 side, const StatePlayableGraph& graph)
{
    // The answer is given without looking at the graph, whatever the current side's mixer holds.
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

// A mask given here before EvaluateState survives it, because WriteClipTime fills in only an unset
// one. Broadcasting kStateMessagesUnset therefore opens the records for the frame's own message.
// Inputs that are not clip playables have no record and are passed over.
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

// Must run before the time is advanced, since its result is the divisor of the time step. The
// weights and leaf data go straight into the graph; 0 comes back when no tree contributes a
// duration.
float EvaluateStateBlendTrees(const StateConstant& state, const StateGraph& graph, BlendTreeWorkspaceSet& blendTrees,
                              const ValueArrayConstant* valueConstant, const StateMachineInput& input, SInt32 side)
{
    StatePlayableGraph& operations = *input.graph;
    const StateLook look = ReadStateLook(state, valueConstant, input);
    const UInt32 motionSets = std::min(state.m_BlendTreeConstantIndexArray.size(), blendTrees.count);
    float sum = 0.0f;
    for (UInt32 i = 0; i < motionSets; ++i)
    {
        const BlendTreeConstant* tree = GetBlendTreeConstant(state, i);
        if (tree == nullptr)
            continue;
        PlayableHandle stateMixer = StateMixerOf(*graph.output, i, side, operations);
        const SInt32 inputs = stateMixer ? operations.GetInputCount(stateMixer) : 0;
        // The tree lists just the leaves in use this frame, so an input it leaves out would keep
        // its old weight without this reset.
        for (SInt32 k = 0; k < inputs; ++k)
            operations.SetInputWeight(stateMixer, k, 0.0f);
        BlendTreeInput& treeInput = *blendTrees.inputs[i];
        // `values` describes the parameters, their IDs, types and indices, while `current` holds
        // their numbers for this frame.
        treeInput.values = valueConstant;
        treeInput.current = input.values;
        BlendTreeOutput& treeOutput = *blendTrees.outputs[i];
        EvaluateBlendTree(*tree, treeInput, treeOutput, *blendTrees.workspaces[i], input.clipTable);
        // The list ends at the first clip ID of -1 or, when it is full, at its capacity.
        for (UInt32 l = 0; l < treeOutput.capacity && treeOutput.leaves[l].clipID != -1; ++l)
        {
            const BlendTreeLeaf& leaf = treeOutput.leaves[l];
            // Leaves without a matching input are skipped, which includes all of them when the
            // state mixer is missing. The tree's duration still counts below, so time advances at
            // the same rate.
            if (leaf.leafIndex >= inputs)
                continue;
            operations.SetInputWeight(stateMixer, leaf.leafIndex, leaf.weight);
            if (StateClipParameters* clip = operations.GetClipParameters(operations.GetInput(stateMixer, leaf.leafIndex)))
                WriteLeafParameters(*clip, state, leaf, look);
        }
        sum += MotionSetDurationShare(state, motionSets, i, treeOutput.duration, input);
    }
    return sum;
}

void EvaluateState(const ValueArrayConstant* valueConstant, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, const StateGraph& graph, BlendTreeWorkspaceSet& blendTrees, SInt32 side,
                   bool requestFlag)
{
    StatePlayableGraph& operations = *input.graph;
    const float d = EvaluateStateBlendTrees(state, graph, blendTrees, valueConstant, input, side);
    // The parameter lookup gives -1 for a missing speed parameter, which leaves the modifier at 1.
    const StateTime time = AdvanceStateTime(d, TypedParameterIndex(valueConstant, state.m_SpeedParamID, kFloatType), state,
                                            input, memory, side, requestFlag);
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
                if (clip != nullptr && clip->clip != nullptr)
                    WriteClipTime(*clip, time, state, memory, input);
            }
        // A state with nothing to play that does not write defaults gets a capture pose as its
        // input. The mixer then has one input, so the next frame does not add another. The pose
        // has no clip record, and the loop above passes it by.
        if (inputs == 0 && !state.m_WriteDefaultValues)
            operations.Connect(operations.CreateCapturePose(*input.allocator), stateMixer, -1);
    }
    // Like the clips' masks, a message already set for the side is kept. The stored time is
    // replaced last, after the clips have received the old one as their previous time.
    if (graph.messages != nullptr && *graph.messages == kStateMessagesUnset)
        *graph.messages = FrameMessage(input);
    (side == kCurrentSide ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime) = time.time;
}

void CaptureSettledState(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                         StateMachineOutput& output, const StateMachineMemory& memory,
                         const BlendTreeWorkspaceSet& blendTrees)
{
    SettledState& settled = output.settled;
    // Cleared before the checks, so every early return below leaves the state marked as not
    // settled.
    settled.clipCount = 0;
    const UInt32 motionSets = MotionSetCount(memory);
    // Anything that involves a second state or a pending swap rules the quick path out, as that
    // path writes the current side only. The capacity test keeps `settled.clips` within its
    // bounds.
    if (!output.settledUpdateEnabled || memory.m_InTransition || memory.m_InInterruptedTransition ||
        memory.m_InDynamicTransition || output.swapPending || motionSets == 0 ||
        motionSets > kSettledMotionSetCapacity || blendTrees.count != motionSets ||
        memory.m_CurrentStateIndex >= stateMachine.m_StateConstantArray.size())
        return;
    const StateConstant& state = *stateMachine.m_StateConstantArray[memory.m_CurrentStateIndex];
    StatePlayableGraph& graph = *input.graph;
    // The next side must be empty: a settled frame marks no next state's
    // clips.
    if (state.m_BlendTreeConstantIndexArray.size() != motionSets || graph.GetInput(output.stateMixers[0], 1) != nullptr)
        return;
    for (UInt32 i = 0; i < motionSets; ++i)
    {
        const BlendTreeConstant* tree = GetBlendTreeConstant(state, i);
        PlayableHandle stateMixer = StateMixerOf(output, i, kCurrentSide, graph);
        // Each motion set needs a tree with a single clip leaf and a mixer with exactly one input,
        // since the quick path leaves mixer weights untouched. With a capacity of 0 the full
        // evaluation would write no leaf at all, so the quick path, which does write one, would
        // differ from it.
        if (tree == nullptr || SingleClipLeaf(*tree) == nullptr || blendTrees.outputs[i]->capacity == 0 ||
            blendTrees.workspaces[i]->nodeWeights == nullptr || stateMixer == nullptr ||
            graph.GetInputCount(stateMixer) != 1)
            return;
        settled.clips[i] = graph.GetClipParameters(graph.GetInput(stateMixer, 0));
        if (settled.clips[i] == nullptr)
            return;
    }
    const SInt32 speed = TypedParameterIndex(input.valueConstant, state.m_SpeedParamID, kFloatType);
    const SInt32 mirror = TypedParameterIndex(input.valueConstant, state.m_MirrorParamID, kBoolType);
    const SInt32 cycle = TypedParameterIndex(input.valueConstant, state.m_CycleOffsetParamID, kFloatType);
    // The indices are stored in narrower types below, and these limits guard the casts. An absent
    // parameter's -1 passes the test. A state beyond the limits is simply evaluated in full each
    // frame.
    if (memory.m_CurrentStateIndex > kSettledStateIndexLimit || std::max({speed, mirror, cycle}) > kSettledParameterIndexLimit)
        return;
    settled.state = &state;
    settled.speedParameter = SInt8(speed);
    settled.mirrorParameter = SInt8(mirror);
    settled.cycleParameter = SInt8(cycle);
    settled.firstStateMixer = graph.GetInput(output.stateMixers[0], 0);
    settled.stateIndex = UInt16(memory.m_CurrentStateIndex);
    // True only when neither the state itself nor the any-state list has a transition to test.
    settled.transitionFree =
        state.m_TransitionConstantArray.size() == 0 && stateMachine.m_AnyStateTransitionConstantArray.size() == 0;
    // Set last, because a non-zero count is what makes the record valid; a return halfway through
    // the clips leaves it at 0.
    settled.clipCount = UInt8(motionSets);
}

// Checks nothing itself: the caller must have found that the settled state holds, or the captured
// pointers may no longer fit the graph.
void AdvanceSettledState(const StateMachineInput& input, StateMachineMemory& memory, StateMachineOutput& output)
{
    // What the full evaluation does for such a state, less what stays as it
    // was: every clip keeps full weight on its mixer, each mixer its state
    // at full weight, and the trees' leaves are their only nodes.
    const SettledState& settled = output.settled;
    const StateConstant& state = *settled.state;
    output.interrupted = false;
    output.nextStateMessages = kStateMessagesUnset;
    const StateLook look = ReadStateLook(state, settled.mirrorParameter, settled.cycleParameter, input);
    const UInt32 motionSets = settled.clipCount;
    float d = 0.0f;
    for (UInt32 i = 0; i < motionSets; ++i)
    {
        // The capture has verified that the tree exists, so it is used without a null test, and
        // its node 0 is the leaf. Weight 1 and leaf index 0 are what a lone leaf has.
        const BlendTreeNodeConstant& leafNode = *GetBlendTreeConstant(state, i)->m_NodeArray[0];
        WriteLeafParameters(*settled.clips[i], state, MakeBlendTreeLeaf(leafNode, 1.0f, 0), look);
        // Every motion set of a settled state has its tree.
        d += MotionSetDurationShare(motionSets, i, BlendTreeLeafDuration(leafNode, input.clipTable), input,
                                    [](UInt32) { return true; });
    }
    // With no request pending, which SettledStateHoldsInMachine requires, and the flag false, this
    // takes the plain branch: previous time plus one step.
    const StateTime time = AdvanceStateTime(d, settled.speedParameter, state, input, memory, kCurrentSide, false);
    for (UInt32 i = 0; i < motionSets; ++i)
    {
        StateClipParameters& clip = *settled.clips[i];
        // Unset first so that WriteClipTime puts in this frame's message and last frame's does not
        // linger.
        clip.messageMask = kStateMessagesUnset;
        if (clip.clip != nullptr)
            WriteClipTime(clip, time, state, memory, input);
    }
    output.currentStateMessages = FrameMessage(input);
    // Stored after the clip loop, as in EvaluateState, and read as the previous time on the next
    // frame.
    memory.m_CurrentStatePreviousTime = time.time;
    for (UInt32 i = 0; i < motionSets; ++i)
        memory.m_MotionSetAutoWeightArray[i] = 1.0f;
    output.ikOnFeet = state.m_IKOnFeet;
}

// The captured clip pointers are only compared here, never followed, so a record released since
// the capture is not read. With a clip count of 0 the loop does not run and the answer is true, so
// the caller has to test the count.
bool SettledGraphHolds(const StateMachineOutput& output, StatePlayableGraph& graph)
{
    const SettledState& settled = output.settled;
    for (UInt32 i = 0; i < settled.clipCount; ++i)
    {
        PlayableHandle stateMixer = StateMixerOf(output, i, kCurrentSide, graph);
        if (stateMixer == nullptr || (i == 0 && stateMixer != settled.firstStateMixer) ||
            StateMixerOf(output, i, kNextSide, graph) != nullptr || graph.GetInputCount(stateMixer) != 1 ||
            graph.GetClipParameters(graph.GetInput(stateMixer, 0)) != settled.clips[i])
            return false;
    }
    return true;
}

bool EvaluateSettledState(const StateConstant& state, const StateMachineInput& input, StateMachineMemory& memory,
                          StateMachineOutput& output)
{
    // The tests run from cheap to costly, with the walk over the graph last. A false result has
    // changed nothing, so the caller can go on to the full evaluation with the same input.
    if (output.settled.clipCount == 0 || &state != output.settled.state || !SettledStateHoldsInMachine(output, memory) ||
        !SettledGraphHolds(output, *input.graph))
        return false;
    AdvanceSettledState(input, memory, output);
    return true;
}
} // namespace torvane
