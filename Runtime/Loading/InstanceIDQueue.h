#pragma once
// InstanceIDQueue: the integration queue of a load operation. The loading
// thread appends the instance IDs of the objects it has read; the main thread
// pops them one at a time and integrates each.
//
// A chain of blocks: the writer fills its block and, when the next ID finds
// the block full, appends a new one as large as the queue's whole capacity
// (4096, 4096, 8192, 16384 ... bytes); the reader walks the chain behind it and frees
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
    bool Push(SInt32 instanceID)
    {
        const uint64_t written = m_BytesWritten.load(std::memory_order_relaxed);
        if (written == m_WriteLimit && !MakeRoom())
            return false;
        *reinterpret_cast<SInt32*>(m_WriteBase + written) = instanceID;
        m_BytesWritten.store(written + sizeof(SInt32), std::memory_order_release);
        return true;
    }
    // Reader. False when nothing is readable; the second such answer in a
    // row comes after a short back-off (a few microseconds) that keeps a
    // polling reader off the writer's cache line.
    bool Pop(SInt32& instanceID)
    {
        const uint64_t read = m_BytesRead.load(std::memory_order_relaxed);
        if (read == m_ReadLimit && !RefillReadLimit())
            return false;
        instanceID = *reinterpret_cast<const SInt32*>(m_ReadBase + read);
        m_BytesRead.store(read + sizeof(SInt32), std::memory_order_release);
        return true;
    }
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
    // A block's IDs follow its header in the same allocation.
    struct Block
    {
        static Block* Create(uint32_t bytes);
        static void Destroy(Block* block);
        SInt32* IDs() { return reinterpret_cast<SInt32*>(this + 1); }
        uint64_t size;                      // bytes of IDs, a power of two
        std::atomic<Block*> next{nullptr};  // set once by the writer, when this block is full
    };

    void AppendBlock();
    void FreeAllBlocks();
    // Writer, at its write limit: false at the maximum; else makes sure the
    // write block has room (appending a block when it is full).
    bool MakeRoom();
    // Writer: the end of the write block, or sooner where the maximum would
    // be reached as far as the writer last saw the reader.
    void UpdateWriteLimit();
    // Reader: moves past a block read through and takes the bytes written
    // since; false when nothing more is readable.
    bool RefillReadLimit();
    // Reader, finding nothing readable: backs off when the poll before found
    // nothing either. Answers false.
    bool NoteEmptyPoll();

    const uint32_t m_MaxPendingBytes;
    // Counters are 64-bit so that the stores of IDs (32-bit) are known not
    // to alias them. Byte counters run over the whole queue; a block's bytes
    // are the range from its start counter. The writer fills each block
    // before the next, so the written count alone tells the reader how far
    // it may read. Each side keeps its block's base (the address of its IDs
    // less its start counter, so a counter addresses its ID directly), start
    // and end at hand.
    // Writer-owned (published with release stores).
    std::atomic<uint64_t> m_BytesWritten{0};
    std::atomic<uint32_t> m_CapacityAdded{0};
    Block* m_WriteBlock = nullptr;
    uintptr_t m_WriteBase = 0;
    uint64_t m_WriteBlockStart = 0;
    uint64_t m_WriteBlockEnd = 0;
    uint64_t m_WriteLimit = 0; // pushes take the slow path here: block end or maximum
    // Reader-owned, on a cache line of their own.
    alignas(64) std::atomic<uint64_t> m_BytesRead{0};
    std::atomic<uint32_t> m_CapacityFreed{0};
    Block* m_ReadBlock = nullptr;
    uintptr_t m_ReadBase = 0;
    uint64_t m_ReadBlockStart = 0;
    uint64_t m_ReadLimit = 0;  // readable up to here without looking at the writer
    bool m_LastPollEmpty = false;  // the last refill found nothing readable
};
