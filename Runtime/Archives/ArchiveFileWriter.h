#pragma once
// ArchiveFileWriter: the part every file stream shares. It reads the
// directory from the payload's first blocks as they come (each byte once),
// then writes each block's bytes
// into the files of the entries it overlaps, at their final offsets, and
// keeps the CRC of everything written. The stream supplies the folder (in
// memory or a temporary cache folder) and, for the stored in-memory kind,
// files made at their final size.
//
// Threading: used by the stream's driving thread only. Owns the open file,
// the lock file and the directory reader; on destruction removes the
// files it wrote and its folder (a completed cache folder has moved away).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Archives/ArchiveDirectoryReader.h"
#include "Runtime/Archives/FileStream.h"
#include "Runtime/DownloadCache/CacheLockFile.h"
#include "Runtime/Files/VFS/File.h"

class ArchiveFileWriter
{
public:
    class Hooks
    {
    public:
        virtual ~Hooks() = default;
        // Sets the folder (made when it answers true); sets the error text when false.
        virtual bool PrepareFolder(std::string& folder) = 0;
        // Makes the file at its final size before it is written, when the kind wants that.
        virtual bool CreateMemoryFile(const std::string& path, uint64_t size) { return false; }
        virtual bool CreatesMemoryFiles() const { return false; }
    };

    ArchiveFileWriter(FileStream& stream, Hooks& hooks) : m_Stream(stream), m_Hooks(hooks) {}
    ~ArchiveFileWriter();
    ArchiveFileWriter(const ArchiveFileWriter&) = delete;
    ArchiveFileWriter& operator=(const ArchiveFileWriter&) = delete;

    // The block's payload offset is `position`; `payloadSize` bounds the entries.
    void Write(uint64_t position, const uint8_t* bytes, size_t length, uint64_t payloadSize);
    // At the end: an unread directory or a CRC that differs sets the error text.
    bool CheckComplete();
    // Closes the lock file and deletes "__lock" (before the folder moves).
    void ReleaseLock();

    const std::string& Folder() const { return m_Folder; }
    bool DirectoryRead() const { return m_DirectoryRead; }
    uint64_t BytesWritten() const { return m_BytesWritten; }
    void AddBytesWritten(uint64_t count) { m_BytesWritten += count; }

private:
    bool ReadDirectory(const uint8_t* bytes, size_t length, uint64_t payloadSize);
    void WriteToEntry(FileStreamEntry& entry, uint64_t position, const uint8_t* bytes, size_t length);
    bool OpenEntryFile(const FileStreamEntry& entry, const std::string& path);

    FileStream& m_Stream;
    Hooks& m_Hooks;
    std::string m_Folder;
    std::string m_OpenFileName;
    File m_OpenFile;
    CacheLockFile m_LockFile;
    uint64_t m_BytesWritten = 0;
    ArchiveDirectoryReader m_DirectoryReader;
    bool m_DirectoryRead = false;
};
