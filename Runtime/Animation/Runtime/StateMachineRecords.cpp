#include "Runtime/Animation/Runtime/StateMachineRecords.h"

#include <algorithm>

#include "Runtime/Animation/Runtime/Allocators.h"

namespace torvane
{
BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    return memory::NewRecord<BlendTreeInput>(allocator);
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    allocator.Deallocate(input);
}

BlendTreeOutput* CreateBlendTreeOutput(UInt32 capacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = memory::NewRecord<BlendTreeOutput>(allocator);
    if (output == nullptr || capacity == 0)
        return output;
    output->leaves = memory::NewFilledArray(capacity, BlendTreeLeaf{}, allocator);
    if (output->leaves == nullptr)
    {
        DestroyBlendTreeOutput(output, allocator);
        return nullptr;
    }
    output->capacity = capacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->leaves);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(UInt32 nodeCount, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = memory::NewRecord<BlendTreeWorkspace>(allocator);
    if (workspace == nullptr || nodeCount == 0)
        return workspace;
    workspace->nodeWeights = memory::NewFilledArray(nodeCount, 0.0f, allocator);
    workspace->childWeights = memory::NewFilledArray(nodeCount, 0.0f, allocator);
    workspace->integers = memory::NewFilledArray(nodeCount, SInt32(0), allocator);
    workspace->points = static_cast<float*>(allocator.Allocate(UInt64(nodeCount) * 2 * sizeof(float), alignof(float)));
    if (!workspace->nodeWeights || !workspace->childWeights || !workspace->integers || !workspace->points)
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    allocator.Deallocate(workspace->nodeWeights);
    allocator.Deallocate(workspace->childWeights);
    allocator.Deallocate(workspace->integers);
    allocator.Deallocate(workspace->points);
    allocator.Deallocate(workspace);
}

BlendTreeWorkspaceSet* CreateBlendTreeWorkspaceSet(UInt32 motionSetCount, UInt32 nodeCapacity, UInt32 leafCapacity,
                                                   memory::Allocator& allocator)
{
    BlendTreeWorkspaceSet* set = memory::NewRecord<BlendTreeWorkspaceSet>(allocator);
    if (set == nullptr || motionSetCount == 0)
        return set;
    set->inputs = memory::NewFilledArray(motionSetCount, static_cast<BlendTreeInput*>(nullptr), allocator);
    set->outputs = memory::NewFilledArray(motionSetCount, static_cast<BlendTreeOutput*>(nullptr), allocator);
    set->workspaces = memory::NewFilledArray(motionSetCount, static_cast<BlendTreeWorkspace*>(nullptr), allocator);
    bool built = set->inputs && set->outputs && set->workspaces;
    if (built)
        set->count = motionSetCount;
    for (UInt32 i = 0; built && i < motionSetCount; ++i)
    {
        set->inputs[i] = CreateBlendTreeInput(allocator);
        set->outputs[i] = CreateBlendTreeOutput(leafCapacity, allocator);
        set->workspaces[i] = CreateBlendTreeWorkspace(nodeCapacity, allocator);
        built = set->inputs[i] && set->outputs[i] && set->workspaces[i];
    }
    if (!built)
    {
        DestroyBlendTreeWorkspaceSet(set, allocator);
        return nullptr;
    }
    return set;
}

void DestroyBlendTreeWorkspaceSet(BlendTreeWorkspaceSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    for (UInt32 i = 0; i < set->count; ++i)
    {
        DestroyBlendTreeInput(set->inputs[i], allocator);
        DestroyBlendTreeOutput(set->outputs[i], allocator);
        DestroyBlendTreeWorkspace(set->workspaces[i], allocator);
    }
    allocator.Deallocate(set->inputs);
    allocator.Deallocate(set->outputs);
    allocator.Deallocate(set->workspaces);
    allocator.Deallocate(set);
}

StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator)
{
    return memory::NewRecord<StateMachineOutput>(allocator);
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    allocator.Deallocate(output);
}

UInt32 LargestBlendTreeNodeCount(const StateMachineConstant& stateMachine)
{
    UInt32 largest = 0;
    for (const OffsetPtr<StateConstant>& state : stateMachine.m_StateConstantArray)
    {
        if (state.IsNull())
            continue;
        const UInt32 motionSets = std::min(stateMachine.m_MotionSetCount, state->m_BlendTreeConstantIndexArray.size());
        for (UInt32 set = 0; set < motionSets; ++set)
        {
            const SInt32 tree = state->m_BlendTreeConstantIndexArray[set];
            if (tree >= 0 && UInt32(tree) < state->m_BlendTreeConstantArray.size() &&
                !state->m_BlendTreeConstantArray[UInt32(tree)].IsNull())
                largest = std::max(largest, state->m_BlendTreeConstantArray[UInt32(tree)]->m_NodeArray.size());
        }
    }
    return largest;
}

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine, UInt32 leafCapacity,
                                                   memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = memory::NewRecord<StateMachineWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    workspace->blendTrees = CreateBlendTreeWorkspaceSet(stateMachine.m_MotionSetCount,
                                                        LargestBlendTreeNodeCount(stateMachine), leafCapacity, allocator);
    if (workspace->blendTrees == nullptr)
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroyBlendTreeWorkspaceSet(workspace->blendTrees, allocator);
    allocator.Deallocate(workspace);
}
} // namespace torvane
