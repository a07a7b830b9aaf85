#pragma once
// InstanceIDQueue: the integration queue of a load operation. The loading
// thread appends the instance IDs of the objects it has read; the main thread
// pops them one at a time and integrates each.
//
// A chain of blocks: the writer fills its block and, when the block is full,
// appends a new one as large as the queue's whole capacity (4096, 4096,
// 8192, 16384 ... bytes); the reader walks the chain behind it and frees
// each block it has read through. Blocks are never reused, so nothing is
// copied as the queue grows.
//
// Threading: lock-free for exactly one writer thread and one reader thread.
// Positions and counters each have a single writing thread and are published
// with release stores; the pending byte count and the capacity are the
// difference of a writer-owned and a reader-owned counter, so neither thread
// ever writes the other's field. Clear only when neither side is active.
// Ownership: the queue owns its blocks (memory label "Serialization").
#include <atomic>
#include <cstdint>

#include "Runtime/Serialize/SerializeTypes.h"

class InstanceIDQueue
{
public:
    static constexpr uint32_t kFirstBlockBytes = 4096;
    static constexpr uint32_t kUnlimitedBytes = 0xFFFFFFFFu;

    // maxPendingBytes: pushes fail while this many bytes wait to be read.
    explicit InstanceIDQueue(uint32_t maxPendingBytes = kUnlimitedBytes);
    ~InstanceIDQueue();
    InstanceIDQueue(const InstanceIDQueue&) = delete;
    InstanceIDQueue& operator=(const InstanceIDQueue&) = delete;

    // Writer. False when the queue is at its maximum.
    bool Push(SInt32 instanceID);
    // Reader. False when nothing is readable.
    bool Pop(SInt32& instanceID);
    // Reader: at least one ID can be popped now.
    bool HasReadable() const;

    // Bytes pushed and not yet popped; either thread.
    uint32_t GetPendingBytes() const;
    bool Empty() const { return GetPendingBytes() == 0; }
    // Bytes of all blocks alive; either thread.
    uint32_t GetTotalCapacity() const;
    // Frees every block and starts over empty.
    void Clear();

private:
    struct Block
    {
        explicit Block(uint32_t bytes);
        ~Block();
        uint8_t* data;
        uint32_t size;                      // bytes, a power of two
        std::atomic<uint32_t> readPosition{0};   // reader-owned
        std::atomic<uint32_t> writePosition{0};  // writer-owned
        std::atomic<Block*> next{nullptr};       // set once by the writer
    };

    void AppendBlock();
    void FreeAllBlocks();

    const uint32_t m_MaxPendingBytes;
    // Writer-owned counters.
    std::atomic<uint32_t> m_BytesWritten{0};
    std::atomic<uint32_t> m_CapacityAdded{0};
    Block* m_WriteBlock = nullptr;
    // Reader-owned counters.
    std::atomic<uint32_t> m_BytesRead{0};
    std::atomic<uint32_t> m_CapacityFreed{0};
    Block* m_ReadBlock = nullptr;
};
