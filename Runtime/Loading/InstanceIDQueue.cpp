#include "Runtime/Loading/InstanceIDQueue.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Atomic.h"

namespace
{
uintptr_t BaseOf(SInt32* ids, uint64_t start)
{
    return reinterpret_cast<uintptr_t>(ids) - static_cast<uintptr_t>(start);
}

// A reader polling the queue as fast as it can reads the writer's byte
// count after every push, pulling that cache line away from the writer each
// time: both sides then move in lockstep, one line transfer per ID for the
// count and one for the ID's own line. So the second empty poll in a row
// (and every one after it) waits a moment, about 6 us on current x86 cores,
// before its caller can poll again: the writer runs ahead meanwhile, and the
// reader takes what it wrote in one run. A reader that drains the queue
// until it is empty, or asks HasReadable first, never waits.
void BackOffFromEmptyQueue()
{
    constexpr int kPauses = 256;
    for (int i = 0; i < kPauses; ++i)
        CpuYield();
}
}

InstanceIDQueue::Block* InstanceIDQueue::Block::Create(uint32_t bytes)
{
    static_assert(sizeof(Block) % alignof(SInt32) == 0, "the IDs follow the header");
    Block* block = new (KYVEX_MALLOC(kMemSerialization, sizeof(Block) + bytes)) Block();
    block->size = bytes;
    return block;
}

void InstanceIDQueue::Block::Destroy(Block* block)
{
    block->~Block();
    KYVEX_FREE(kMemSerialization, block);
}

InstanceIDQueue::InstanceIDQueue(uint32_t maxPendingBytes)
    : m_MaxPendingBytes(maxPendingBytes)
{
    AppendBlock();
}

InstanceIDQueue::~InstanceIDQueue()
{
    FreeAllBlocks();
}

uint32_t InstanceIDQueue::GetPendingBytes() const
{
    // Read first: the reader's count never passes the writer's.
    const uint64_t read = m_BytesRead.load(std::memory_order_acquire);
    return uint32_t(m_BytesWritten.load(std::memory_order_acquire) - read);
}

uint32_t InstanceIDQueue::GetTotalCapacity() const
{
    const uint32_t freed = m_CapacityFreed.load(std::memory_order_acquire);
    return m_CapacityAdded.load(std::memory_order_acquire) - freed;
}

void InstanceIDQueue::AppendBlock()
{
    // Each new block is as large as all live blocks together: the largest
    // power of two not above twice the capacity minus one.
    const uint32_t total = GetTotalCapacity();
    const uint32_t bytes = total == 0 ? kFirstBlockBytes : std::bit_floor(2 * total - 1);
    Block* block = Block::Create(bytes);
    m_CapacityAdded.store(m_CapacityAdded.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
    if (m_WriteBlock)
    {
        m_WriteBlockStart = m_WriteBlockEnd;
        m_WriteBlock->next.store(block, std::memory_order_release);
    }
    else
    {
        m_ReadBlock = block;
        m_ReadBase = BaseOf(block->IDs(), m_ReadBlockStart);
    }
    m_WriteBlock = block;
    m_WriteBase = BaseOf(block->IDs(), m_WriteBlockStart);
    m_WriteBlockEnd = m_WriteBlockStart + bytes;
    UpdateWriteLimit();
}

void InstanceIDQueue::UpdateWriteLimit()
{
    m_WriteLimit = m_WriteBlockEnd;
    if (m_MaxPendingBytes != kUnlimitedBytes)
        m_WriteLimit = std::min(m_WriteLimit, m_BytesRead.load(std::memory_order_acquire) + m_MaxPendingBytes);
}

bool InstanceIDQueue::MakeRoom()
{
    if (uint64_t(GetPendingBytes()) + sizeof(SInt32) > m_MaxPendingBytes)
        return false;
    if (m_BytesWritten.load(std::memory_order_relaxed) == m_WriteBlockEnd)
        AppendBlock();
    else
        UpdateWriteLimit();
    return true;
}

bool InstanceIDQueue::RefillReadLimit()
{
    Block* block = m_ReadBlock;
    const uint64_t read = m_BytesRead.load(std::memory_order_relaxed);
    if (read - m_ReadBlockStart == block->size)
    {
        // Read through: move on once the writer has appended the next block.
        Block* next = block->next.load(std::memory_order_acquire);
        if (!next)
            return NoteEmptyPoll();
        m_ReadBlock = next;
        m_ReadBlockStart += block->size;
        m_ReadBase = BaseOf(next->IDs(), m_ReadBlockStart);
        m_CapacityFreed.store(m_CapacityFreed.load(std::memory_order_relaxed) + uint32_t(block->size),
                              std::memory_order_release);
        Block::Destroy(block);
        block = next;
    }
    const uint64_t available = m_BytesWritten.load(std::memory_order_acquire) - m_ReadBlockStart;
    m_ReadLimit = m_ReadBlockStart + std::min(available, block->size);
    if (m_ReadLimit == read)
        return NoteEmptyPoll();
    m_LastPollEmpty = false;
    return true;
}

bool InstanceIDQueue::NoteEmptyPoll()
{
    if (m_LastPollEmpty)
        BackOffFromEmptyQueue();
    m_LastPollEmpty = true;
    return false;
}

bool InstanceIDQueue::HasReadable() const
{
    return m_BytesWritten.load(std::memory_order_acquire) != m_BytesRead.load(std::memory_order_relaxed);
}

void InstanceIDQueue::FreeAllBlocks()
{
    for (Block* block = m_ReadBlock; block;)
    {
        Block* next = block->next.load(std::memory_order_relaxed);
        Block::Destroy(block);
        block = next;
    }
    m_ReadBlock = m_WriteBlock = nullptr;
    m_WriteBase = m_ReadBase = 0;
    m_WriteBlockStart = m_WriteBlockEnd = m_WriteLimit = 0;
    m_ReadBlockStart = m_ReadLimit = 0;
    m_LastPollEmpty = false;
}

void InstanceIDQueue::Clear()
{
    FreeAllBlocks();
    m_BytesWritten.store(0);
    m_BytesRead.store(0);
    m_CapacityAdded.store(0);
    m_CapacityFreed.store(0);
    AppendBlock();
}
