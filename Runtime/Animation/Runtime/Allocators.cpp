/*
 * Bump allocation from a chain of blocks or from one fixed range: the current position is rounded
 * up, handed out and moved past the request. The chain cuts only from its tail block, and
 * AppendBlock makes each new block the tail. Reset frees the whole chain at once.
 */
#include "Runtime/Animation/Runtime/Allocators.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace torvane::memory
{
namespace
{
uintptr_t AlignUp(uintptr_t value, uint64_t alignment)
{
    // Holds for powers of two only: 20 aligned to 16 gives 35 & ~15 = 32.
    return (value + alignment - 1) & ~uintptr_t(alignment - 1);
}
} // namespace

// Each block starts with this header; its data start is the first 16-byte
// boundary after it.
struct ChainedAllocator::Block
{
    Block* next;
    uintptr_t dataStart;
    uint64_t capacity;  // usable bytes from the data start
};

ChainedAllocator::Block* ChainedAllocator::AppendBlock(uint64_t capacity)
{
    // The header (24 bytes) and the worst padding to the data start: C + 39.
    void* memory = AllocateMemory(capacity + sizeof(Block) + 15, 16, kMemAnimation,
                                  kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->dataStart = AlignUp(reinterpret_cast<uintptr_t>(memory) + sizeof(Block), 16);
    block->capacity = capacity;
    if (m_Tail != nullptr)
        m_Tail->next = block;
    else
        m_Head = block;
    // Allocation moves to the new block at once; what was left in the previous one is not used
    // again.
    m_Tail = block;
    m_Current = block->dataStart;
    return block;
}

void* ChainedAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (m_Head == nullptr && AppendBlock(m_BlockSize) == nullptr)
        return nullptr;
    // Counts the worst padding: 24 bytes at alignment 16 need 39, so a block of that capacity fits
    // the request wherever its start falls.
    const uint64_t need = size + alignment - 1;
    if (m_Current + need > m_Tail->dataStart + m_Tail->capacity &&
        AppendBlock(need > m_BlockSize ? need : m_BlockSize) == nullptr)
        return nullptr;  // the chain is unchanged
    const uintptr_t result = AlignUp(m_Current, alignment);
    m_Current = result + size;
    return reinterpret_cast<void*>(result);
}

bool ChainedAllocator::Reserve(uint64_t n)
{
    // Adds a block even when the tail still has room.
    return n == 0 || AppendBlock(n) != nullptr;
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_Head; block != nullptr;)
    {
        Block* next = block->next;
        FreeMemory(block, kMemAnimation);
        block = next;
    }
    m_Head = m_Tail = nullptr;
    m_Current = 0;
}

size_t ChainedAllocator::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_Head; block != nullptr; block = block->next)
        ++count;
    return count;
}

uint64_t ChainedAllocator::GetBlockCapacity(size_t index) const
{
    const Block* block = m_Head;
    for (; block != nullptr && index > 0; --index)
        block = block->next;
    return block ? block->capacity : 0;
}

void* InPlaceAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    const uintptr_t result = AlignUp(m_Current, alignment);
    // A request may finish exactly at the end of the range; the second test catches an address
    // that wrapped round while being aligned. On failure the position stays put, so a smaller
    // request can still succeed.
    if (result + size > m_Start + m_Size || result < m_Current)
        return nullptr;
    m_Current = result + size;
    return reinterpret_cast<void*>(result);
}
} // namespace torvane::memory
