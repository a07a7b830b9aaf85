/*
 * Turns operations on path strings into operations on a temporary FileEntry or File. A path is
 * first made absolute through the registry, then resolved to a handler, and the entry-level
 * function of the same purpose does the work. Functions that check before they act mostly reuse
 * one entry, so that both steps go to the same handler. Nothing is kept between calls; the shared
 * state is the registry, and without it paths stay as given and entries stay unbound.
 */
#include "Runtime/Files/VFS/FileFunctions.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/Paths/StringUtility.h"
#include "Runtime/Files/VFS/File.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    // Makes the path absolute before the handler lookup, so mounted handlers are asked about the
    // full path and not a relative one. The entry is built directly in the caller's variable,
    // without a copy that would bind a second time.
    FileEntry AbsoluteEntry(const std::string& path)
    {
        return FileEntry(ToAbsoluteFilePath(path));
    }
}

std::string ToAbsoluteFilePath(const std::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem ? fileSystem->ToAbsolute(path.c_str()) : path;
}

bool IsAbsoluteFilePath(const std::string& path)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem && fileSystem->IsAbsoluteFilePath(path.c_str());
}

bool IsDirectoryCreated(const std::string& path)
{
    FileEntry entry = AbsoluteEntry(path);
    return IsDirectoryCreated(entry);
}

bool IsFileCreated(const std::string& path)
{
    FileEntry entry = AbsoluteEntry(path);
    // Existence first: a folder another thread makes between the two
    // questions must not pass for a file.
    return Exists(entry) && !IsDirectory(entry);
}

bool FileOrDirectoryExists(const std::string& path)
{
    FileEntry entry = AbsoluteEntry(path);
    return Exists(entry);
}

uint64_t GetFileLength(const std::string& path)
{
    FileEntry entry = AbsoluteEntry(path);
    return GetFileLength(entry);
}

bool IsFileLocked(const std::string& path)
{
    FileEntry entry = AbsoluteEntry(path);
    return IsLocked(entry);
}

bool SetFileFlags(const std::string& path, int mask, int value)
{
    FileEntry entry = AbsoluteEntry(path);
    return SetFlags(entry, mask, value);
}

bool DeleteFileOrDirectory(const std::string& path, bool recursive)
{
    FileEntry entry = AbsoluteEntry(path);
    return DeleteFileOrDirectory(entry, recursive);
}

bool CreateDirectory(const std::string& path)
{
    // The absolute text is kept because the entry, the second look after a failure and the printed
    // message all have to name the same folder, even if the current directory changes meanwhile.
    const std::string absolute = ToAbsoluteFilePath(path);
    FileEntry entry(absolute);
    if (Exists(entry))
        return IsDirectory(entry);
    if (CreateDirectory(entry) || IsDirectoryCreated(absolute))
        return true; // made here, or by another thread since the check
    FileSystem* fileSystem = GetFileSystem();
    const std::string reason = fileSystem ? fileSystem->GetLastErrorString() : std::string();
    ConsolePrintf("CreateDirectory '%s' failed: %s\n", absolute.c_str(), reason.c_str());
    return false;
}

bool CreateDirectoryRecursive(const std::string& path)
{
    // The empty path counts as present, which ends the recursion when cutting at a leading '/'
    // leaves nothing.
    if (path.empty() || IsDirectoryCreated(path))
        return true;
    const std::string parent = RemoveLastPathComponent(path);
    if (!parent.empty() && IsDirectoryCreated(parent))
        return !IsFileCreated(path) && CreateDirectory(path);
    const size_t slash = path.rfind('/');
    // A single relative name, or a path whose parent is the current folder.
    if (slash == std::string::npos || parent.empty())
        return CreateDirectory(path);
    // Makes the parent first, then starts over on the full path, which now finds its parent and
    // takes the short branch above. For "a/b/c" with only "a" present, the first call creates
    // "a/b" and the second creates "a/b/c". If the parent fails, the second call is not made.
    return CreateDirectoryRecursive(path.substr(0, slash)) && CreateDirectoryRecursive(path);
}

bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& out)
{
    FileSystem* fileSystem = GetFileSystem();
    FileEntryInfoList listing;
    if (fileSystem)
        fileSystem->Enumerate(ToAbsoluteFilePath(path).c_str(), &listing, false, 0);
    // The set sorts the paths and drops duplicates; entries already in it from the caller stay.
    for (const FileEntryInfo& info : listing)
        out.insert(info.path);
    return true;
}

bool ReadStringFromFile(std::string* out, const std::string& path)
{
    // The length is taken before the file is opened and fixes how much is read: bytes appended
    // later are left out, and a file that has shrunk ends in the short-read branch below.
    const uint64_t length = GetFileLength(path);
    File file;
    if (!file.Open(ToAbsoluteFilePath(path), kFileModeRead))
        return false;
    out->resize(length);
    const uint64_t read = length != 0 ? file.Read(out->data(), length) : 0;
    file.Close();
    if (read != length)
    {
        out->clear();
        return false;
    }
    return true;
}

bool WriteBytesToFile(const void* data, uint64_t size, const std::string& path)
{
    File file;
    if (!file.Open(ToAbsoluteFilePath(path), kFileModeWrite))
        return false;
    const bool written = file.Write(data, size);
    // Closed on its own line, not inside the return expression, so that the file is closed even
    // when the write failed.
    const bool closed = file.Close();
    return written && closed;
}

bool ReadFromFile(const std::string& path, void* buffer, uint64_t position, uint64_t size)
{
    File file;
    if (!file.Open(ToAbsoluteFilePath(path), kFileModeRead))
        return false;
    // A short read counts as failure: asking for 20 bytes at position 10 of a 25-byte file yields
    // 15 and answers false, though the buffer may already have been written to.
    const bool read = file.ReadAt(position, buffer, size) == size;
    file.Close();
    return read;
}

bool CreateDirectoryIfMissing(const std::string& path)
{
    FileEntry entry = AbsoluteEntry(path);
    if (Exists(entry))
        return IsDirectory(entry);
    return CreateDirectory(entry);
}

bool CreateFileIfMissing(const std::string& path)
{
    FileEntry entry = AbsoluteEntry(path);
    if (Exists(entry))
        return !IsDirectory(entry);
    return CreateEmptyFile(entry);
}

bool DeleteIfExists(const std::string& path, bool recursive)
{
    FileEntry entry = AbsoluteEntry(path);
    return Exists(entry) && DeleteFileOrDirectory(entry, recursive);
}

bool MoveReplaceFile(const std::string& from, const std::string& to)
{
    const std::string parent = RemoveLastPathComponent(to);
    if (!parent.empty() && !IsDirectoryCreated(parent))
        return false;
    // A directory at the destination is not replaced. Names that differ only in case skip this
    // test, so a folder can be renamed from "Data" to "data" where both names find the same
    // folder.
    if (StrICmp(from.c_str(), to.c_str()) != 0 && IsDirectoryCreated(to))
        return false;
    FileEntry fromEntry = AbsoluteEntry(from);
    FileEntry toEntry = AbsoluteEntry(to);
    return MoveFileEntry(fromEntry, toEntry, kMoveKeepBackup);
}

std::string GetApplicationContentsPath()
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem ? fileSystem->GetApplicationContentsPath() : std::string();
}

std::string GetApplicationDataPath()
{
    return AppendPathComponent(GetApplicationContentsPath(), "Data");
}
