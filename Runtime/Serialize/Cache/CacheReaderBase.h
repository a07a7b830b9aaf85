#pragma once
// Block sources for reading and block sinks for writing. Readers and writers
// (BlockReader, BlockWriter) work on fixed-size blocks that these supply; a
// value that lies inside the current block is copied without asking them.
// Positions are absolute stream positions; block i covers
// [i * blockSize, (i + 1) * blockSize). Not thread-safe.
#include "Runtime/Serialize/SerializeTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}
    // Copy bytes straight into destination, bypassing the cache blocks.
    virtual void ReadUncached(void* destination, size_t position, size_t size) = 0;
    // Make block index available; [begin, end) are its bytes (short for the last block).
    virtual void LockBlock(size_t index, UInt8*& begin, UInt8*& end) = 0;
    virtual void UnlockBlock(size_t index) = 0;
    virtual size_t GetBlockSize() const = 0;
    virtual std::string GetStreamName() const = 0;
    virtual size_t GetStreamLength() const = 0;
    // Start of the bytes when the stream is one block of memory, else null (logged).
    virtual const UInt8* GetAddressOfMemory();
    // Start of all the stream's bytes when they can be addressed at once (a
    // byte array, a mapped file), else null; asked by parsers that can skip
    // the block copies. Never logs.
    virtual const UInt8* GetStreamBytes() { return nullptr; }
};

// What a reader asks of a source before each object, asked once for many:
// its block size, its length and its addressable bytes (null when it has none).
struct CacheReaderView
{
    const UInt8* bytes;
    size_t length;
    size_t blockSize;  // > 0
    UInt64 reciprocal; // 2^64 / blockSize rounded up; 0 when BlockOf divides

    // position / blockSize; positions below 2^32 (every position of a
    // serialized file) by a multiplication, which is exact for them.
    size_t BlockOf(size_t position) const
    {
        if (reciprocal != 0 && position <= UINT32_MAX)
            return static_cast<size_t>((static_cast<unsigned __int128>(reciprocal) * position) >> 64);
        return position / blockSize;
    }
};

inline CacheReaderView ViewOf(CacheReaderBase& cacher)
{
    const size_t blockSize = cacher.GetBlockSize();
    const UInt64 reciprocal = blockSize >= 2 && blockSize <= UINT32_MAX ? UINT64_MAX / blockSize + 1 : 0;
    return CacheReaderView{cacher.GetStreamBytes(), cacher.GetStreamLength(), blockSize, reciprocal};
}

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}
    // The stream is complete and size bytes long.
    virtual bool FinishWriting(size_t size) = 0;
    // Make block index writable, creating it when needed.
    virtual void LockBlock(size_t index, UInt8*& begin, UInt8*& end) = 0;
    virtual void UnlockBlock(size_t index) = 0;
    virtual size_t GetBlockSize() const = 0;
    virtual std::string GetStreamName() const = 0;
    virtual size_t GetStreamLength() const = 0;
    virtual UInt8* GetAddressOfMemory();
};

// Copy [position, position + size) block by block through lock and unlock.
void ReadThroughBlocks(CacheReaderBase& cacher, void* destination, size_t position, size_t size);
