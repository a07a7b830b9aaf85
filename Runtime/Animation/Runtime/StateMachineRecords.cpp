/*
 * Creates and frees the records that blend tree and state machine evaluation work in, and finds
 * how many nodes the scratch arrays must hold. There are two ways of allocating. The blend tree
 * functions make a record and each of its arrays separately and undo a partial creation on
 * failure. A state machine's workspace is laid out in a single block by running the same layout
 * function twice, first to sum the size and then to build, so its inner records are pointers into
 * that block and are freed only with it.
 */
#include "Runtime/Animation/Runtime/StateMachineRecords.h"

#include <algorithm>
#include <cstddef>
#include <new>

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
    // A null here means the record itself failed; with capacity 0 the record is returned with null
    // leaves, which is a valid result.
    if (output == nullptr || capacity == 0)
        return output;
    output->leaves = memory::NewFilledArray(capacity, BlendTreeLeaf{}, allocator);
    if (output->leaves == nullptr)
    {
        DestroyBlendTreeOutput(output, allocator);
        return nullptr;
    }
    // Set only once the leaves exist, so a nonzero capacity implies an array of that length.
    output->capacity = capacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // The leaves go first because their pointer is read from the record freed next.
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
    // The count is widened before multiplying: 536870912 nodes need 4294967296 bytes, which would
    // wrap to 0 in 32 bits. The contents stay unset, unlike the three filled arrays.
    workspace->points = static_cast<float*>(allocator.Allocate(UInt64(nodeCount) * 2 * sizeof(float), alignof(float)));
    // The arrays are tested together, so on failure some may be set and others still null; the
    // destroy function takes the record in that state.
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
        // Bounded by both counts, since a state's index array may be shorter than the machine's
        // motion set count.
        const UInt32 motionSets = std::min(stateMachine.m_MotionSetCount, state->m_BlendTreeConstantIndexArray.size());
        for (UInt32 set = 0; set < motionSets; ++set)
        {
            const SInt32 tree = state->m_BlendTreeConstantIndexArray[set];
            // The sign is tested before the cast, as -1 would turn into 4294967295. Indices out of
            // range and null trees add nothing to the result.
            if (tree >= 0 && UInt32(tree) < state->m_BlendTreeConstantArray.size() &&
                !state->m_BlendTreeConstantArray[UInt32(tree)].IsNull())
                largest = std::max(largest, state->m_BlendTreeConstantArray[UInt32(tree)]->m_NodeArray.size());
        }
    }
    return largest;
}

namespace
{
// Lays consecutive aligned pieces out in one block: a first pass without a
// block only sums the size, a second with the same calls builds the pieces
// (each element value-initialised) in the block.
class RecordBlock
{
public:
    explicit RecordBlock(char* block) : m_Block(block) {}

    // `count` elements (none: null), or their size only in the first pass.
    template<class T>
    T* Take(UInt64 count)
    {
        if (count == 0)
            return nullptr;
        // Rounds the offset up to T's alignment: at offset 20, a type aligned to 8 starts at (20 +
        // 7) / 8 * 8 = 24. This aligns the address only if the block's start is aligned at least
        // as strictly as T.
        m_Size = (m_Size + alignof(T) - 1) / alignof(T) * alignof(T);
        T* elements = m_Block != nullptr ? reinterpret_cast<T*>(m_Block + m_Size) : nullptr;
        m_Size += count * sizeof(T);
        for (UInt64 i = 0; elements != nullptr && i < count; ++i)
            new (elements + i) T();
        return elements;
    }

    UInt64 GetSize() const { return m_Size; }

private:
    char* m_Block;
    UInt64 m_Size = 0;
};

// The machine's workspace with, per motion set, a blend tree input, an
// output of `leafCapacity` leaves and a workspace of `nodeCapacity` nodes.
StateMachineWorkspace* LayOutStateMachineWorkspace(RecordBlock& block, UInt32 motionSetCount, UInt32 nodeCapacity,
                                                   UInt32 leafCapacity)
{
    // Both passes must make the same Take calls with the same counts in the same order, otherwise
    // the second would write past the size the first summed. No Take may therefore depend on
    // whether a block is present.
    StateMachineWorkspace* workspace = block.Take<StateMachineWorkspace>(1);
    BlendTreeWorkspaceSet* set = block.Take<BlendTreeWorkspaceSet>(1);
    BlendTreeInput** inputs = block.Take<BlendTreeInput*>(motionSetCount);
    BlendTreeOutput** outputs = block.Take<BlendTreeOutput*>(motionSetCount);
    BlendTreeWorkspace** workspaces = block.Take<BlendTreeWorkspace*>(motionSetCount);
    for (UInt32 i = 0; i < motionSetCount; ++i)
    {
        BlendTreeInput* input = block.Take<BlendTreeInput>(1);
        BlendTreeOutput* output = block.Take<BlendTreeOutput>(1);
        BlendTreeLeaf* leaves = block.Take<BlendTreeLeaf>(leafCapacity);
        BlendTreeWorkspace* scratch = block.Take<BlendTreeWorkspace>(1);
        float* nodeWeights = block.Take<float>(nodeCapacity);
        float* childWeights = block.Take<float>(nodeCapacity);
        SInt32* integers = block.Take<SInt32>(nodeCapacity);
        float* points = block.Take<float>(UInt64(nodeCapacity) * 2);
        // In the sizing pass every pointer is null, so the writes are skipped, but only after all
        // of this motion set's pieces have been counted.
        if (workspace == nullptr)
            continue;
        output->leaves = leaves;
        output->capacity = leafCapacity;
        scratch->nodeWeights = nodeWeights;
        scratch->childWeights = childWeights;
        scratch->integers = integers;
        scratch->points = points;
        inputs[i] = input;
        outputs[i] = output;
        workspaces[i] = scratch;
    }
    if (workspace == nullptr)
        return nullptr;
    set->inputs = inputs;
    set->outputs = outputs;
    set->workspaces = workspaces;
    set->count = motionSetCount;
    workspace->blendTrees = set;
    return workspace;
}
} // namespace

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& stateMachine, UInt32 leafCapacity,
                                                   memory::Allocator& allocator)
{
    // One block: the evaluation reads these records every frame, so they
    // share as few cache lines as they can.
    const UInt32 motionSets = stateMachine.m_MotionSetCount;
    const UInt32 nodeCapacity = LargestBlendTreeNodeCount(stateMachine);
    RecordBlock sizing(nullptr);
    LayOutStateMachineWorkspace(sizing, motionSets, nodeCapacity, leafCapacity);
    // Aligned for any fundamental type, which covers these pieces; a piece with a stricter
    // alignment would need a larger value here.
    char* memory = static_cast<char*>(allocator.Allocate(sizing.GetSize(), alignof(std::max_align_t)));
    if (memory == nullptr)
        return nullptr;
    RecordBlock block(memory);
    return LayOutStateMachineWorkspace(block, motionSets, nodeCapacity, leafCapacity);
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    // One call frees everything. The inner records must not go to the blend tree destroy
    // functions, and no destructors run, so the pieces must not own anything.
    allocator.Deallocate(workspace);
}
} // namespace torvane
