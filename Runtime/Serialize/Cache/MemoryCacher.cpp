#include "Runtime/Serialize/Cache/MemoryCacher.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

void MemoryCacheReader::ReadUncached(void* destination, size_t position, size_t size)
{
    std::memcpy(destination, m_Data + position, size);
}

void MemoryCacheReader::LockBlock(size_t index, UInt8*& begin, UInt8*& end)
{
    size_t start = std::min(index * kMemoryCacheBlockSize, m_Size);
    begin = const_cast<UInt8*>(m_Data) + start;
    end = begin + std::min(kMemoryCacheBlockSize, m_Size - start);
    ++m_LockCount;
}

void MemoryCacherReadBlocks::LockBlock(size_t index, UInt8*& begin, UInt8*& end)
{
    size_t start = index * m_BlockSize;
    begin = m_Blocks[index];
    end = begin + (start < m_Length ? std::min(m_BlockSize, m_Length - start) : 0);
}

bool MemoryCacheWriter::FinishWriting(size_t size)
{
    m_Data.resize(size);
    m_Data.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::LockBlock(size_t index, UInt8*& begin, UInt8*& end)
{
    size_t needed = kMemoryCacheBlockSize * (index + 1);
    if (m_Data.size() < needed)
    {
        if (m_Data.capacity() < needed)
            m_Data.reserve(std::max(needed, m_Data.capacity() * 2));
        m_Data.resize(needed);
    }
    begin = m_Data.data() + kMemoryCacheBlockSize * index;
    end = begin + kMemoryCacheBlockSize;
    ++m_LockCount;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter() : m_Size(0), m_LockCount(0) { m_Blocks.reserve(256); }

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (UInt8* block : m_Blocks)
        std::free(block);
}

bool BlockMemoryCacheWriter::FinishWriting(size_t size)
{
    m_Size = size;
    size_t keep = size / kMemoryCacheBlockSize + 1;
    while (m_Blocks.size() > keep)
    {
        std::free(m_Blocks.back());
        m_Blocks.pop_back();
    }
    return true;
}

void BlockMemoryCacheWriter::LockBlock(size_t index, UInt8*& begin, UInt8*& end)
{
    while (m_Blocks.size() <= index)
    {
        void* block = std::aligned_alloc(16, kMemoryCacheBlockSize);
        if (block == nullptr)
            throw std::bad_alloc();
        m_Blocks.push_back(static_cast<UInt8*>(block));
    }
    begin = m_Blocks[index];
    end = begin + kMemoryCacheBlockSize;
    ++m_LockCount;
}
