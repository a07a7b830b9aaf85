#pragma once
// File: a heap-backed open-file handle with a running position, kept open
// across calls by the block readers, the bundle cache and the read thread.
//
// Threading: used by one thread at a time. Owns its entry and accessor.

#include <cstdint>
#include <memory>
#include <string>

#include "Runtime/Files/VFS/FileAccessor.h"

// File::Open flag: retry a failed open (5 attempts, 0.2 s apart).
constexpr int kFileOpenRetry = 2;

class File
{
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const std::string& path, FileOpenMode mode, int flags = 0);
    bool Open(const FileEntry& entry, FileOpenMode mode, int flags = 0);
    // Logs "Closing file <path>" and answers false when the handler's close fails.
    bool Close();
    bool IsOpen() const { return m_Entry && m_Accessor; }

    uint64_t Read(void* buffer, uint64_t size);
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    // True when every byte was written.
    bool Write(const void* buffer, uint64_t size);
    bool WriteAt(uint64_t position, const void* buffer, uint64_t size);

    uint64_t GetPosition() const { return m_Position; }
    const char* GetPath() const { return m_Entry ? m_Entry->GetPath() : ""; }

    // Free for the owner's bookkeeping; Close zeroes the value.
    std::string userText;
    uint64_t userValue = 0;

private:
    void Reset();

    std::unique_ptr<FileEntry> m_Entry;
    std::unique_ptr<FileAccessor> m_Accessor;
    uint64_t m_Position = 0;
};
