#pragma once
// FileCacherRead: a file read through two cache blocks with read-ahead: locking
// block b also fills the other slot with block b + 1, so sequential parsing
// finds the next block ready. Large reads bypass the slots (ReadUncached).
// Reads are synchronous positional reads on the calling thread; the reader is
// used by one thread at a time (the persistent manager's lock). Owns its file
// descriptor and buffers.
#include "Runtime/Serialize/Cache/CacheReaderBase.h"

#include <vector>

const size_t kSerializedFileBlockSize = 7168;

class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const std::string& path, size_t blockSize);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    bool IsOpen() const { return m_File >= 0; }

    void ReadUncached(void* destination, size_t position, size_t size) override;
    void LockBlock(size_t index, UInt8*& begin, UInt8*& end) override;
    void UnlockBlock(size_t index) override;
    size_t GetBlockSize() const override { return m_BlockSize; }
    std::string GetStreamName() const override { return m_Path; }
    size_t GetStreamLength() const override { return m_FileSize; }

    // Block reads issued so far (cache fills and read-ahead, not uncached reads).
    int BlockReadCount() const { return m_BlockReadCount; }

private:
    struct Slot
    {
        std::vector<UInt8> buffer;
        SInt64 block = -1;     // -1 empty
        size_t readSize = 0;
        bool locked = false;
    };
    void Fill(Slot& slot, size_t block);

    std::string m_Path;
    int m_File;
    size_t m_BlockSize;
    size_t m_FileSize;
    Slot m_Slots[2];
    int m_BlockReadCount;
};
