/*
 * Builds, frees, compacts and restores the memory records an animated character keeps between
 * evaluations. A built record is a tree of separate allocations that its destroy operation takes
 * apart, whereas a compact or restored one is a single block freed with one Deallocate, so an
 * owner must know which form it holds. Compaction plans every address first and then writes the
 * parts to that plan. Restoring flattens the recorded copy into a temporary image and lays that
 * over the owner's block, or over a new one.
 */
#include "Runtime/Animation/Runtime/AnimationMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Animation/Runtime/Allocators.h"
#include "Runtime/Animation/Runtime/BlobCopy.h"

namespace torvane
{
AvatarMemory* CreateAvatarMemory(const AvatarConstant*, memory::Allocator& allocator)
{
    void* block = allocator.Allocate(sizeof(AvatarMemory), alignof(AvatarMemory));
    return block ? new (block) AvatarMemory() : nullptr;
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    if (memory != nullptr)
        allocator.Deallocate(memory);
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    void* block = allocator.Allocate(sizeof(StateMachineMemory), alignof(StateMachineMemory));
    if (block == nullptr)
        return nullptr;
    StateMachineMemory* memory = new (block) StateMachineMemory();
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    if (!memory->m_MotionSetAutoWeightArray.Resize(constant.m_MotionSetCount, allocator))
    {
        allocator.Deallocate(memory);
        return nullptr;
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    allocator.Deallocate(memory->m_MotionSetAutoWeightArray.data());
    allocator.Deallocate(memory);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    void* block = allocator.Allocate(sizeof(ControllerMemory), alignof(ControllerMemory));
    if (block == nullptr)
        return nullptr;
    ControllerMemory* memory = new (block) ControllerMemory();
    // An empty constant stands in for absent parameters, so a memory that was built has a value
    // array in either case; a null one counts as failure.
    const ValueArrayConstant noParameters;
    ValueArray* values = CreateValueArray(constant.m_Values.IsNull() ? noParameters : *constant.m_Values, allocator);
    bool built = values != nullptr && memory->m_StateMachineMemory.Resize(constant.m_StateMachineArray.size(), allocator) &&
                 memory->m_LayerWeights.Resize(constant.m_LayerArray.size(), allocator);
    // Attached even when a later allocation failed: DestroyControllerMemory finds the values only
    // through the record.
    if (values != nullptr)
    {
        memory->m_Values.Set(values);
        if (!constant.m_DefaultValues.IsNull())
            CopyValueArray(*constant.m_DefaultValues, *values);
    }
    for (UInt32 i = 0; built && i < memory->m_LayerWeights.size(); ++i)
        memory->m_LayerWeights[i] = constant.m_LayerArray[i]->m_DefaultWeight;
    for (UInt32 i = 0; built && i < memory->m_StateMachineMemory.size(); ++i)
    {
        StateMachineMemory* machine = CreateStateMachineMemory(*constant.m_StateMachineArray[i], allocator);
        // Stored before it is tested, since DestroyStateMachineMemory ignores null. On failure the
        // entries the loop never reached are walked too, so Resize has to leave them null.
        memory->m_StateMachineMemory[i].Set(machine);
        built = machine != nullptr;
    }
    if (built)
        return memory;
    DestroyControllerMemory(memory, allocator);
    return nullptr;
}

// Takes apart the built form only: in a blob copy the inner parts are no allocations of their own,
// and giving them back one by one would hand the allocator addresses it never gave out.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (const OffsetPtr<StateMachineMemory>& machine : memory->m_StateMachineMemory)
        DestroyStateMachineMemory(machine.Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory->m_LayerWeights.data());
    allocator.Deallocate(memory->m_StateMachineMemory.data());
    allocator.Deallocate(memory);
}

namespace compactmemory
{
constexpr uintptr_t kLineBytes = 64;
// A settled update reads a state machine memory from here to its end, then
// its motion-set weights right after it.
constexpr size_t kSettledFieldsOffset = offsetof(StateMachineMemory, m_TransitionIndex);

// The alignment must be a power of two, as the mask clears the low bits: 52 aligned to 8 is 59
// with its low three bits cleared, 56.
uintptr_t AlignUp(uintptr_t value, uintptr_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// Where the compact layout puts each part, for a block starting at `base`.
struct CompactLayout
{
    // Also the length of `machines`: LayOut relies on CompactControllerMemory having sent larger
    // memories to CopyBlob.
    static constexpr UInt32 kMaxMachines = 16;  // more machines: laid out as a blob copy

    uintptr_t machineArray = 0;
    uintptr_t layerWeights = 0;
    uintptr_t machines[kMaxMachines] = {};  // each followed by its motion-set weights
    uintptr_t values = 0;
    uintptr_t end = 0;
};

// The first 8-byte boundary from `from` where a state machine memory with
// `weights` motion-set weights has its settled fields and weights on one
// line; `from` itself when they cannot share one.
uintptr_t PlaceMachine(uintptr_t from, UInt32 weights)
{
    const uintptr_t span = sizeof(StateMachineMemory) - kSettledFieldsOffset + weights * sizeof(float);
    const uintptr_t first = AlignUp(from, alignof(StateMachineMemory));
    if (span > kLineBytes)
        return first;
    // The settled fields start at byte 52 of the record, after thirteen 4-byte fields. With a span
    // of 52 and a first place at 0, starts 0 and 8 are refused (52 + 52 and 60 + 52 pass 64) and
    // 16 is taken: byte 68 is byte 4 of its line, and 4 + 52 fits.
    for (uintptr_t at = first; at < first + kLineBytes; at += alignof(StateMachineMemory))
        if ((at + kSettledFieldsOffset) % kLineBytes + span <= kLineBytes)
            return at;
    // Reached for a span of 64: in steps of 8 the fields land on bytes 4, 12 and so on of a line,
    // never on byte 0.
    return first;
}

// `base` counts as an address, not just an origin, because PlaceMachine looks at positions within
// a cache line; the same memory can take more or less padding at another base.
CompactLayout LayOut(const ControllerMemory& memory, uintptr_t base, size_t valuesBytes)
{
    CompactLayout layout;
    uintptr_t at = base + sizeof(ControllerMemory);
    layout.machineArray = AlignUp(at, alignof(OffsetPtr<StateMachineMemory>));
    at = layout.machineArray + memory.m_StateMachineMemory.size() * sizeof(OffsetPtr<StateMachineMemory>);
    layout.layerWeights = AlignUp(at, alignof(float));
    at = layout.layerWeights + memory.m_LayerWeights.size() * sizeof(float);
    for (UInt32 i = 0; i < memory.m_StateMachineMemory.size(); ++i)
    {
        const UInt32 weights = memory.m_StateMachineMemory[i]->m_MotionSetAutoWeightArray.size();
        layout.machines[i] = PlaceMachine(at, weights);
        at = layout.machines[i] + sizeof(StateMachineMemory) + weights * sizeof(float);
    }
    layout.values = AlignUp(at, 16);
    layout.end = layout.values + valuesBytes;
    return layout;
}

void WriteCompactMemory(ControllerMemory& source, const CompactLayout& layout, char* block,
                        const dynamic_array<UInt8>& valuesImage)
{
    auto at = [](uintptr_t address) { return reinterpret_cast<void*>(address); };
    ControllerMemory* memory = new (block) ControllerMemory();
    memory->m_FirstEval = source.m_FirstEval;
    memory->m_InPlayback = source.m_InPlayback;
    const UInt32 machineCount = source.m_StateMachineMemory.size();
    auto* machines = static_cast<OffsetPtr<StateMachineMemory>*>(at(layout.machineArray));
    for (UInt32 i = 0; i < machineCount; ++i)
    {
        const StateMachineMemory& from = *source.m_StateMachineMemory[i];
        StateMachineMemory* machine = new (at(layout.machines[i])) StateMachineMemory(from);
        const UInt32 weightCount = from.m_MotionSetAutoWeightArray.size();
        float* weights = reinterpret_cast<float*>(machine + 1);
        std::copy_n(from.m_MotionSetAutoWeightArray.data(), weightCount, weights);
        // The weight count came over with the record's copy; the pointer must be set anew to the
        // floats right behind this record, or to null when there are none.
        machine->m_MotionSetAutoWeightArray.m_Data.Set(weightCount ? weights : nullptr);
        new (machines + i) OffsetPtr<StateMachineMemory>();
        machines[i].Set(machine);
    }
    memory->m_StateMachineMemory.m_Count = machineCount;
    memory->m_StateMachineMemory.m_Data.Set(machineCount ? machines : nullptr);
    const UInt32 layerCount = source.m_LayerWeights.size();
    float* layerWeights = static_cast<float*>(at(layout.layerWeights));
    std::copy_n(source.m_LayerWeights.data(), layerCount, layerWeights);
    memory->m_LayerWeights.m_Count = layerCount;
    memory->m_LayerWeights.m_Data.Set(layerCount ? layerWeights : nullptr);
    if (!valuesImage.empty())
    {
        std::memcpy(at(layout.values), valuesImage.data(), valuesImage.size());
        memory->m_Values.Set(static_cast<ValueArray*>(at(layout.values)));
    }
}
} // namespace compactmemory

ControllerMemory* CompactControllerMemory(ControllerMemory& memory, memory::Allocator& allocator, size_t* byteSize)
{
    using namespace compactmemory;
    if (memory.m_StateMachineMemory.size() > CompactLayout::kMaxMachines)
        return CopyBlob(memory, allocator, byteSize);
    dynamic_array<UInt8> blobImage(kMemTempAlloc);
    // Only the size of this image is used: it is the floor for the block, so that RestoreBlob
    // finds room for a recorded copy of the same memory.
    WriteBlobImage(memory, blobImage);
    dynamic_array<UInt8> valuesImage(kMemTempAlloc);
    if (ValueArray* values = memory.m_Values.Get())
        WriteBlobImage(*values, valuesImage);
    // The block's start decides the padding: the largest layout over the
    // four 16-byte starts a line can have.
    size_t size = blobImage.size();
    // The size has to be settled before the address is known. A 16-byte aligned block starts at 0,
    // 16, 32 or 48 within a line, and the padding depends on nothing else of the address.
    for (uintptr_t start = 0; start < kLineBytes; start += 16)
        size = std::max<size_t>(size, LayOut(memory, start, valuesImage.size()).end - start);
    char* block = static_cast<char*>(allocator.Allocate(size, 16));
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, size);
    // Planned again for the real address, whose padding may differ from that of the start that
    // gave the size.
    WriteCompactMemory(memory, LayOut(memory, reinterpret_cast<uintptr_t>(block), valuesImage.size()), block,
                       valuesImage);
    if (byteSize != nullptr)
        *byteSize = size;
    return reinterpret_cast<ControllerMemory*>(block);
}

namespace
{
// The restore both owners share: the recorded copy's image goes in place
// when the owner's blob block has room, else into a new block.
template<class Memory, class Release>
bool RestoreBlob(Memory& recorded, MemoryBlock<Memory>& owner, memory::Allocator& allocator, Release release)
{
    dynamic_array<UInt8> image(kMemTempAlloc);
    WriteBlobImage(recorded, image);
    void* destination = nullptr;
    // The allocator serves as a fit test: null when the image exceeds blockSize, else the start of
    // a 16-byte aligned block. blockSize is left alone, so a 400-byte image put into a 512-byte
    // block still leaves room for a later one of 500, while one of 600 goes to a new block.
    if (owner.memory != nullptr && owner.isBlobCopy)
        destination = memory::InPlaceAllocator(owner.memory, owner.blockSize).Allocate(image.size(), 16);
    if (destination == nullptr)
    {
        if (owner.memory != nullptr)
        {
            if (owner.isBlobCopy)
                allocator.Deallocate(owner.memory);
            else
                release(owner.memory);
        }
        // Cleared before the allocation, so that a failure leaves no pointer to the released
        // memory.
        owner = {};
        destination = allocator.Allocate(image.size(), 16);
        if (destination == nullptr)
            return false;
        owner.blockSize = image.size();
        owner.isBlobCopy = true;
    }
    std::memcpy(destination, image.data(), image.size());
    owner.memory = static_cast<Memory*>(destination);
    return true;
}
} // namespace

bool RestoreAvatarMemory(AvatarMemory& recorded, MemoryBlock<AvatarMemory>& owner, memory::Allocator& allocator)
{
    return RestoreBlob(recorded, owner, allocator, [&](AvatarMemory* memory) { DestroyAvatarMemory(memory, allocator); });
}

bool RestoreControllerMemory(ControllerMemory& recorded, MemoryBlock<ControllerMemory>& owner,
                             memory::Allocator& allocator)
{
    const bool restored = RestoreBlob(recorded, owner, allocator,
                                      [&](ControllerMemory* memory) { DestroyControllerMemory(memory, allocator); });
    // Set after the copy, which has just overwritten the flag with the recorded value.
    if (restored)
        owner.memory->m_InPlayback = true;
    return restored;
}
} // namespace torvane
