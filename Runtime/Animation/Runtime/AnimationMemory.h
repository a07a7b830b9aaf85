#pragma once
// The state one animated character keeps from one evaluation to the next:
// the avatar memory (one per Animator: the avatar's world transform, the
// feet and the feet pivot) and the controller memory (one per controller
// playable: each state machine's state, the layer weights and the
// parameter values). Both are blob records (see OffsetPtr.h) with no stored
// form of their own; besides being read and written by the evaluation they
// are copied as whole blobs: a recorder keeps a copy per frame (CopyBlob),
// and playback restores one into the live owner.
//
// A memory record exists either built (by the create operations, every
// array a separate allocation) or as a blob copy (one block holding the
// record and everything it points to); its owner keeps track of which
// (MemoryBlock).
//
// Threading: a memory record belongs to its owner; one thread at a time.
#include <cstddef>

#include "Runtime/Animation/Runtime/AvatarConstant.h"
#include "Runtime/Animation/Runtime/ControllerConstant.h"
#include "Runtime/Animation/Runtime/ValueArray.h"
#include "Runtime/Animation/Runtime/Xform.h"

namespace torvane
{
struct alignas(16) AvatarMemory
{
    math::xform m_AvatarX; // the Animator sets it from its transform
    math::xform m_LeftFootX;
    math::xform m_RightFootX;
    math::float4 m_Pivot;        // feet pivot of the previous evaluation
    float m_PivotWeight = 0.5f;  // 0 left foot .. 1 right foot
    bool m_FirstEval = true;     // no pivot computed yet
    bool m_SkeletonPoseOutputReady = false;

    static const char* GetTypeString() { return "AvatarMemory"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AvatarX, "m_AvatarX");
        transfer.Transfer(m_LeftFootX, "m_LeftFootX");
        transfer.Transfer(m_RightFootX, "m_RightFootX");
        transfer.Transfer(m_Pivot, "m_Pivot");
        transfer.Transfer(m_PivotWeight, "m_PivotWeight");
        transfer.Transfer(m_FirstEval, "m_FirstEval");
        transfer.Transfer(m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
    }
};

// The next state, exit and transition fields first; what a settled frame
// reads and writes last, where the blob copy puts the motion-set weights
// right after it, so that a settled update touches one line or two.
struct alignas(8) StateMachineMemory
{
    UInt32 m_NextStateIndex = 0;
    UInt32 m_ExitStateIndex = 0;
    UInt32 m_TransitionSourceStateIndex = 0xFFFFFFFFu; // none
    UInt32 m_TransitionType = 1;
    float m_NextStatePreviousTime = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_NextStateSpeedModifier = 0.0f;
    float m_ExitStateSpeedModifier = 0.0f;
    float m_TransitionStartTime = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;

    UInt32 m_TransitionIndex = 0xFFFFFFFFu;            // none
    OffsetPtrArray<float> m_MotionSetAutoWeightArray; // one per motion set; its count is the motion set count
    UInt32 m_CurrentStateIndex = 0;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_CurrentStateSpeedModifier = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_InDynamicTransition = false;
    bool m_ActiveGotoState = false;
    bool m_FixedTransition = false;

    static const char* GetTypeString() { return "StateMachineMemory"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NextStateIndex, "m_NextStateIndex");
        transfer.Transfer(m_ExitStateIndex, "m_ExitStateIndex");
        transfer.Transfer(m_TransitionSourceStateIndex, "m_TransitionSourceStateIndex");
        transfer.Transfer(m_TransitionType, "m_TransitionType");
        transfer.Transfer(m_NextStatePreviousTime, "m_NextStatePreviousTime");
        transfer.Transfer(m_NextStateDuration, "m_NextStateDuration");
        transfer.Transfer(m_ExitStateDuration, "m_ExitStateDuration");
        transfer.Transfer(m_NextStateSpeedModifier, "m_NextStateSpeedModifier");
        transfer.Transfer(m_ExitStateSpeedModifier, "m_ExitStateSpeedModifier");
        transfer.Transfer(m_TransitionStartTime, "m_TransitionStartTime");
        transfer.Transfer(m_TransitionTime, "m_TransitionTime");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_TransitionIndex, "m_TransitionIndex");
        transfer.Transfer(m_MotionSetAutoWeightArray, "m_MotionSetAutoWeightArray");
        transfer.Transfer(m_CurrentStateIndex, "m_CurrentStateIndex");
        transfer.Transfer(m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
        transfer.Transfer(m_CurrentStateDuration, "m_CurrentStateDuration");
        transfer.Transfer(m_CurrentStateSpeedModifier, "m_CurrentStateSpeedModifier");
        transfer.Transfer(m_InInterruptedTransition, "m_InInterruptedTransition");
        transfer.Transfer(m_InTransition, "m_InTransition");
        transfer.Transfer(m_InDynamicTransition, "m_InDynamicTransition");
        transfer.Transfer(m_ActiveGotoState, "m_ActiveGotoState");
        transfer.Transfer(m_FixedTransition, "m_FixedTransition");
    }
};
// The settled fields and two motion-set weights after them fit one line.
static_assert(sizeof(StateMachineMemory) - offsetof(StateMachineMemory, m_TransitionIndex) + 2 * sizeof(float) <= 64);

struct alignas(8) ControllerMemory
{
    OffsetPtrArray<OffsetPtr<StateMachineMemory>> m_StateMachineMemory; // in the constant's order
    OffsetPtrArray<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values; // current parameter values
    UInt32 m_FirstEval = 0;         // 1 once advanced by a non-zero step
    bool m_InPlayback = false;      // a recorded state was restored into it

    static const char* GetTypeString() { return "ControllerMemory"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineMemory, "m_StateMachineMemory");
        transfer.Transfer(m_LayerWeights, "m_LayerWeights");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_FirstEval, "m_FirstEval");
        transfer.Transfer(m_InPlayback, "m_InPlayback");
    }
};

// The constant is not consulted; freed by giving the block back. Null when
// the allocator gives nothing.
AvatarMemory* CreateAvatarMemory(const AvatarConstant* constant, memory::Allocator& allocator);
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);

// No transition, the default state, zeroed motion set weights.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);

// Built form: a memory per state machine, the layers' default weights and
// the parameters' default values. Null when the allocator gives nothing
// (what was taken is given back).
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
// Releases a built memory; null is ignored.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
// A copy of `memory` as one block laid out for the frames that read it: the
// record, its state machine array and the layer weights first, then each
// state machine memory placed so that its settled fields and its motion-set
// weights share one cache line (a settled update reads those and nothing
// else of it), then the parameter values. Self-relative like a blob copy,
// freed by giving the block back, and at least as large as the blob copy
// of the same memory, so a recorded copy restores into it in place. Null
// when the allocator gives nothing; `*byteSize` is the block's size.
ControllerMemory* CompactControllerMemory(ControllerMemory& memory, memory::Allocator& allocator, size_t* byteSize);

// What an owner holds of a memory record: the record, the size of its block
// when it is a blob copy (0 when built) and which form it is in.
template<class Memory>
struct MemoryBlock
{
    Memory* memory = nullptr;
    UInt64 blockSize = 0;
    bool isBlobCopy = false;
};

// Restores a recorded copy into the owner's memory: in place when the
// owner's blob block has room, else into a new block of the copy's size
// (the old memory released as it was made). False, with the owner left
// without memory, when no block can be had. A restored controller memory
// has m_InPlayback set.
bool RestoreAvatarMemory(AvatarMemory& recorded, MemoryBlock<AvatarMemory>& owner, memory::Allocator& allocator);
bool RestoreControllerMemory(ControllerMemory& recorded, MemoryBlock<ControllerMemory>& owner,
                             memory::Allocator& allocator);
} // namespace torvane
