/*
 * Passes the allocator's own label to the memory manager on both calls, so a block is freed under
 * the label it was allocated with.
 */
#include "Runtime/Serialize/Transfer/BlobAllocator.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace torvane::memory
{
void* TorvaneAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    return AllocateMemory(size, alignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
}

void TorvaneAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeMemory(pointer, m_Label);
}
} // namespace torvane::memory
