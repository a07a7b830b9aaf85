#pragma once
// Block sources for reading and block sinks for writing. Readers and writers
// (BlockReader, BlockWriter) work on fixed-size blocks that these supply; a
// value that lies inside the current block is copied without asking them.
// Positions are absolute stream positions; block i covers
// [i * blockSize, (i + 1) * blockSize). Not thread-safe.
#include "Runtime/Serialize/SerializeTypes.h"

#include <cstddef>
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
};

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
