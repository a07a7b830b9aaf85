#pragma once
// The controller constant: the compiled, read-only form of an animator
// controller, a relocatable blob (see OffsetPtr.h) in the controller's
// chained allocator. It holds the layers, the state machines with their
// states, transitions, conditions and entry/exit selectors, the blend trees
// that give each state its motion, the parameter table and the parameters'
// default values. Arrays of records hold one pointer per record.
//
// Destination codes (m_DestinationState, m_Destination): 0xFFFFFFFF none;
// below 30000 a state index; 30000 and above the selector (code - 30000).
// A blend tree's node 0 is its root and every node precedes its children;
// a leaf's m_ClipID indexes the owning controller's clip list.
//
// Stored data is outside input: ValidateControllerConstant tells whether
// every index and count stays inside what it names, so that the
// evaluation may trust it.
//
// Threading: read-only once loaded; any number of readers.
#include <string>
#include <type_traits>

#include "Runtime/Animation/Runtime/ValueArray.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Serialize/Transfer/OffsetPtr.h"

class SafeReadTransfer;

namespace torvane
{
constexpr UInt32 kNoDestination = 0xFFFFFFFFu;
constexpr UInt32 kSelectorStateEncoding = 30000;

enum LayerBlendingMode : SInt32
{
    kLayerBlendingOverride = 0,
    kLayerBlendingAdditive = 1, // any other value mixes as override
};

enum BlendTreeType : UInt32
{
    kBlendTreeSimple1D = 0,
    kBlendTreeSimpleDirectional2D = 1,
    kBlendTreeFreeformDirectional2D = 2,
    kBlendTreeFreeformCartesian2D = 3,
    kBlendTreeDirect = 4,
};

struct ConditionConstant
{
    UInt32 m_ConditionMode = 1;
    UInt32 m_EventID = 0; // the parameter tested
    float m_EventThreshold = 0.0f;
    float m_ExitTime = 0.0f; // carried, not read

    static const char* GetTypeString() { return "ConditionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
    }
};

struct alignas(8) TransitionConstant
{
    OffsetPtrArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    UInt32 m_DestinationState = 0;
    UInt32 m_FullPathID = 0;
    UInt32 m_ID = 0;
    UInt32 m_UserID = 0;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    SInt32 m_InterruptionSource = 0; // 0 none, 1 source, 2 destination, 3 source then destination, 4 the reverse
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;

    static const char* GetTypeString() { return "TransitionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionConstantArray, "m_ConditionConstantArray");
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_UserID, "m_UserID");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
        transfer.Transfer(m_HasExitTime, "m_HasExitTime");
        transfer.Transfer(m_HasFixedDuration, "m_HasFixedDuration");
        transfer.Align();
        transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
        transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
        transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
        transfer.Align();
    }
};

struct alignas(8) SelectorTransitionConstant
{
    UInt32 m_Destination = 0;
    OffsetPtrArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;

    static const char* GetTypeString() { return "SelectorTransitionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Destination, "m_Destination");
        transfer.Transfer(m_ConditionConstantArray, "m_ConditionConstantArray");
    }
};

struct alignas(8) SelectorStateConstant
{
    OffsetPtrArray<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    UInt32 m_FullPathID = 0;
    bool m_IsEntry = false;

    static const char* GetTypeString() { return "SelectorStateConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_TransitionConstantArray, "m_TransitionConstantArray");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_IsEntry, "m_IsEntry");
        transfer.Align();
    }
};

struct alignas(8) Blend1dDataConstant
{
    OffsetPtrArray<float> m_ChildThresholdArray; // one per child, ascending

    static const char* GetTypeString() { return "Blend1dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
    }
};

struct alignas(8) MotionNeighborList
{
    OffsetPtrArray<UInt32> m_NeighborArray;

    static const char* GetTypeString() { return "MotionNeighborList"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NeighborArray, "m_NeighborArray");
    }
};

// Pair arrays hold the pair (i, j) at j x (child count) + i.
struct alignas(8) Blend2dDataConstant
{
    OffsetPtrArray<Vector2f> m_ChildPositionArray;
    OffsetPtrArray<float> m_ChildMagnitudeArray;
    OffsetPtrArray<Vector2f> m_ChildPairVectorArray;
    OffsetPtrArray<float> m_ChildPairAvgMagInvArray;
    OffsetPtrArray<MotionNeighborList> m_ChildNeighborListArray;

    static const char* GetTypeString() { return "Blend2dDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildPositionArray, "m_ChildPositionArray");
        transfer.Transfer(m_ChildMagnitudeArray, "m_ChildMagnitudeArray");
        transfer.Transfer(m_ChildPairVectorArray, "m_ChildPairVectorArray");
        transfer.Transfer(m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray");
        transfer.Transfer(m_ChildNeighborListArray, "m_ChildNeighborListArray");
    }
};

struct alignas(8) BlendDirectDataConstant
{
    OffsetPtrArray<UInt32> m_ChildBlendEventIDArray; // float parameter per child
    bool m_NormalizedBlendValues = false;

    static const char* GetTypeString() { return "BlendDirectDataConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ChildBlendEventIDArray, "m_ChildBlendEventIDArray");
        transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
        transfer.Align();
    }
};

struct alignas(8) BlendTreeNodeConstant
{
    UInt32 m_BlendType = kBlendTreeSimple1D;
    UInt32 m_BlendEventID = 0xFFFFFFFFu;
    UInt32 m_BlendEventYID = 0xFFFFFFFFu;
    OffsetPtrArray<UInt32> m_ChildIndices; // into the tree's node array; empty for a leaf
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    UInt32 m_ClipID = 0xFFFFFFFFu; // leaf: index in the controller's clip list
    float m_Duration = 0.0f;       // seconds
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
        transfer.Transfer(m_ChildIndices, "m_ChildIndices");
        transfer.Transfer(m_Blend1dData, "m_Blend1dData");
        transfer.Transfer(m_Blend2dData, "m_Blend2dData");
        transfer.Transfer(m_BlendDirectData, "m_BlendDirectData");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_Duration, "m_Duration");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
        // Version 1 kept the thresholds on the node itself.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (transfer.IsVersionSmallerOrEqual(1))
                ReadNodeLevelThresholds(transfer);
    }
    void ReadNodeLevelThresholds(SafeReadTransfer& transfer);
};

struct alignas(8) BlendTreeConstant
{
    OffsetPtrArray<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;

    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NodeArray, "m_NodeArray");
    }
};

struct alignas(8) StateConstant
{
    OffsetPtrArray<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    OffsetPtrArray<SInt32> m_BlendTreeConstantIndexArray; // per motion set; -1 for no motion
    OffsetPtrArray<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    UInt32 m_NameID = 0;
    UInt32 m_PathID = 0;
    UInt32 m_FullPathID = 0;
    UInt32 m_TagID = 0;
    UInt32 m_SpeedParamID = 0;
    UInt32 m_MirrorParamID = 0;
    UInt32 m_CycleOffsetParamID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "StateConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_TransitionConstantArray, "m_TransitionConstantArray");
        transfer.Transfer(m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray");
        transfer.Transfer(m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
        transfer.Transfer(m_NameID, "m_NameID");
        transfer.Transfer(m_PathID, "m_PathID");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_TagID, "m_TagID");
        transfer.Transfer(m_SpeedParamID, "m_SpeedParamID");
        transfer.Transfer(m_MirrorParamID, "m_MirrorParamID");
        transfer.Transfer(m_CycleOffsetParamID, "m_CycleOffsetParamID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
        transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
        transfer.Transfer(m_Loop, "m_Loop");
        transfer.Transfer(m_Mirror, "m_Mirror");
        transfer.Align();
        // Version 1 cycle offsets meant something else; they start over at 0.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            if (transfer.IsVersionSmallerOrEqual(1))
                m_CycleOffset = 0.0f;
    }
};

struct alignas(8) StateMachineConstant
{
    OffsetPtrArray<OffsetPtr<StateConstant>> m_StateConstantArray;
    OffsetPtrArray<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    OffsetPtrArray<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    UInt32 m_DefaultState = 0;
    UInt32 m_MotionSetCount = 0; // the owning layer's set and one per layer synchronized with it

    static const char* GetTypeString() { return "StateMachineConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateConstantArray, "m_StateConstantArray");
        transfer.Transfer(m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray");
        transfer.Transfer(m_SelectorStateConstantArray, "m_SelectorStateConstantArray");
        transfer.Transfer(m_DefaultState, "m_DefaultState");
        transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
    }
};

// The humanoid body parts a layer affects, 96 bits.
struct HumanPoseMask
{
    UInt32 word0 = 0;
    UInt32 word1 = 0;
    UInt32 word2 = 0;

    static const char* GetTypeString() { return "HumanPoseMask"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(word0, "word0");
        transfer.Transfer(word1, "word1");
        transfer.Transfer(word2, "word2");
    }
};

struct SkeletonMaskElement
{
    UInt32 m_PathHash = 0; // ID of a transform path
    float m_Weight = 0.0f;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PathHash, "m_PathHash");
        transfer.Transfer(m_Weight, "m_Weight");
    }
};

struct alignas(8) SkeletonMask
{
    OffsetPtrArray<SkeletonMaskElement> m_Data; // empty: no mask

    static const char* GetTypeString() { return "SkeletonMask"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Data, "m_Data");
    }
};

struct alignas(8) LayerConstant
{
    UInt32 m_StateMachineIndex = 0;
    UInt32 m_StateMachineMotionSetIndex = 0; // 0 for the owning layer, higher for a synchronized one
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    UInt32 m_Binding = 0; // carried
    SInt32 m_LayerBlendingMode = kLayerBlendingOverride;
    float m_DefaultWeight = 0.0f;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    bool IsAdditive() const { return m_LayerBlendingMode == kLayerBlendingAdditive; }

    static const char* GetTypeString() { return "LayerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        transfer.Transfer(m_BodyMask, "m_BodyMask");
        transfer.Transfer(m_SkeletonMask, "m_SkeletonMask");
        transfer.Transfer(m_Binding, "m_Binding");
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_IKPass, "m_IKPass");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
        transfer.Align();
    }
};

struct alignas(8) ControllerConstant
{
    OffsetPtrArray<OffsetPtr<LayerConstant>> m_LayerArray;
    OffsetPtrArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;  // the parameters
    OffsetPtr<ValueArray> m_DefaultValues;   // their defaults, in the arrays m_Values indexes

    static const char* GetTypeString() { return "ControllerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LayerArray, "m_LayerArray");
        transfer.Transfer(m_StateMachineArray, "m_StateMachineArray");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_DefaultValues, "m_DefaultValues");
    }
};

// Empty when every index of the constant stays inside what it names: each
// layer's state machine and motion set, each default state and transition
// destination, each selector, each blend tree index, node child and clip
// (below `clipCount`), each per-child and pair array's length, each
// parameter's slot in the default values, and the default values' counts
// per kind; otherwise what breaks it.
std::string ValidateControllerConstant(const ControllerConstant& constant, UInt32 clipCount);
} // namespace torvane
