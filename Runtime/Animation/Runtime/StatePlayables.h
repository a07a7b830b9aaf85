#pragma once
// State evaluation: turns a state of a controller's state machine into
// playables and keeps them up to date. Per motion set a state mixer whose
// inputs are one clip playable per clip leaf of the state's blend tree hangs
// on the motion set's state machine mixer (input 0 the current state, side
// 1; input 1 the next state, side 0). Each frame the state's blend trees set
// the mixer's input weights, its normalized time advances, and time,
// duration, speed, mirroring, cycle offset, the state's identity and the
// due state messages go into its clip playables.
//
// The playables themselves belong to the controller playable: it hands the
// graph operations in as a StatePlayableGraph, and every playable made
// during an evaluation comes from the allocator of the evaluation input.
// Threading: one controller's evaluation at a time.
#include "Runtime/Animation/Runtime/AnimationMemory.h"
#include "Runtime/Animation/Runtime/StateMachineRecords.h"

class AnimationClip;

namespace torvane
{
struct AnimationClipSet;

// What a clip playable carries of the state that plays it.
struct StateClipParameters
{
    AnimationClip* clip = nullptr;
    float clipTime = 0.0f;          // seconds from the clip's start
    float previousClipTime = 0.0f;  // seconds
    float speed = 1.0f;
    bool mirror = false;
    float cycleOffset = 0.0f;
    bool writeDefaultValues = true;
    StateMachineMemory* stateMachineMemory = nullptr;
    UInt32 stateNameHash = 0;
    UInt32 statePathHash = 0;
    UInt32 stateFullPathHash = 0;
    UInt32 stateTagHash = 0;
    float normalizedTime = 0.0f;
    float stateDuration = 0.0f;  // seconds at the present speed
    float stateSpeed = 0.0f;
    float speedMultiplier = 0.0f;
    bool loop = false;
    SInt32 messageMask = kStateMessagesUnset;
};

// The graph operations state evaluation needs, on opaque playable nodes.
class StatePlayableGraph
{
public:
    virtual ~StatePlayableGraph() = default;
    virtual SInt32 GetInputCount(PlayableHandle playable) const = 0;
    // Null for an empty input or one out of range.
    virtual PlayableHandle GetInput(PlayableHandle playable, SInt32 input) const = 0;
    // -1 for an input out of range.
    virtual float GetInputWeight(PlayableHandle playable, SInt32 input) const = 0;
    // Negative weights and inputs out of range are ignored.
    virtual void SetInputWeight(PlayableHandle playable, SInt32 input, float weight) = 0;
    // Input -1 appends an input of weight 1.
    virtual void Connect(PlayableHandle source, PlayableHandle destination, SInt32 input) = 0;
    virtual void Disconnect(PlayableHandle destination, SInt32 input) = 0;
    // Releases the tree under `playable` and gives every node back.
    virtual void DestroyTree(PlayableHandle playable, memory::Allocator& allocator) = 0;
    virtual PlayableHandle CreateMixer(memory::Allocator& allocator) = 0;
    virtual PlayableHandle CreateClipPlayable(AnimationClip* clip, memory::Allocator& allocator) = 0;
    // A pose playable that records the pose its layer produced in the
    // previous evaluation and plays that pose from then on.
    virtual PlayableHandle CreateCapturePose(memory::Allocator& allocator) = 0;
    virtual void SetPlayState(PlayableHandle playable, SInt32 state) = 0;
    // The state record of a clip playable; null for any other playable.
    virtual StateClipParameters* GetClipParameters(PlayableHandle playable) = 0;
};

// The graph of one side: its output mask and the state machine mixers.
struct StateGraph
{
    SInt32* messages = nullptr;  // currentStateMessages or nextStateMessages
    const StateMachineOutput* output = nullptr;
};

constexpr SInt32 kCurrentSide = 1;  // input 0 of each state machine mixer
constexpr SInt32 kNextSide = 0;     // input 1

// The state's blend tree of motion set `motionSet`; null when it has none.
const BlendTreeConstant* GetBlendTreeConstant(const StateConstant& state, UInt32 motionSet);

// The mixer of one motion set with a clip playable per clip leaf (the
// clip's override when `input.clipOverrides` names one); no inputs without
// a blend tree.
PlayableHandle CreateStatePlayable(const StateConstant& state, UInt32 motionSet, const StateMachineInput& input);

// Builds side `side`'s state playables of every motion set and connects
// them; for the next side, what input 1 held is destroyed first.
void BuildStatePlayables(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                         StateMachineOutput& output, const StateMachineMemory& memory, SInt32 side);

// Moves the next state's playables to input 0, destroying the current ones.
void PromoteNextStatePlayables(StateMachineOutput& output, StateMachineMemory& memory, const StateMachineInput& input);

// Clip inputs of non-zero weight of the side's state mixer (the current
// side of an interrupted transition always counts 1).
UInt32 CountWeightedInputs(const StateMachineOutput& output, const StateMachineMemory& memory, UInt32 motionSet,
                           SInt32 side, const StatePlayableGraph& graph);

// Gives every clip input of the side's state mixers `mask`.
void BroadcastStateMessage(SInt32 mask, const StateMachineMemory& memory, const StateMachineOutput& output, SInt32 side,
                           StatePlayableGraph& graph);

// Sets the side's mixer weights and clip parameters from the state's blend
// trees; the state's duration in seconds at speed 1.
float EvaluateStateBlendTrees(const StateConstant& state, const StateGraph& graph, BlendTreeWorkspaceSet& blendTrees,
                              const ValueArrayConstant* valueConstant, const StateMachineInput& input, SInt32 side);

// Advances the state of side `side`; `requestFlag` starts it from the
// request the state machine applied in this call.
void EvaluateState(const ValueArrayConstant* valueConstant, const StateConstant& state, const StateMachineInput& input,
                   StateMachineMemory& memory, const StateGraph& graph, BlendTreeWorkspaceSet& blendTrees, SInt32 side,
                   bool requestFlag);

// After a full evaluation of the current state: remembers it in
// `output.settled` when it is settled (see SettledState), or forgets what
// was there.
void CaptureSettledState(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                         StateMachineOutput& output, const StateMachineMemory& memory,
                         const BlendTreeWorkspaceSet& blendTrees);

// Whether the settled state `output.settled` captured still holds for
// this frame as far as the machine goes: it has not left it (a transition,
// a request, a swap). The graph is checked apart (SettledGraphHolds, or a
// caller's own record that nothing below changed since it held).
inline bool SettledStateHoldsInMachine(const StateMachineOutput& output, const StateMachineMemory& memory)
{
    const SettledState& settled = output.settled;
    return settled.clipCount != 0 && settled.clipCount == memory.m_MotionSetAutoWeightArray.size() &&
           output.settledUpdateEnabled && settled.stateIndex == memory.m_CurrentStateIndex && !memory.m_InTransition &&
           !memory.m_InInterruptedTransition && !memory.m_InDynamicTransition && !memory.m_ActiveGotoState &&
           !output.swapPending;
}

// Whether the graph still plays the settled state as captured: each motion
// set's state machine mixer has the captured state mixer (for the first,
// `settled.firstStateMixer`) at input 0 and nothing at input 1, and that
// state mixer has one input, the clip playable of `settled.clips`.
bool SettledGraphHolds(const StateMachineOutput& output, StatePlayableGraph& graph);

// The quick update of a settled current state that holds: the same times,
// durations, clip records, messages and motion set weights as the full
// evaluation (the state machine mixers' state broadcast, EvaluateState and
// the weights' count), from what the capture resolved, without walking the
// graph or looking anything up.
void AdvanceSettledState(const StateMachineInput& input, StateMachineMemory& memory, StateMachineOutput& output);

// AdvanceSettledState when `state` is the settled state captured and it
// holds; false, doing nothing, otherwise.
bool EvaluateSettledState(const StateConstant& state, const StateMachineInput& input, StateMachineMemory& memory,
                          StateMachineOutput& output);
} // namespace torvane
