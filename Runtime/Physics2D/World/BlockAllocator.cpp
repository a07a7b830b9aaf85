/*
 * Hands out small memory blocks from larger chunks, sorted into size classes with a free list
 * each. Requests above b2_maxBlockSize go straight to b2Alloc and b2Free. Freed blocks return to
 * their class's list, and chunks are released only by the destructor.
 */
#include "Runtime/Physics2D/World/BlockAllocator.h"

#include <cstring>

#include "Runtime/Physics2D/World/Settings.h"

namespace
{
constexpr int kBlockSizes[b2_blockSizes] = {16, 32, 64, 96, 128, 160, 192, 224, 256, 320, 384, 448, 512, 640};

// Request size (1 to 640) -> index of the smallest class that holds it.
unsigned char s_sizeMap[b2_maxBlockSize + 1];
bool s_sizeMapFilled = false;

// The sizes rise and i grows by one, so a single step of j is enough: 16 gives class 0, 17 gives
// class 1 and 640 gives class 13.
void FillSizeMap()
{
    int j = 0;
    for (int i = 1; i <= b2_maxBlockSize; ++i)
    {
        if (i > kBlockSizes[j])
            ++j;
        s_sizeMap[i] = static_cast<unsigned char>(j);
    }
    s_sizeMapFilled = true;
}
} // namespace

struct b2BlockAllocator::Chunk
{
    int blockSize;
    Block* blocks;
};

struct b2BlockAllocator::Block
{
    // Lies in the block's own memory while it is free, so the list needs no extra storage; the
    // user's data overwrites it.
    Block* next;
};

b2BlockAllocator::b2BlockAllocator()
    : m_chunkCount(0), m_chunkSpace(b2_chunkArrayIncrement)
{
    m_chunks = static_cast<Chunk*>(b2Alloc(m_chunkSpace * sizeof(Chunk)));
    std::memset(m_chunks, 0, m_chunkSpace * sizeof(Chunk));
    std::memset(m_freeLists, 0, sizeof(m_freeLists));
    if (!s_sizeMapFilled)
        FillSizeMap();
}

b2BlockAllocator::~b2BlockAllocator()
{
    // Blocks still in use go with their chunks, but oversized requests are not recorded here and
    // need their own Free.
    for (int i = 0; i < m_chunkCount; ++i)
        b2Free(m_chunks[i].blocks);
    b2Free(m_chunks);
}

void* b2BlockAllocator::Allocate(int size)
{
    if (size == 0)
        return nullptr;
    b2Assert(size > 0);
    if (size > b2_maxBlockSize)
        return b2Alloc(size);

    const int index = s_sizeMap[size];
    if (Block* block = m_freeLists[index])
    {
        m_freeLists[index] = block->next;
        return block;
    }

    if (m_chunkCount == m_chunkSpace)
    {
        Chunk* oldChunks = m_chunks;
        m_chunkSpace += b2_chunkArrayIncrement;
        m_chunks = static_cast<Chunk*>(b2Alloc(m_chunkSpace * sizeof(Chunk)));
        std::memcpy(m_chunks, oldChunks, m_chunkCount * sizeof(Chunk));
        std::memset(m_chunks + m_chunkCount, 0, b2_chunkArrayIncrement * sizeof(Chunk));
        b2Free(oldChunks);
    }

    Chunk* chunk = m_chunks + m_chunkCount;
    chunk->blocks = static_cast<Block*>(b2Alloc(b2_chunkSize));
    const int blockSize = kBlockSizes[index];
    chunk->blockSize = blockSize;
    const int blockCount = b2_chunkSize / blockSize;
    char* base = reinterpret_cast<char*>(chunk->blocks);
    for (int i = 0; i < blockCount - 1; ++i)
        reinterpret_cast<Block*>(base + blockSize * i)->next = reinterpret_cast<Block*>(base + blockSize * (i + 1));
    reinterpret_cast<Block*>(base + blockSize * (blockCount - 1))->next = nullptr;

    // The first block goes to the caller, and the rest become the free list, which was empty.
    m_freeLists[index] = chunk->blocks->next;
    ++m_chunkCount;
    return chunk->blocks;
}

void b2BlockAllocator::Free(void* p, int size)
{
    if (size == 0)
        return;
    b2Assert(size > 0);
    if (size > b2_maxBlockSize)
    {
        b2Free(p);
        return;
    }
    // The block carries no size, so the caller must pass one of the same class as in Allocate, or
    // it would land in the wrong list.
    const int index = s_sizeMap[size];
    Block* block = static_cast<Block*>(p);
    block->next = m_freeLists[index];
    m_freeLists[index] = block;
}

int b2BlockAllocator::GetChunkBlockSize(int index) const
{
    b2Assert(0 <= index && index < m_chunkCount);
    return m_chunks[index].blockSize;
}

int b2BlockAllocator::GetBlockSizeFor(int size)
{
    b2Assert(0 < size && size <= b2_maxBlockSize);
    if (!s_sizeMapFilled)
        FillSizeMap();
    return kBlockSizes[s_sizeMap[size]];
}
