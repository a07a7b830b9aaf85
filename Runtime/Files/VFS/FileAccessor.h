#pragma once
// FileAccessor: the engine's open-file handle over a FileEntry, and the
// copy and move of files and folders between any two handlers.
//
// A move first tries the handler's own rename; across handlers or devices it
// copies and deletes, setting an existing destination aside as "<to>.bak"
// (and a folder source as "<from>.tmp") so that every failure can restore the
// state before the move. What cannot be restored is logged with where the
// data are.
//
// Threading: an accessor is used by one thread at a time; copies and moves
// take no locks of their own.

#include <cstdint>

#include "Runtime/Files/VFS/FileSystemHandler.h"

class FileAccessor
{
public:
    FileAccessor() = default;
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Opens a copy of the entry. The accessor counts as open even when the
    // handler refused, so that destruction asks the handler to close (which
    // then finds nothing to do).
    bool Open(const FileEntry& entry, FileOpenMode mode, int flags);
    bool Open(const char* path, FileOpenMode mode, int flags);

    bool Read(uint64_t size, void* buffer, uint64_t* read);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* read);
    bool Write(uint64_t size, const void* data, uint64_t* written);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* written);
    bool Seek(int64_t offset, FileOrigin origin);
    uint64_t Size();
    // True when never opened; otherwise the handler's close result.
    bool Close();

    FileEntry& GetEntry() { return m_Entry; }

private:
    FileEntry m_Entry;
    bool m_Open = false;
};

// Copy flag: delete the destination (recursively) before copying.
constexpr int kCopyReplaceDestination = 1;
// Move mode: keep a backup of an existing destination until the move succeeded.
constexpr int kMoveKeepBackup = 2;

bool CopyFileOrDirectory(FileEntry& from, FileEntry& to, int flags);
// Streams the bytes of one file into another through two accessors, 64 KiB
// at a time. The destination's close is part of the copy, so buffered data
// that cannot be written (a full disk) fails it.
bool CopyFileContents(FileEntry& from, FileEntry& to);
bool MoveFileEntry(FileEntry& from, FileEntry& to, int mode);
// The copy-and-delete step of a move.
bool MoveByCopy(FileEntry& from, FileEntry& to, int flags);
