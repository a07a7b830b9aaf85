#include "Runtime/Animation/Runtime/AnimationMemory.h"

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
    const ValueArrayConstant noParameters;
    ValueArray* values = CreateValueArray(constant.m_Values.IsNull() ? noParameters : *constant.m_Values, allocator);
    bool built = values != nullptr && memory->m_StateMachineMemory.Resize(constant.m_StateMachineArray.size(), allocator) &&
                 memory->m_LayerWeights.Resize(constant.m_LayerArray.size(), allocator);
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
        memory->m_StateMachineMemory[i].Set(machine);
        built = machine != nullptr;
    }
    if (built)
        return memory;
    DestroyControllerMemory(memory, allocator);
    return nullptr;
}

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
    if (restored)
        owner.memory->m_InPlayback = true;
    return restored;
}
} // namespace torvane
