/*
 * Keeps the one registry that maps paths to handlers, and runs entry-level operations through the
 * handler an entry is bound to. A lookup walks the mounted handlers from the newest to the oldest
 * and falls back to the local one, so it always yields a handler. Building a FileEntry performs
 * that lookup, which is why the methods here that take a path create an entry first.
 * CreateFileSystem has to run before paths can be resolved; until then GetFileSystem answers null
 * and entries stay unbound.
 */
#include "Runtime/Files/VFS/FileSystem.h"

#include <algorithm>
#include <mutex>

#include "Runtime/Files/Local/LocalFileSystemiPhone.h"
#include "Runtime/Files/Memory/MemoryFileSystem.h"
#include "Runtime/Files/Paths/PathNameUtility.h"

namespace
{
    FileSystem* g_FileSystem = nullptr;
}

void CreateFileSystem()
{
    if (!g_FileSystem)
        g_FileSystem = new FileSystem();
}

void DestroyFileSystem()
{
    delete g_FileSystem;
    // Cleared so that later calls see null instead of a dangling pointer, and CreateFileSystem can
    // build a new registry.
    g_FileSystem = nullptr;
}

FileSystem* GetFileSystem()
{
    return g_FileSystem;
}

// The memory file system exists from the start but is not in m_Mounted, so it serves no paths
// until MountMemoryFileSystem adds it.
FileSystem::FileSystem()
    : m_LocalFileSystem(std::make_unique<LocalFileSystemiPhone>())
    , m_MemoryFileSystem(std::make_unique<MemoryFileSystem>("mem:/"))
{
}

// Defined here because the header only forward-declares the handler classes, and unique_ptr needs
// the complete types to delete them.
FileSystem::~FileSystem() = default;

void FileSystem::Mount(FileSystemHandler* handler)
{
    if (!handler)
        return;
    std::unique_lock lock(m_Lock);
    m_Mounted.push_back(handler);
}

void FileSystem::Unmount(FileSystemHandler* handler)
{
    std::unique_lock lock(m_Lock);
    m_Mounted.erase(std::remove(m_Mounted.begin(), m_Mounted.end(), handler), m_Mounted.end());
}

MemoryFileSystem* FileSystem::MountMemoryFileSystem()
{
    std::unique_lock lock(m_Lock);
    // Search and append share one exclusive lock; otherwise two threads could both miss it and
    // list it twice.
    if (std::find(m_Mounted.begin(), m_Mounted.end(), m_MemoryFileSystem.get()) == m_Mounted.end())
        m_Mounted.push_back(m_MemoryFileSystem.get());
    return m_MemoryFileSystem.get();
}

bool FileSystem::IsMounted(const FileSystemHandler* handler) const
{
    std::shared_lock lock(m_Lock);
    return std::find(m_Mounted.begin(), m_Mounted.end(), handler) != m_Mounted.end();
}

FileSystemHandler* FileSystem::FindHandler(const char* path) const
{
    // HandlesPath runs under this lock, so a handler must not call back into methods that take
    // m_Lock: a shared_mutex may not be locked again by the thread that holds it.
    std::shared_lock lock(m_Lock);
    for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it)
        if ((*it)->HandlesPath(path))
            return *it;
    return m_LocalFileSystem.get();
}

bool FileSystem::IsAbsoluteFilePath(const char* path) const
{
    {
        std::shared_lock lock(m_Lock);
        for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it)
            if ((*it)->IsAbsolute(path))
                return true;
    }
    return m_LocalFileSystem->IsAbsolute(path);
}

std::string FileSystem::ToAbsolute(const char* path) const
{
    {
        // The inner block releases the lock before the local handler runs, which leaves that
        // handler free to ask the registry for the current directory.
        std::shared_lock lock(m_Lock);
        for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it)
            if ((*it)->IsAbsolute(path))
                return path;
    }
    return m_LocalFileSystem->ToAbsolute(path);
}

bool FileSystem::Enumerate(const char* path, FileEntryInfoList* out, bool recursive, int flags)
{
    FileEntry entry(path);
    if (!entry.handler)
        return false;
    uint64_t scratch = 0;
    return entry.handler->Enumerate(entry, out, recursive, &scratch, flags);
}

bool FileSystem::CreateDirectoryRecursive(const std::string& path)
{
    std::vector<std::string> parts = SplitNonEmpty(path.data(), path.size(), '/');
    std::string text;
    if (IsAbsoluteFilePath(path.c_str()))
    {
        FileEntry whole(path);
        // Shortcut for an absolute path whose parent already exists: one call is enough, and the
        // walk below is skipped.
        if (CreateDirectory(whole))
            return true;
        // A mounted root such as "mem:" is its own first part; a local
        // absolute path starts at "/".
        if (!path.empty() && path[0] == '/')
            text.assign(1, '/');
    }
    // Grows the path one part at a time: "/a/b" tries "/a" and then "/a/b", while "mem:/x" tries
    // "mem:" and then "mem:/x". Results are ignored because a folder that already exists may be
    // reported as a failure; the check after the loop decides. Each prefix gets its own entry, so
    // each is resolved to its own handler.
    for (const std::string& part : parts)
    {
        if (!text.empty() && text.back() != '/')
            text.push_back('/');
        text.append(part);
        FileEntry entry(text);
        CreateDirectory(entry);
    }
    FileEntry whole(path);
    return IsDirectoryCreated(whole);
}

std::string FileSystem::GetCurrentDirectory() const
{
    std::shared_lock lock(m_Lock);
    return m_CurrentDirectory;
}

std::string FileSystem::SetCurrentDirectory(const std::string& directory)
{
    std::unique_lock lock(m_Lock);
    std::string previous = m_CurrentDirectory;
    // The stored text stays within 1039 characters, the limit for an entry's path. A refused text
    // still returns the current value, so the result does not tell the caller about the refusal.
    if (directory.size() < size_t(kMaxPathLength))
        m_CurrentDirectory = directory;
    return previous;
}

std::string FileSystem::GetApplicationContentsPath()
{
    return m_LocalFileSystem->GetApplicationContentsPath();
}

std::string FileSystem::GetLastErrorString()
{
    return m_LocalFileSystem->GetLastErrorString();
}

bool CreateDirectory(FileEntry& entry)
{
    return entry.handler && entry.handler->CreateDirectory(entry);
}

bool CreateEmptyFile(FileEntry& entry)
{
    return entry.handler && entry.handler->CreateEmptyFile(entry);
}

bool IsDirectory(FileEntry& entry)
{
    return entry.handler && entry.handler->IsDirectory(entry);
}

bool Exists(FileEntry& entry)
{
    return entry.handler && entry.handler->Exists(entry);
}

bool IsLocked(FileEntry& entry)
{
    return entry.handler && entry.handler->IsLocked(entry);
}

bool SetFlags(FileEntry& entry, int mask, int value)
{
    return entry.handler && entry.handler->SetFlags(entry, mask, value);
}

uint64_t GetFileLength(FileEntry& entry)
{
    return entry.accessorHandler ? entry.accessorHandler->Size(entry) : 0;
}

bool IsDirectoryCreated(FileEntry& entry)
{
    return IsDirectory(entry) && Exists(entry);
}

bool DeleteFileOrDirectory(FileEntry& entry, bool recursive)
{
    if (!entry.handler)
        return false;
    const bool deleted = entry.handler->Delete(entry, recursive);
    FileSystem* fileSystem = GetFileSystem();
    // Unmounting only takes the handler off the list. The registry still owns the object, so the
    // entry's pointer stays valid and a later mount brings back the same file system.
    if (fileSystem && entry.handler == fileSystem->GetMemoryFileSystem() && fileSystem->GetMemoryFileSystem()->IsEmpty())
        fileSystem->Unmount(fileSystem->GetMemoryFileSystem());
    return deleted;
}
