#pragma once
// The process-wide file-system registry: resolves paths to handlers.
//
// It owns the local handler (serves every path nobody else claims) and the
// memory file system ("mem:", mounted on demand), and lists further mounted
// handlers (not owned) that are asked last-mounted first.
//
// Threading: entries are built on any thread. The mounted list and the
// current directory are guarded by a reader-writer lock, so Mount, Unmount
// and MountMemoryFileSystem may run while other threads resolve paths. A
// handler must stay alive until it is unmounted.

#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Runtime/Files/VFS/FileSystemHandler.h"

class LocalFileSystemPosix;
class MemoryFileSystem;

class FileSystem
{
public:
    FileSystem();
    ~FileSystem();

    // Appends a non-null handler (twice mounted is listed twice).
    void Mount(FileSystemHandler* handler);
    // Removes every occurrence, keeping the order of the rest.
    void Unmount(FileSystemHandler* handler);
    // Mounts the memory file system unless it is mounted already.
    MemoryFileSystem* MountMemoryFileSystem();
    MemoryFileSystem* GetMemoryFileSystem() { return m_MemoryFileSystem.get(); }
    bool IsMounted(const FileSystemHandler* handler) const;

    // The last-mounted handler that serves the path, else the local one.
    FileSystemHandler* FindHandler(const char* path) const;
    // The path itself when a mounted handler reports it absolute; otherwise
    // the local handler's absolute form (joined to the current directory).
    std::string ToAbsolute(const char* path) const;
    bool IsAbsoluteFilePath(const char* path) const;
    bool Enumerate(const char* path, FileEntryInfoList* out, bool recursive, int flags);
    // Creates every missing folder of the path; answers whether the path is
    // a directory afterwards.
    bool CreateDirectoryRecursive(const std::string& path);

    std::string GetCurrentDirectory() const;
    // Sets the base of relative paths; answers the previous value. A text
    // that does not fit the path limit leaves the current directory as is.
    std::string SetCurrentDirectory(const std::string& directory);

    LocalFileSystemPosix* GetLocalFileSystem() { return m_LocalFileSystem.get(); }
    std::string GetApplicationContentsPath();
    std::string GetLastErrorString();

private:
    std::unique_ptr<LocalFileSystemPosix> m_LocalFileSystem;
    std::unique_ptr<MemoryFileSystem> m_MemoryFileSystem;
    std::vector<FileSystemHandler*> m_Mounted;
    std::string m_CurrentDirectory;
    mutable std::shared_mutex m_Lock;
};

// Called by the runtime's start-up and clean-up.
void CreateFileSystem();
void DestroyFileSystem();
FileSystem* GetFileSystem();

// Entry-level operations: false or 0 when the entry has no handler.
bool CreateDirectory(FileEntry& entry);
bool CreateEmptyFile(FileEntry& entry);
bool IsDirectory(FileEntry& entry);
bool Exists(FileEntry& entry);
bool IsLocked(FileEntry& entry);
bool SetFlags(FileEntry& entry, int mask, int value);
uint64_t GetFileLength(FileEntry& entry);
bool IsDirectoryCreated(FileEntry& entry);
// Deletes; unmounts the memory file system when this leaves it empty.
bool DeleteFileOrDirectory(FileEntry& entry, bool recursive);
