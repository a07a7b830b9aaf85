#include "Runtime/Loading/InstanceIDQueue.h"

#include <bit>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"

InstanceIDQueue::Block::Block(uint32_t bytes) : data(static_cast<uint8_t*>(KYVEX_MALLOC(kMemSerialization, bytes))), size(bytes)
{
}

InstanceIDQueue::Block::~Block()
{
    KYVEX_FREE(kMemSerialization, data);
}

InstanceIDQueue::InstanceIDQueue(uint32_t maxPendingBytes) : m_MaxPendingBytes(maxPendingBytes)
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
    const uint32_t read = m_BytesRead.load(std::memory_order_acquire);
    return m_BytesWritten.load(std::memory_order_acquire) - read;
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
    Block* block = new Block(bytes);
    m_CapacityAdded.store(m_CapacityAdded.load(std::memory_order_relaxed) + bytes, std::memory_order_release);
    if (m_WriteBlock)
        m_WriteBlock->next.store(block, std::memory_order_release);
    else
        m_ReadBlock = block;
    m_WriteBlock = block;
}

bool InstanceIDQueue::Push(SInt32 instanceID)
{
    if (GetPendingBytes() + sizeof(SInt32) > m_MaxPendingBytes)
        return false;
    // A block filled while the queue was at its maximum gets its successor now.
    if (m_WriteBlock->writePosition.load(std::memory_order_relaxed) == m_WriteBlock->size)
        AppendBlock();
    Block& block = *m_WriteBlock;
    const uint32_t position = block.writePosition.load(std::memory_order_relaxed);
    std::memcpy(block.data + (position & (block.size - 1)), &instanceID, sizeof(SInt32));
    block.writePosition.store(position + sizeof(SInt32), std::memory_order_release);
    m_BytesWritten.store(m_BytesWritten.load(std::memory_order_relaxed) + sizeof(SInt32), std::memory_order_release);
    if (position + sizeof(SInt32) == block.size && GetPendingBytes() < m_MaxPendingBytes)
        AppendBlock();
    return true;
}

bool InstanceIDQueue::HasReadable() const
{
    const Block& block = *m_ReadBlock;
    const uint32_t position = block.readPosition.load(std::memory_order_relaxed);
    if (position < block.size)
        return block.writePosition.load(std::memory_order_acquire) - position >= sizeof(SInt32);
    const Block* next = block.next.load(std::memory_order_acquire);
    return next && next->writePosition.load(std::memory_order_acquire) >= sizeof(SInt32);
}

bool InstanceIDQueue::Pop(SInt32& instanceID)
{
    Block* block = m_ReadBlock;
    uint32_t position = block->readPosition.load(std::memory_order_relaxed);
    if (position == block->size)
    {
        // Read through: move on once the writer has appended the next block.
        Block* next = block->next.load(std::memory_order_acquire);
        if (!next)
            return false;
        m_ReadBlock = next;
        m_CapacityFreed.store(m_CapacityFreed.load(std::memory_order_relaxed) + block->size,
                              std::memory_order_release);
        delete block;
        block = next;
        position = 0;
    }
    if (block->writePosition.load(std::memory_order_acquire) - position < sizeof(SInt32))
        return false;
    std::memcpy(&instanceID, block->data + (position & (block->size - 1)), sizeof(SInt32));
    block->readPosition.store(position + sizeof(SInt32), std::memory_order_release);
    m_BytesRead.store(m_BytesRead.load(std::memory_order_relaxed) + sizeof(SInt32), std::memory_order_release);
    return true;
}

void InstanceIDQueue::FreeAllBlocks()
{
    for (Block* block = m_ReadBlock; block;)
    {
        Block* next = block->next.load(std::memory_order_relaxed);
        delete block;
        block = next;
    }
    m_ReadBlock = m_WriteBlock = nullptr;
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
