#pragma once
// The run-time records of blend tree and state machine evaluation, one set
// per state machine of a controller playable: per motion set a blend tree
// input (the parameters), an output (the weighted clip leaves and the
// effective duration) and a workspace (per-node scratch), the state
// machine's output (the state messages of this frame, its mixers) and its
// workspace.
//
// Every record comes from, and goes back to, the allocator the creator
// passes; destroys ignore null and free inner arrays before the record. A
// state machine's workspace holds its blend tree records in its own block
// (one allocation, freed with the workspace).
// Threading: one controller playable's evaluation at a time.
#include "Runtime/Animation/Runtime/ControllerConstant.h"
#include "Runtime/Animation/Runtime/ValueArray.h"

struct AnimationClipOverride;

namespace torvane
{
struct BlendTreeInput
{
    const ValueArrayConstant* values = nullptr;  // the controller's parameters
    const ValueArray* current = nullptr;         // their current values
};

struct BlendTreeLeaf
{
    float weight = 0.0f;
    SInt32 clipID = 0;  // -1 ends the list
    float speed = 1.0f;
    UInt8 mirror = 0;
    float cycleOffset = 0.0f;
    SInt32 leafIndex = 0;
};

struct BlendTreeOutput
{
    BlendTreeLeaf* leaves = nullptr;
    UInt32 capacity = 0;
    float duration = 0.0f;
};

// Arrays of n entries, n the largest node count the creator expects.
struct BlendTreeWorkspace
{
    float* nodeWeights = nullptr;
    float* childWeights = nullptr;
    SInt32* integers = nullptr;
    float* points = nullptr;  // two floats per child, not initialised
};

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(UInt32 capacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(UInt32 nodeCount, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

// Per motion set of one state machine.
struct BlendTreeWorkspaceSet
{
    BlendTreeInput** inputs = nullptr;
    BlendTreeOutput** outputs = nullptr;
    BlendTreeWorkspace** workspaces = nullptr;
    UInt32 count = 0;
};

// The state messages of a frame: bits 1 enter, 2 exit, 4 update, 8 move,
// 16 IK; 128 not yet set this frame.
constexpr SInt32 kStateMessagesUnset = 128;

constexpr SInt32 kStateMessageEnter = 25;   // enter, move, IK
constexpr SInt32 kStateMessageExit = 26;    // exit, move, IK
constexpr SInt32 kStateMessageUpdate = 28;  // update, move, IK
constexpr SInt32 kStateMachineMessageEnter = 32;
constexpr SInt32 kStateMachineMessageExit = 64;

// An opaque node of the controller playable's graph.
using PlayableHandle = void*;

struct StateClipParameters;

// The motion sets a settled state can have for the quick update.
constexpr UInt32 kSettledMotionSetCapacity = 2;

// What a full evaluation leaves of a settled current state (no transition,
// no swap, every motion set a tree of one clip playing on the only input of
// its state mixer) so the next settled frames advance the state's time
// without walking the graph, evaluating its blend trees or looking its
// parameters up. Valid while `clipCount` is not 0, the current state is
// `stateIndex` and the graph still plays it as captured (input 0 of the
// first state machine mixer is still `firstStateMixer`, each motion set's
// state mixer still holds its one clip: SettledGraphHolds); every full
// evaluation captures it again or clears it.
// The state it points at holds as long as the output does (a new constant
// brings a new workspace). Kept small so the output stays one line: a
// state whose index or parameter indices do not fit is not captured.
struct SettledState
{
    PlayableHandle firstStateMixer = nullptr;
    StateClipParameters* clips[kSettledMotionSetCapacity] = {};  // per motion set, its one clip playable's
    const StateConstant* state = nullptr;
    UInt16 stateIndex = 0;
    UInt8 clipCount = 0;  // the motion set count; 0 when nothing is captured
    // Neither the state nor the any-state has a transition: only a request
    // can move the machine on.
    bool transitionFree = false;
    // The state's speed, mirror and cycle offset parameters as indices into
    // the float, bool and float values; -1 for none (or of another kind).
    SInt8 speedParameter = -1;
    SInt8 mirrorParameter = -1;
    SInt8 cycleParameter = -1;
};
constexpr UInt32 kSettledStateIndexLimit = 0xFFFF;  // states above are not captured
constexpr SInt32 kSettledParameterIndexLimit = 127;  // likewise parameter indices

// Read and written every frame: one cache line per state machine.
struct alignas(64) StateMachineOutput
{
    SInt32 currentStateMessages = kStateMessagesUnset;
    SInt32 nextStateMessages = kStateMessagesUnset;
    bool ikOnFeet = false;
    bool interrupted = false;
    // The last transition finished: the next call moves the destination's
    // playables to input 0 first. Run-time only, so it lives here and not
    // in the stored memory.
    bool swapPending = false;
    // Off only in tests that hold the quick update of settled states
    // against the full evaluation.
    bool settledUpdateEnabled = true;
    PlayableHandle* stateMixers = nullptr;  // per motion set, set by the controller playable
    SettledState settled;
};
static_assert(sizeof(StateMachineOutput) == 64);

// A layer's pending state change (one per layer, filled by the animator's
// state-change calls, which also set the memory's m_ActiveGotoState).
struct GotoStateRequest
{
    UInt32 stateID = 0;  // 0: the current state
    float normalizedTime = 0.0f;
    float transitionDuration = 0.0f;
    float transitionTime = 0.0f;
    float timeOffset = 0.0f;  // seconds; consumed when applied
    bool fixedDuration = false;
};

// Sends state machine messages to the controller's behaviours; scripts run
// inside, so the controller may be gone afterwards.
class StateMachineMessageSender
{
public:
    virtual ~StateMachineMessageSender() = default;
    virtual void SendStateMachineMessage(UInt32 fullPathID, SInt32 layerIndex, SInt32 message) = 0;
    virtual bool IsControllerValid() const = 0;
};

struct AnimationClipSet;
class StatePlayableGraph;

// Built per call by the controller playable.
struct StateMachineInput
{
    float deltaTime = 0.0f;  // seconds
    const ::AnimationClipOverride* clipOverrides = nullptr;
    UInt32 clipOverrideCount = 0;
    const AnimationClipSet* clipTable = nullptr;  // the controller's clips, may be null
    float speed = 1.0f;                           // the animator's
    ValueArray* values = nullptr;                 // parameter values
    const ValueArrayConstant* valueConstant = nullptr;  // the parameters' constant
    const float* motionSetWeights = nullptr;      // per motion set, for the durations
    GotoStateRequest* gotoRequest = nullptr;      // of the machine's main layer
    SInt32 evaluationMarker = 0;                  // 1 on the controller's first evaluation
    StateMachineMessageSender* messageSender = nullptr;
    SInt32 layerIndex = 0;
    memory::Allocator* allocator = nullptr;  // for the playables made during the call
    StatePlayableGraph* graph = nullptr;     // the controller playable's graph operations
};
StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

struct StateMachineWorkspace
{
    BlendTreeWorkspaceSet* blendTrees = nullptr;
    UInt8* triggerResetFlags = nullptr;  // the caller's, one per bool value
};
// The largest node count of a blend tree any state uses for a motion set
// of the machine (0 without any).
UInt32 LargestBlendTreeNodeCount(const StateMachineConstant& stateMachine);
// Blend tree records for the machine's motion sets, each sized for its
// largest blend tree, with `leafCapacity` leaves.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine, UInt32 leafCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
} // namespace torvane
