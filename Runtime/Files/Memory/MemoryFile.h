#pragma once
// An open memory file: a reference to the shared data, the open mode and a
// position. Used by one thread at a time.

#include <cstdint>

#include "Runtime/Files/Memory/MemoryFileData.h"
#include "Runtime/Files/VFS/FileTypes.h"

class MemoryFile
{
public:
    // Shares `data` (its count is raised); without data the file makes its
    // own multi-block data.
    MemoryFile(MemoryFileData* data, FileOpenMode mode);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool IsValid() const { return m_Data != nullptr; }
    // Drops the data reference; the file is then not valid.
    bool Close();
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* read);
    bool Read(uint64_t size, void* buffer, uint64_t* read);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* written);
    bool Write(uint64_t size, const void* data, uint64_t* written);
    // Origin 3 counts back from the end; targets past the end fail.
    bool Seek(int64_t offset, FileOrigin origin);
    uint64_t Position() const { return m_Position; }
    bool Truncate(uint64_t size);
    uint64_t Size() const;
    MemoryFileData* GetData() const { return m_Data; }

private:
    MemoryFileData* m_Data;
    FileOpenMode m_Mode;
    uint64_t m_Position = 0;
};
