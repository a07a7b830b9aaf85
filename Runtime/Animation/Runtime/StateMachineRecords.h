#pragma once
// The run-time records of blend tree and state machine evaluation, one set
// per state machine of a controller playable: per motion set a blend tree
// input (the parameters), an output (the weighted clip leaves and the
// effective duration) and a workspace (per-node scratch), the state
// machine's output (the state messages of this frame, its mixers) and its
// workspace.
//
// Every record comes from, and goes back to, the allocator the creator
// passes; destroys ignore null and free inner arrays before the record.
// Threading: one controller playable's evaluation at a time.
#include "Runtime/Animation/Runtime/ControllerConstant.h"
#include "Runtime/Animation/Runtime/ValueArray.h"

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
BlendTreeWorkspaceSet* CreateBlendTreeWorkspaceSet(UInt32 motionSetCount, UInt32 nodeCapacity, UInt32 leafCapacity,
                                                   memory::Allocator& allocator);
void DestroyBlendTreeWorkspaceSet(BlendTreeWorkspaceSet* set, memory::Allocator& allocator);

// The state messages of a frame: bits 1 enter, 2 exit, 4 update, 8 move,
// 16 IK; 128 not yet set this frame.
constexpr SInt32 kStateMessagesUnset = 128;

struct StateMachineOutput
{
    bool ikOnFeet = false;
    SInt32 currentStateMessages = kStateMessagesUnset;
    SInt32 nextStateMessages = kStateMessagesUnset;
    void* stateMixers = nullptr;  // the per-motion-set mixers, set by the controller playable
    bool interrupted = false;
};
StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

struct StateMachineWorkspace
{
    BlendTreeWorkspaceSet* blendTrees = nullptr;
    const ValueArrayConstant* valueConstant = nullptr;  // set by the caller
    UInt8* triggerResetFlags = nullptr;                  // the caller's, one per bool value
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
