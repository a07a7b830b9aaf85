/*
 * Gives FileEntry its life cycle and holds the helpers that take a file name from a path and
 * filter listings. Construction stores the path with forward slashes, then the handler the
 * registry picks binds the entry. A copy is bound afresh through the source's handler, and
 * destruction releases through whichever handler is set. An entry without a handler skips both
 * steps.
 */
#include "Runtime/Files/VFS/FileSystem.h"

#include <cstring>

namespace
{
    bool FitsEntry(const char* path)
    {
        return path && std::strlen(path) < size_t(kMaxPathLength);
    }
}

// A '/' wins over a backslash wherever they stand: "a/b\c" gives "b\c", and "a/" gives an empty
// name.
const char* FileNameOfPath(const char* path)
{
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool IsFilteredOut(const FileEntryInfo& info, int flags)
{
    if (flags == 0)
        return false;
    if (info.isDirectory)
    {
        if ((flags & kListDropHiddenDirectories) && info.isHidden)
            return true;
        if ((flags & kListDropVisibleDirectories) && !info.isHidden)
            return true;
    }
    else
    {
        if ((flags & kListDropHiddenFiles) && info.isHidden)
            return true;
        if ((flags & kListDropVisibleFiles) && !info.isHidden)
            return true;
    }
    // Unlike the tests above, this one covers files and directories alike, hidden or not.
    return (flags & kListDropDotNames) && FileNameOfPath(info.path)[0] == '.';
}

FileEntry::FileEntry() = default;

FileEntry::FileEntry(const char* path)
{
    if (!SetPath(path))
    {
        error = kFileErrorOther;
        return;
    }
    // The lookup uses the path as given, before backslashes are converted.
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem)
        fileSystem->FindHandler(path)->BindEntry(*this);
}

FileEntry::FileEntry(const FileEntry& other)
{
    CopyFrom(other);
}

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    if (this != &other)
    {
        // Release works through the old handler, so it must run before CopyFrom overwrites that
        // pointer.
        Release();
        CopyFrom(other);
    }
    return *this;
}

FileEntry::~FileEntry()
{
    Release();
}

void FileEntry::CopyFrom(const FileEntry& other)
{
    std::memcpy(m_Path, other.m_Path, sizeof m_Path);
    handler = other.handler;
    accessorHandler = other.accessorHandler;
    // The open file stays with the source; the copy starts closed and with no error.
    file = nullptr;
    error = kFileErrorNone;
    if (handler)
        handler->BindEntry(*this);
}

void FileEntry::Release()
{
    if (handler)
        handler->ReleaseEntry(*this);
}

bool FileEntry::SetPath(const char* path)
{
    // At most 1039 characters fit, as the terminator takes the last place; null is refused too.
    if (!FitsEntry(path))
        return false;
    std::strcpy(m_Path, path);
    for (char* c = m_Path; *c; ++c)
        if (*c == '\\')
            *c = '/';
    return true;
}

const char* FileEntry::GetFileName() const
{
    return FileNameOfPath(m_Path);
}
