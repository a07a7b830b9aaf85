/*
 * Checks a loaded controller constant before evaluation indexes into it, and fills in the 1D blend
 * data of older nodes while they are read. ValidateControllerConstant goes from the layers to the
 * state machines, their states, blend trees and nodes, then to the parameters. Each helper returns
 * an empty string when its part holds, otherwise a description of the problem, and the first
 * problem found ends the walk. Null records are ruled out before anything dereferences them, so
 * the order of the checks matters. Nothing is changed or repaired by the validation.
 */
#include "Runtime/Animation/Runtime/ControllerConstant.h"

#include <new>

#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace torvane
{
// Runs at the end of BlendTreeNodeConstant::Transfer for version 1 data, where the thresholds are
// a field of the node. They are read under the same field name, but into the separate 1D record
// that the rest of the code expects.
void BlendTreeNodeConstant::ReadNodeLevelThresholds(SafeReadTransfer& transfer)
{
    if (m_Blend1dData.IsNull())
    {
        // The record has to live in the blob's own allocator like the other records the node
        // points to, hence the placement new.
        memory::Allocator* allocator = transfer.GetBlobAllocator();
        void* memory = allocator ? allocator->Allocate(sizeof(Blend1dDataConstant), alignof(Blend1dDataConstant)) : nullptr;
        // Without memory the pointer stays null; CheckBlendNode then refuses the node if it is a
        // 1D node with children.
        if (memory == nullptr)
            return;
        m_Blend1dData.Set(new (memory) Blend1dDataConstant());
    }
    transfer.Transfer(m_Blend1dData->m_ChildThresholdArray, "m_ChildThresholdArray");
}

namespace
{
// Builds the start of a message; callers may append numbers, as in "layer 2 runs the state machine
// 5 of 3".
std::string Text(const char* what, UInt64 index, const char* problem)
{
    return std::string(what) + " " + std::to_string(index) + " " + problem;
}

// True at the first null record. An empty array has none, so it passes.
template<class T>
bool AnyNull(const OffsetPtrArray<OffsetPtr<T>>& records)
{
    for (const OffsetPtr<T>& record : records)
        if (record.IsNull())
            return true;
    return false;
}

// Whether a destination code names something the machine has. With 2 selectors, 30001 is selector
// 1 and passes, while 30002 gives 2 and fails.
bool DestinationInside(UInt32 code, const StateMachineConstant& machine)
{
    // Has to come first: 0xFFFFFFFF is above the selector base too and would be taken for a huge
    // selector index.
    if (code == kNoDestination)
        return true;
    if (code < kSelectorStateEncoding)
        return code < machine.m_StateConstantArray.size();
    return code - kSelectorStateEncoding < machine.m_SelectorStateConstantArray.size();
}

// Shared by the transitions of a state and the any-state transitions; both lead into the same
// machine.
std::string CheckTransitions(const OffsetPtrArray<OffsetPtr<TransitionConstant>>& transitions,
                             const StateMachineConstant& machine)
{
    if (AnyNull(transitions))
        return "a transition is missing";
    for (const OffsetPtr<TransitionConstant>& transition : transitions)
    {
        if (AnyNull(transition->m_ConditionConstantArray))
            return "a condition is missing";
        if (!DestinationInside(transition->m_DestinationState, machine))
            return "a transition leads to " + std::to_string(transition->m_DestinationState) + " of " +
                   std::to_string(machine.m_StateConstantArray.size()) + " states and " +
                   std::to_string(machine.m_SelectorStateConstantArray.size()) + " selectors";
    }
    return {};
}

// Checks one node against its tree and the clip list: child links, clip, then the data its blend
// type needs.
std::string CheckBlendNode(const BlendTreeNodeConstant& node, UInt32 index, UInt32 nodeCount, UInt32 clipCount)
{
    const UInt32 children = node.m_ChildIndices.size();
    // A child must come after its parent, so following child links always moves forward and ends;
    // a node can't reach itself. In a tree of 4 nodes, node 1 may only name 2 or 3.
    for (UInt32 child : node.m_ChildIndices)
        if (child <= index || child >= nodeCount)
            return Text("blend tree node", index, "has a child index outside the tree");
    // Checked for nodes with children as well as for leaves; 0xFFFFFFFF stands for no clip.
    if (node.m_ClipID != 0xFFFFFFFFu && node.m_ClipID >= clipCount)
        return Text("blend tree node", index, "names the clip ") + std::to_string(node.m_ClipID) + " of " +
               std::to_string(clipCount);
    // A leaf blends nothing, so its blend type and blend data are not looked at.
    if (children == 0)
        return {};
    // Widened before multiplying: 65536 children would give 0 in 32 bits, and empty pair arrays
    // would pass.
    const UInt64 pairs = UInt64(children) * children;
    switch (node.m_BlendType)
    {
    case kBlendTreeSimple1D:
        if (node.m_Blend1dData.IsNull() || node.m_Blend1dData->m_ChildThresholdArray.size() != children)
            return Text("blend tree node", index, "does not hold one threshold per child");
        return {};
    case kBlendTreeSimpleDirectional2D:
    case kBlendTreeFreeformDirectional2D:
    case kBlendTreeFreeformCartesian2D:
    {
        const Blend2dDataConstant* data = node.m_Blend2dData.Get();
        if (data == nullptr || data->m_ChildPositionArray.size() != children)
            return Text("blend tree node", index, "does not hold one position per child");
        // This type needs positions only; the two freeform types go on to the pair arrays and
        // neighbour lists.
        if (node.m_BlendType == kBlendTreeSimpleDirectional2D)
            return {};
        // Magnitudes are required for the directional type alone; a cartesian node may come
        // without them.
        if (node.m_BlendType == kBlendTreeFreeformDirectional2D && data->m_ChildMagnitudeArray.size() != children)
            return Text("blend tree node", index, "does not hold one magnitude per child");
        if (data->m_ChildPairVectorArray.size() != pairs || data->m_ChildPairAvgMagInvArray.size() != pairs)
            return Text("blend tree node", index, "does not hold a pair array of children x children");
        if (data->m_ChildNeighborListArray.size() != children)
            return Text("blend tree node", index, "does not hold one neighbour list per child");
        // Neighbours are positions among this node's children, not node indices. An empty list is
        // accepted.
        for (const MotionNeighborList& list : data->m_ChildNeighborListArray)
            for (UInt32 neighbour : list.m_NeighborArray)
                if (neighbour >= children)
                    return Text("blend tree node", index, "has a neighbour outside its children");
        return {};
    }
    case kBlendTreeDirect:
        if (node.m_BlendDirectData.IsNull() || node.m_BlendDirectData->m_ChildBlendEventIDArray.size() != children)
            return Text("blend tree node", index, "does not hold one parameter per child");
        return {};
    default:
        return Text("blend tree node", index, "has the unknown blend type ") + std::to_string(node.m_BlendType);
    }
}

// Checks a state's transitions, its blend tree indices, then each node of its trees.
std::string CheckState(const StateConstant& state, const StateMachineConstant& machine, UInt32 clipCount)
{
    if (std::string problem = CheckTransitions(state.m_TransitionConstantArray, machine); !problem.empty())
        return problem;
    if (AnyNull(state.m_BlendTreeConstantArray))
        return "a blend tree is missing";
    const UInt32 trees = state.m_BlendTreeConstantArray.size();
    // One index per motion set is the minimum. Together with the layer check in
    // ValidateControllerConstant, this keeps a layer's motion set index inside the array.
    if (state.m_BlendTreeConstantIndexArray.size() < machine.m_MotionSetCount)
        return "a state has fewer blend tree indices than motion sets";
    // Negative values other than -1 are refused before the cast to unsigned. With 2 trees, -1, 0
    // and 1 pass.
    for (SInt32 tree : state.m_BlendTreeConstantIndexArray)
        if (tree < -1 || (tree >= 0 && UInt32(tree) >= trees))
            return "a blend tree index is " + std::to_string(tree) + " of " + std::to_string(trees);
    for (const OffsetPtr<BlendTreeConstant>& tree : state.m_BlendTreeConstantArray)
    {
        if (AnyNull(tree->m_NodeArray))
            return "a blend tree node is missing";
        const UInt32 nodes = tree->m_NodeArray.size();
        for (UInt32 i = 0; i < nodes; ++i)
            if (std::string problem = CheckBlendNode(*tree->m_NodeArray[i], i, nodes, clipCount); !problem.empty())
                return problem;
    }
    return {};
}

// Checks everything one machine owns; its own arrays must be free of nulls before their records
// are visited.
std::string CheckStateMachine(const StateMachineConstant& machine, UInt32 clipCount)
{
    const UInt32 states = machine.m_StateConstantArray.size();
    if (AnyNull(machine.m_StateConstantArray) || AnyNull(machine.m_SelectorStateConstantArray))
        return "a state or selector is missing";
    // A machine without states has no default to check, so any value passes there.
    if (states > 0 && machine.m_DefaultState >= states)
        return "the default state is " + std::to_string(machine.m_DefaultState) + " of " + std::to_string(states);
    if (std::string problem = CheckTransitions(machine.m_AnyStateTransitionConstantArray, machine); !problem.empty())
        return problem;
    for (const OffsetPtr<SelectorStateConstant>& selector : machine.m_SelectorStateConstantArray)
    {
        if (AnyNull(selector->m_TransitionConstantArray))
            return "a selector transition is missing";
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector->m_TransitionConstantArray)
        {
            if (AnyNull(transition->m_ConditionConstantArray))
                return "a condition is missing";
            if (!DestinationInside(transition->m_Destination, machine))
                return "a selector leads to " + std::to_string(transition->m_Destination);
        }
    }
    for (const OffsetPtr<StateConstant>& state : machine.m_StateConstantArray)
        if (std::string problem = CheckState(*state, machine, clipCount); !problem.empty())
            return problem;
    return {};
}

// The default values' array that holds a kind, and its count; -1 for kinds without one.
SInt64 DefaultCount(const ValueArray* defaults, UInt32 kind)
{
    // Without default values every kind counts 0, so even slot 0 is out of range.
    if (defaults == nullptr)
        return 0;
    switch (kind)
    {
    case kFloatType: return defaults->m_FloatValues.size();
    case kInt32Type: return defaults->m_IntValues.size();
    case kBoolType:
    // Triggers have no array of their own; they share the one of the bools.
    case kTriggerType: return defaults->m_BoolValues.size();
    case kPositionType: return defaults->m_PositionValues.size();
    case kQuaternionType: return defaults->m_QuaternionValues.size();
    case kScaleType: return defaults->m_ScaleValues.size();
    default: return -1;
    }
}

// Compares the parameter table with the default values both ways: each slot must exist, and each
// array must be as long as the number of parameters described for it.
std::string CheckParameters(const ControllerConstant& constant)
{
    const ValueArray* defaults = constant.m_DefaultValues.Get();
    // How many values of each kind's array the table describes.
    UInt64 described[10] = {};
    if (!constant.m_Values.IsNull())
        for (const ValueConstant& value : constant.m_Values->m_ValueArray)
        {
            const SInt64 count = DefaultCount(defaults, value.m_Type);
            // A kind without an array has no slot to check and is not counted, which also keeps it
            // from indexing `described`.
            if (count < 0)
                continue;
            if (value.m_Index >= count)
                return "the parameter " + std::to_string(value.m_ID) + " has the slot " + std::to_string(value.m_Index) +
                       " of " + std::to_string(count);
            // Triggers count as bools: 2 bools and 1 trigger require 3 bool values.
            ++described[value.m_Type == kTriggerType ? kBoolType : value.m_Type];
        }
    // Without a parameter table all counts stay 0, so only empty or absent defaults pass.
    for (UInt32 kind : {kFloatType, kInt32Type, kBoolType, kPositionType, kQuaternionType, kScaleType})
        if (UInt64(DefaultCount(defaults, kind)) != described[kind])
            return "the default values hold " + std::to_string(DefaultCount(defaults, kind)) + " values of kind " +
                   std::to_string(kind) + " for " + std::to_string(described[kind]) + " parameters";
    return {};
}
} // namespace

std::string ValidateControllerConstant(const ControllerConstant& constant, UInt32 clipCount)
{
    // Covers both arrays up front, as the loops below dereference their entries.
    if (AnyNull(constant.m_LayerArray) || AnyNull(constant.m_StateMachineArray))
        return "a layer or state machine is missing";
    const UInt32 machines = constant.m_StateMachineArray.size();
    for (UInt32 i = 0; i < constant.m_LayerArray.size(); ++i)
    {
        const LayerConstant& layer = *constant.m_LayerArray[i];
        // Must precede the lookup of the machine, which the motion set check needs.
        if (layer.m_StateMachineIndex >= machines)
            return Text("layer", i, "runs the state machine ") + std::to_string(layer.m_StateMachineIndex) + " of " +
                   std::to_string(machines);
        const StateMachineConstant& machine = *constant.m_StateMachineArray[layer.m_StateMachineIndex];
        if (layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
            return Text("layer", i, "plays the motion set ") + std::to_string(layer.m_StateMachineMotionSetIndex) +
                   " of " + std::to_string(machine.m_MotionSetCount);
    }
    // Goes over all machines, including those no layer runs.
    for (const OffsetPtr<StateMachineConstant>& machine : constant.m_StateMachineArray)
        if (std::string problem = CheckStateMachine(*machine, clipCount); !problem.empty())
            return problem;
    return CheckParameters(constant);
}
} // namespace torvane
