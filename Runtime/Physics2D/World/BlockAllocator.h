#pragma once
// Small-object allocator of the 2D world: requests of 1 to 640 bytes are
// rounded up to one of 14 size classes and served from 16 KiB chunks taken
// from the C heap, each chunk cut into blocks of one class; larger requests
// go to the C heap directly. Freed blocks return to their class's free list
// and are never given back to the heap before the allocator is destroyed, so
// a steady-state simulation does not touch the heap.
//
// One allocator belongs to one world and is used from one thread. The
// request-size lookup table is process-wide and filled once, by the first
// allocator constructed.

#include <cstddef>

constexpr int b2_chunkSize = 16 * 1024;
constexpr int b2_maxBlockSize = 640;
constexpr int b2_blockSizes = 14;
constexpr int b2_chunkArrayIncrement = 128;

class b2BlockAllocator
{
public:
    b2BlockAllocator();
    ~b2BlockAllocator();
    b2BlockAllocator(const b2BlockAllocator&) = delete;
    b2BlockAllocator& operator=(const b2BlockAllocator&) = delete;

    // Null for size 0.
    void* Allocate(int size);
    // size must be the one the memory was allocated with.
    void Free(void* p, int size);

    // The chunks taken so far and the block size of each (diagnostics).
    int GetChunkCount() const { return m_chunkCount; }
    int GetChunkBlockSize(int index) const;
    // The block size a request of 1 to 640 bytes is served with.
    static int GetBlockSizeFor(int size);

private:
    struct Chunk;
    struct Block;

    Chunk* m_chunks;
    int m_chunkCount;
    int m_chunkSpace;
    Block* m_freeLists[b2_blockSizes];
};
