/*
 * Stores file bytes either as a table of separately allocated blocks or as one contiguous buffer,
 * and copies them in and out under the object's mutex. Reads are cut to the file size; writes
 * first make room, then copy, then raise the size. LockData returns with the mutex still held, so
 * it needs a matching UnlockData on the same thread, given the pointer that LockData handed out.
 * Block and Grow take no lock themselves: outside construction, their callers already hold it.
 */
#include "Runtime/Files/Memory/MemoryFileData.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(uint64_t blockSize)
    : m_BlockSize(blockSize)
{
    m_Blocks.reserve(64);
}

// The trailing () zero-fills a new block, so bytes that a write skips over read back as zeros. The
// index must already be below m_Blocks.size().
uint8_t* MultiBlocksMemoryFileData::Block(size_t index)
{
    if (!m_Blocks[index])
        m_Blocks[index].reset(new uint8_t[m_BlockSize]());
    return m_Blocks[index].get();
}

bool MultiBlocksMemoryFileData::IsBlockAllocated(size_t index)
{
    Mutex::AutoLock lock(m_Mutex);
    return index < m_Blocks.size() && m_Blocks[index] != nullptr;
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_FileSize)
        return 0;
    size = std::min(size, m_FileSize - position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (uint64_t done = 0; done < size;)
    {
        const uint64_t at = position + done;
        const size_t index = size_t(at / m_BlockSize);
        const uint64_t offset = at % m_BlockSize;
        // Each pass stops at a block edge. With 8192-byte blocks, reading 10 bytes at 8190 takes 2
        // bytes from block 0 and then 8 from block 1.
        const uint64_t count = std::min(size - done, m_BlockSize - offset);
        if (index < m_Blocks.size() && m_Blocks[index])
            std::memcpy(out + done, m_Blocks[index].get() + offset, count);
        else
            std::memset(out + done, 0, count);
        done += count;
    }
    return size;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size == 0)
        return 0;
    // A write that ends exactly on a block edge gets one spare slot: 8192 bytes at position 0 make
    // two slots, but only the first receives memory.
    const size_t needed = size_t((position + size) / m_BlockSize + 1);
    if (m_Blocks.size() < needed)
    {
        // Growth moves only the block pointers, so the blocks keep their addresses. Going from 64
        // slots to 65 reserves 128.
        if (m_Blocks.capacity() < needed)
            m_Blocks.reserve(std::max(m_Blocks.capacity() * 2, needed));
        m_Blocks.resize(needed);
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    for (uint64_t done = 0; done < size;)
    {
        const uint64_t at = position + done;
        const uint64_t offset = at % m_BlockSize;
        const uint64_t count = std::min(size - done, m_BlockSize - offset);
        std::memcpy(Block(size_t(at / m_BlockSize)) + offset, in + done, count);
        done += count;
    }
    m_FileSize = std::max(m_FileSize, position + size);
    return size;
}

void MultiBlocksMemoryFileData::Resize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    // Rounds up to whole blocks. Cutting 16384 bytes to 8193 keeps two blocks and zeroes the last
    // 8191 bytes of the second; growing only adds null slots.
    const size_t blocks = size_t((size + m_BlockSize - 1) / m_BlockSize);
    m_Blocks.resize(blocks);
    // Bytes past the new end must not come back if the file grows again.
    const uint64_t tail = size % m_BlockSize;
    if (size < m_FileSize && tail != 0 && m_Blocks[blocks - 1])
        std::memset(m_Blocks[blocks - 1].get() + tail, 0, m_BlockSize - tail);
    m_FileSize = size;
}

uint64_t MultiBlocksMemoryFileData::Size()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_FileSize;
}

bool MultiBlocksMemoryFileData::LockData(void** out)
{
    m_Mutex.Lock();
    if (m_FileSize == 0)
        *out = nullptr;
    else if (m_FileSize <= m_BlockSize)
        *out = Block(0);
    else
    {
        // The bytes span several blocks, so the caller gets a separate copy, and changes made to
        // it do not reach the file. Read locks the mutex a second time, which works because it is
        // recursive.
        uint8_t* copy = new uint8_t[m_FileSize];
        Read(0, m_FileSize, copy);
        *out = copy;
    }
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* pointer)
{
    // The address tells the two cases apart: block 0 still belongs to the file, and only a copy is
    // freed.
    if (pointer && (m_Blocks.empty() || pointer != m_Blocks[0].get()))
        delete[] static_cast<uint8_t*>(pointer);
    m_Mutex.Unlock();
}

// Without a buffer, a nonzero size only reserves owned capacity; m_Size stays 0.
SingleBlockMemoryFileData::SingleBlockMemoryFileData(void* buffer, uint64_t size, bool takeOwnership)
{
    // A given buffer is kept even when it holds no bytes: an owned one must be
    // freed with this file.
    if (buffer)
    {
        m_Bytes = static_cast<uint8_t*>(buffer);
        m_Size = m_Capacity = size;
        m_Owned = takeOwnership;
    }
    else if (size != 0)
        Grow(size);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned)
        KYVEX_FREE(kMemFile, m_Bytes);
}

void SingleBlockMemoryFileData::Grow(uint64_t capacity)
{
    if (m_Owned && capacity <= m_Capacity)
        return;
    capacity = std::max(capacity, m_Capacity);
    void* bytes = m_Owned ? KYVEX_REALLOC(kMemFile, m_Bytes, capacity) : KYVEX_MALLOC(kMemFile, capacity);
    if (!bytes)
        throw std::bad_alloc();
    // A borrowed buffer is left untouched and its bytes are copied into the new storage.
    if (!m_Owned && m_Size != 0)
        std::memcpy(bytes, m_Bytes, m_Size);
    m_Bytes = static_cast<uint8_t*>(bytes);
    m_Capacity = capacity;
    m_Owned = true;
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    size = std::min(size, m_Size - position);
    std::memcpy(destination, m_Bytes + position, size);
    return size;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!m_Owned)
    {
        // Borrowed storage is not grown by a write: with a capacity of 100, writing 20 bytes at 90
        // stores 10 and answers 10.
        if (position >= m_Capacity)
            return 0;
        size = std::min(size, m_Capacity - position);
    }
    else if (position + size > m_Capacity)
        Grow(std::max(m_Capacity * 2, position + size));
    if (size == 0)
        return 0;
    std::memcpy(m_Bytes + position, source, size);
    m_Size = std::max(m_Size, position + size);
    return size;
}

void SingleBlockMemoryFileData::Resize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size > m_Capacity)
        Grow(size);
    // Capacity beyond m_Size can still hold bytes from before an earlier shrink, so the regained
    // range is cleared.
    if (size > m_Size)
        std::memset(m_Bytes + m_Size, 0, size - m_Size);
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::Size()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

bool SingleBlockMemoryFileData::LockData(void** out)
{
    m_Mutex.Lock();
    *out = m_Size != 0 ? m_Bytes : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void* pointer)
{
    m_Mutex.Unlock();
}
