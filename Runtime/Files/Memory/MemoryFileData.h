#pragma once
// The bytes of a memory file: reference-counted and shared between the
// file system's node and every open MemoryFile, so that readers keep the
// data they opened even when the path is deleted or replaced.
//
// Threading: every operation takes the object's own recursive mutex;
// LockData holds it until UnlockData. Reference counts are atomic; the
// release that reaches zero destroys the object.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Foundation/Threads/Mutex.h"

class MemoryFileData
{
public:
    MemoryFileData() = default;
    virtual ~MemoryFileData() = default;
    MemoryFileData(const MemoryFileData&) = delete;
    MemoryFileData& operator=(const MemoryFileData&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int RefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Gives the file's bytes in one piece (null for an empty file) and keeps
    // the data locked until UnlockData(pointer).
    virtual bool LockData(void** out) = 0;
    virtual void UnlockData(void* pointer) = 0;
    // Answers the count copied (cut at the end of the file).
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void Resize(uint64_t size) = 0;
    virtual uint64_t Size() = 0;

protected:
    Mutex m_Mutex;

private:
    std::atomic<int32_t> m_RefCount{1};
};

// A file grown in fixed blocks that never move; a block is allocated only
// when a write reaches it, and reads of never-written blocks give zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    static constexpr uint64_t kDefaultBlockSize = 8192;
    explicit MultiBlocksMemoryFileData(uint64_t blockSize = kDefaultBlockSize);

    bool LockData(void** out) override;
    void UnlockData(void* pointer) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void Resize(uint64_t size) override;
    uint64_t Size() override;

    bool IsBlockAllocated(size_t index);

private:
    uint8_t* Block(size_t index); // allocates a missing block (zeroed)

    uint64_t m_BlockSize;
    std::vector<std::unique_ptr<uint8_t[]>> m_Blocks; // null: never written
    uint64_t m_FileSize = 0;
};

// A file in one contiguous buffer: either adopted from a caller without
// copying (not owned: writes stay within its capacity) or owned and grown on
// demand. Owned storage belongs to the "File" memory label: a buffer handed
// over with ownership must come from KYVEX_MALLOC(kMemFile, ...).
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    SingleBlockMemoryFileData(void* buffer, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void** out) override;
    void UnlockData(void* pointer) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void Resize(uint64_t size) override;
    uint64_t Size() override;

private:
    // Makes the storage owned with at least `capacity` bytes.
    void Grow(uint64_t capacity);

    uint8_t* m_Bytes = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
    bool m_Owned = false;
};
