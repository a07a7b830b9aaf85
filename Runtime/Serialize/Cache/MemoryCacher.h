#pragma once
// Memory block sources and sinks: a byte array read in 256-byte blocks, a list
// of blocks read back, a growing byte array and a list of owned 256-byte blocks
// written. The byte arrays are not owned; the caller keeps them alive.
#include "Runtime/Serialize/Cache/CacheReaderBase.h"

#include <vector>

const size_t kMemoryCacheBlockSize = 256;

class MemoryCacheReader : public CacheReaderBase
{
public:
    explicit MemoryCacheReader(const std::vector<UInt8>& data) : m_Data(data.data()), m_Size(data.size()), m_LockCount(0) {}
    MemoryCacheReader(const UInt8* data, size_t size) : m_Data(data), m_Size(size), m_LockCount(0) {}

    void ReadUncached(void* destination, size_t position, size_t size) override;
    void LockBlock(size_t index, UInt8*& begin, UInt8*& end) override;
    void UnlockBlock(size_t) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kMemoryCacheBlockSize; }
    std::string GetStreamName() const override { return "MemoryStream"; }
    size_t GetStreamLength() const override { return m_Size; }
    const UInt8* GetAddressOfMemory() override { return m_Data; }
    const UInt8* GetStreamBytes() override { return m_Data; }
    int LockCount() const { return m_LockCount; }

private:
    const UInt8* m_Data;
    size_t m_Size;
    int m_LockCount;
};

namespace detail
{
struct OwnedBytes
{
    std::vector<UInt8> bytes;
};
}

// A MemoryCacheReader that keeps its own copy of the bytes (a file held in
// memory, such as a downloaded bundle's data or a fuzzer's input).
class OwningMemoryCacheReader : private detail::OwnedBytes, public MemoryCacheReader
{
public:
    explicit OwningMemoryCacheReader(std::vector<UInt8> data)
        : detail::OwnedBytes{std::move(data)}, MemoryCacheReader(bytes.data(), bytes.size()) {}
};

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(UInt8* const* blocks, size_t length, size_t blockSize)
        : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize) {}

    void ReadUncached(void* destination, size_t position, size_t size) override { ReadThroughBlocks(*this, destination, position, size); }
    void LockBlock(size_t index, UInt8*& begin, UInt8*& end) override;
    void UnlockBlock(size_t) override {}
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetStreamName() const override { return "none"; }
    size_t GetStreamLength() const override { return m_Length; }
    const UInt8* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    UInt8* const* m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
};

class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(std::vector<UInt8>& data) : m_Data(data), m_LockCount(0) {}

    bool FinishWriting(size_t size) override;
    void LockBlock(size_t index, UInt8*& begin, UInt8*& end) override;
    void UnlockBlock(size_t) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kMemoryCacheBlockSize; }
    std::string GetStreamName() const override { return "MemoryStream"; }
    size_t GetStreamLength() const override { return m_Data.size(); }
    UInt8* GetAddressOfMemory() override { return m_Data.data(); }

private:
    std::vector<UInt8>& m_Data;
    int m_LockCount;
};

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    BlockMemoryCacheWriter();
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    bool FinishWriting(size_t size) override;
    void LockBlock(size_t index, UInt8*& begin, UInt8*& end) override;
    void UnlockBlock(size_t) override { --m_LockCount; }
    size_t GetBlockSize() const override { return kMemoryCacheBlockSize; }
    std::string GetStreamName() const override { return "MemoryStream"; }
    size_t GetStreamLength() const override { return m_Size; }

    size_t BlockCount() const { return m_Blocks.size(); }
    UInt8* const* Blocks() const { return m_Blocks.data(); }

private:
    std::vector<UInt8*> m_Blocks; // each kMemoryCacheBlockSize bytes, 16-aligned
    size_t m_Size;
    int m_LockCount;
};
