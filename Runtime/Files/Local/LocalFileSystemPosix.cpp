/*
 * Serves file entries with stdio streams and POSIX calls. Open stores a FILE* in the entry and the
 * stream methods take it back from there, while the path-based methods resolve the entry's text
 * through NativePath on each call. Failures that record a cause go through FileErrorFromErrno into
 * the entry's error; several queries only answer false or zero. The data and managed folders are
 * built from GetApplicationContentsPath by virtual calls, so a subclass that replaces it moves
 * them too.
 */
#include "Runtime/Files/Local/LocalFileSystemPosix.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    constexpr size_t kMaxLinkTarget = 1024; // a target this long or longer is refused

    // Open sets entry.file to null before it tries and Close does so again, so null means "not
    // open" to the stream methods.
    FILE* Stream(const FileEntry& entry)
    {
        return static_cast<FILE*>(entry.file);
    }

    // Answers true only for error 0, so callers can return the result directly: it reports a
    // failure, or clears an old error after success.
    bool SetErrorFromErrno(FileEntry& entry, int error)
    {
        entry.error = FileErrorFromErrno(error);
        return entry.error == kFileErrorNone;
    }

    bool StatPath(const std::string& path, struct stat& info)
    {
        return ::stat(path.c_str(), &info) == 0;
    }

    int SeekWhence(FileOrigin origin)
    {
        switch (origin)
        {
            case kFileOriginCurrent: return SEEK_CUR;
            case kFileOriginEnd: return SEEK_END;
            default: return SEEK_SET;
        }
    }

    // The path is written first because both stat calls read it back from info. For a link whose
    // target is gone, stat fails and the folder flag and time keep their defaults, but lstat still
    // marks it as a link.
    void FillInfo(FileEntryInfo& info, const std::string& base, const char* name)
    {
        info = FileEntryInfo{};
        std::snprintf(info.path, sizeof info.path, "%s%s", base.c_str(), name);
        struct stat status;
        if (::stat(info.path, &status) == 0)
        {
            info.isDirectory = S_ISDIR(status.st_mode);
            info.lastModified = DateTimeFromSeconds(status.st_mtime);
        }
        struct stat linkStatus;
        info.isSymLink = ::lstat(info.path, &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        info.isHidden = name[0] == '.';
    }

    // Lists one folder; `native` is where it is on disk, `listed` the text
    // the element paths start with. Linked folders are listed but never
    // descended into, so a link loop cannot recurse for ever.
    bool EnumerateFolder(const std::string& native, const std::string& listed, FileEntryInfoList* out, bool recursive, int flags)
    {
        DIR* directory = ::opendir(native.c_str());
        if (!directory)
            return false;
        // "/a" and "/a/" both become "/a/". An empty base stays empty, so a name is not turned
        // into a path under the root.
        const std::string nativeBase = native.empty() || native.back() == '/' ? native : native + "/";
        const std::string listedBase = listed.empty() || listed.back() == '/' ? listed : listed + "/";
        bool ok = true;
        while (dirent* element = ::readdir(directory))
        {
            const char* name = element->d_name;
            // Descending into "." or ".." would list the same folders again without end.
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            FileEntryInfo info;
            FillInfo(info, nativeBase, name);
            // FillInfo needed the on-disk path for its stat calls; the caller gets the form it
            // asked with, so listing "data" yields "data/a.txt" wherever that folder lies.
            std::snprintf(info.path, sizeof info.path, "%s%s", listedBase.c_str(), name);
            // A filtered folder is skipped with all its contents, since this also bypasses the
            // descent below.
            if (IsFilteredOut(info, flags))
                continue;
            out->push_back(info);
            if (recursive && info.isDirectory && !info.isSymLink &&
                !EnumerateFolder(nativeBase + name, listedBase + name, out, recursive, flags))
            {
                // A subfolder that can't be listed ends the whole listing with false; elements
                // found so far stay in the list. Leaving by break still closes the directory.
                ok = false;
                break;
            }
        }
        ::closedir(directory);
        return ok;
    }
}

// Any error number not listed becomes kFileErrorOther, so a failure is not mistaken for success.
FileError FileErrorFromErrno(int error)
{
    switch (error)
    {
        case 0: return kFileErrorNone;
        case EPERM:
        case EACCES: return kFileErrorAccessDenied;
        case ENOENT: return kFileErrorNotFound;
        case EXDEV: return kFileErrorDifferentDevice;
        default: return kFileErrorOther;
    }
}

std::string LocalFileSystemPosix::NativePath(const FileEntry& entry)
{
    return ToAbsolute(entry.GetPath());
}

// HOME wins, and the password database is asked only when HOME is unset or empty. The first folder
// found is kept, so later changes to HOME go unnoticed here; while none is found, each call looks
// again.
const std::string& LocalFileSystemPosix::HomeFolder()
{
    if (m_HomeFolder.empty())
    {
        const char* home = std::getenv("HOME");
        if (home && *home)
            m_HomeFolder = home;
        else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
            m_HomeFolder = user->pw_dir;
    }
    return m_HomeFolder;
}

std::string LocalFileSystemPosix::ToAbsolute(const char* path)
{
    if (IsAbsolute(path))
        return path;
    // Only the tilde is replaced: with home "/home/u", "~/saves" becomes "/home/u/saves".
    if (path && path[0] == '~')
        return HomeFolder() + (path + 1);
    // Without a registry the current directory counts as empty, and a null path is treated as an
    // empty one.
    FileSystem* fileSystem = GetFileSystem();
    return AppendPathComponent(fileSystem ? fileSystem->GetCurrentDirectory() : std::string(), path ? path : "");
}

bool LocalFileSystemPosix::IsAbsolute(const char* path)
{
    return path && path[0] == '/';
}

// MappedFile.cpp compares accessorHandler with the local handler to recognise local files, so both
// fields must point here.
void LocalFileSystemPosix::BindEntry(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

bool LocalFileSystemPosix::Open(FileEntry& entry, FileOpenMode mode, int flags)
{
    // Indexed by the mode's value, so the order must follow FileOpenMode; the range check below
    // keeps the index inside the table.
    static const char* const modeStrings[] = {"rb", "wb", "r+b", "ab"};
    BindEntry(entry);
    entry.file = nullptr;
    if (mode < kFileModeRead || mode > kFileModeAppend)
    {
        entry.error = kFileErrorOther;
        return false;
    }
    const std::string path = NativePath(entry);
    FILE* stream = std::fopen(path.c_str(), modeStrings[mode]);
    // "r+b" keeps existing contents but fails when the file is missing. "w+b" creates it, yet
    // would empty an existing file, so it must come second.
    if (!stream && mode == kFileModeReadWrite)
        stream = std::fopen(path.c_str(), "w+b");
    if (!stream)
        return SetErrorFromErrno(entry, errno);
    // The C library leaves the initial position of an append stream open; seeking makes Position
    // report the end from the start.
    if (mode == kFileModeAppend)
        ::fseeko(stream, 0, SEEK_END);
    entry.file = stream;
    entry.error = kFileErrorNone;
    return true;
}

// Moves the stream's position, so a following Read continues behind these bytes. A short or empty
// read at the end of the file still succeeds, with the count telling how much arrived.
bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* read)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return false;
    if (::fseeko(stream, off_t(position), SEEK_SET) != 0)
        return SetErrorFromErrno(entry, errno);
    const size_t count = std::fread(buffer, 1, size, stream);
    if (read)
        *read = count;
    return SetErrorFromErrno(entry, std::ferror(stream) ? errno : 0);
}

// Unlike ReadAt, answers false when no byte was read. At the end of the file the error is
// kFileErrorNone, which tells that case apart from a real failure.
bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* read)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return false;
    const size_t count = std::fread(buffer, 1, size, stream);
    if (read)
        *read = count;
    if (std::ferror(stream))
    {
        SetErrorFromErrno(entry, errno);
        return false;
    }
    entry.error = kFileErrorNone;
    return count > 0;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* written)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return false;
    if (::fseeko(stream, off_t(position), SEEK_SET) != 0)
        return SetErrorFromErrno(entry, errno);
    // A stream opened for append writes at the end of the file whatever position was set above.
    return Write(entry, size, data, written);
}

// The count is what the stream accepted. Bytes may still sit in its buffer, so a full disk can
// show up only in Close.
bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* written)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return false;
    const size_t count = std::fwrite(data, 1, size, stream);
    if (written)
        *written = count;
    return SetErrorFromErrno(entry, std::ferror(stream) ? errno : 0);
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return true;
    entry.error = kFileErrorNone;
    // Cleared before fclose, because the stream is gone even when fclose fails; a second Close
    // then finds null and doesn't close it twice.
    entry.file = nullptr;
    if (std::fclose(stream) != 0)
        return SetErrorFromErrno(entry, errno);
    return true;
}

// The offset is added to the origin: -4 from the end lands four bytes before it. A target past the
// end is accepted; one before the start fails.
bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    FILE* stream = Stream(entry);
    return stream && ::fseeko(stream, off_t(offset), SeekWhence(origin)) == 0;
}

uint64_t LocalFileSystemPosix::Position(FileEntry& entry)
{
    FILE* stream = Stream(entry);
    if (!stream)
        return 0;
    const off_t position = ::ftello(stream);
    return position < 0 ? 0 : uint64_t(position);
}

// Acts on the path, so the entry need not be open. An open stream is flushed first, or buffered
// bytes written afterwards could make the file grow again.
bool LocalFileSystemPosix::Truncate(FileEntry& entry, uint64_t size)
{
    if (FILE* stream = Stream(entry))
        std::fflush(stream);
    return ::truncate(NativePath(entry).c_str(), off_t(size)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileEntry& entry)
{
    // The size comes from the file on disk; without the flush, bytes still in the stream's buffer
    // would not be counted.
    if (FILE* stream = Stream(entry))
        std::fflush(stream);
    struct stat info;
    return StatPath(NativePath(entry), info) ? uint64_t(info.st_size) : 0;
}

// Works on the text alone and doesn't ask the disk. "a\b/" is read as "a/b" and gives "a"; a text
// with no slash left after trimming, such as "a" or "/", answers false and leaves out untouched.
bool LocalFileSystemPosix::GetParentPath(const char* path, std::string* out)
{
    std::string text(path);
    ConvertBackslashesToSlashes(text);
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    const size_t slash = text.rfind('/');
    if (slash == std::string::npos)
        return false;
    *out = text.substr(0, slash);
    return true;
}

// Follows links, so a link to a folder answers true. Delete and IsLocked therefore ask IsSymLink
// as well before they walk a folder.
bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat info;
    return StatPath(NativePath(entry), info) && S_ISDIR(info.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileEntry& entry)
{
    struct stat info;
    return ::lstat(NativePath(entry).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

DateTime LocalFileSystemPosix::GetLastModified(FileEntry& entry)
{
    struct stat info;
    return StatPath(NativePath(entry), info) ? DateTimeFromSeconds(info.st_mtime) : DateTime();
}

// A folder counts as locked as soon as one element in it does, and each element is asked through
// its own handler. A file is tested by trying to take an exclusive lock without waiting: if that
// is refused, another open descriptor holds one, possibly in this same process.
bool LocalFileSystemPosix::IsLocked(FileEntry& entry)
{
    const std::string path = NativePath(entry);
    if (IsDirectoryCreated(path))
    {
        // Linked folders are not walked: a link loop would never end.
        if (IsSymLink(entry))
            return false;
        std::set<std::string> contents;
        GetFolderContentsAtPath(path, contents);
        for (const std::string& element : contents)
        {
            FileEntry child(element);
            if (child.handler && child.handler->IsLocked(child))
                return true;
        }
        return false;
    }
    if (!IsFileCreated(path))
        return false;
    // Open overwrites entry.file, so the test runs on a copy and the caller's own stream is kept.
    FileEntry copy(entry);
    // A file that exists but can't be opened for reading is reported as locked.
    if (!Open(copy, kFileModeRead, 0))
        return true;
    const int descriptor = ::fileno(Stream(copy));
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        ::flock(descriptor, LOCK_UN | LOCK_NB);
    Close(copy);
    return locked;
}

// An existing file is emptied, because "w" truncates it.
bool LocalFileSystemPosix::CreateEmptyFile(FileEntry& entry)
{
    FILE* stream = std::fopen(NativePath(entry).c_str(), "w");
    if (!stream)
        return SetErrorFromErrno(entry, errno);
    std::fclose(stream);
    return true;
}

// Makes one level only. A missing parent gives kFileErrorNotFound, and a folder that already
// exists fails with kFileErrorOther.
bool LocalFileSystemPosix::CreateDirectory(FileEntry& entry)
{
    if (::mkdir(NativePath(entry).c_str(), 0755) != 0)
        return SetErrorFromErrno(entry, errno);
    return true;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    const std::string path = NativePath(entry);
    if (IsDirectory(entry))
    {
        // Must come before the recursion: IsDirectory also accepts a link to a folder, and walking
        // it would delete the target's contents instead of the link.
        if (IsSymLink(entry))
            return ::unlink(path.c_str()) == 0 || SetErrorFromErrno(entry, errno);
        if (recursive)
        {
            // One level is enough, since DeleteFileOrDirectory is called recursively for each
            // element. Results aren't checked here: rmdir refuses a folder that still holds
            // something, so a leftover element surfaces as its error.
            FileEntryInfoList listing;
            EnumerateFolder(path, path, &listing, false, 0);
            for (const FileEntryInfo& info : listing)
            {
                FileEntry child(info.path);
                DeleteFileOrDirectory(child, true);
            }
        }
        return ::rmdir(path.c_str()) == 0 || SetErrorFromErrno(entry, errno);
    }
    return ::unlink(path.c_str()) == 0 || SetErrorFromErrno(entry, errno);
}

// An entry that is no link resolves to itself. A link is followed one step, so the result may be a
// link again.
bool LocalFileSystemPosix::ResolveSymLink(FileEntry& entry, FileEntry* out)
{
    if (!IsSymLink(entry))
    {
        *out = FileEntry(entry.GetPath());
        return true;
    }
    char target[kMaxLinkTarget];
    const ssize_t length = ::readlink(NativePath(entry).c_str(), target, sizeof target);
    // readlink adds no terminator and silently cuts a long target. A length of 1024 may be a cut
    // one and leaves no room for the terminator; 1023 just fits.
    if (length < 0 || size_t(length) >= kMaxLinkTarget)
        return false;
    target[length] = '\0';
    *out = FileEntry(target);
    return true;
}

bool LocalFileSystemPosix::Copy(FileEntry& from, FileEntry& to)
{
    return CopyFileContents(from, to);
}

// rename replaces an existing target file and can't cross file systems; that case is recorded in
// from as kFileErrorDifferentDevice.
bool LocalFileSystemPosix::Move(FileEntry& from, FileEntry& to)
{
    const int result = std::rename(NativePath(from).c_str(), NativePath(to).c_str());
    return SetErrorFromErrno(from, result == 0 ? 0 : errno);
}

bool LocalFileSystemPosix::Enumerate(FileEntry& entry, FileEntryInfoList* out, bool recursive, uint64_t* scratch, int flags)
{
    return EnumerateFolder(NativePath(entry), entry.GetPath(), out, recursive, flags);
}

// access follows links, so a link whose target is gone doesn't exist by this answer, though
// IsSymLink still sees it.
bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    return ::access(NativePath(entry).c_str(), F_OK) == 0;
}

std::string LocalFileSystemPosix::GetApplicationPath()
{
    // No app bundle on a plain POSIX host; the device subclass answers it.
    return std::string();
}

std::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    return RemoveLastPathComponent(GetApplicationPath());
}

std::string LocalFileSystemPosix::GetManagedPath()
{
    return AppendPathComponent(GetDataPath(), "Managed");
}

std::string LocalFileSystemPosix::GetDataPath()
{
    return AppendPathComponent(GetApplicationContentsPath(), "Data");
}

// Creates the folder on each call, so callers can write into it. Without a config folder the empty
// path is passed on.
std::string LocalFileSystemPosix::GetCachesPath()
{
    const std::string appData = GetUserAppDataPath();
    if (appData.empty())
        return appData;
    const std::string caches = AppendPathComponent(appData, "Caches");
    ::CreateDirectory(caches);
    return caches;
}

std::string LocalFileSystemPosix::GetUserAppDataPath()
{
    return GetUserConfigPath();
}

// Asks only HOME, without the password database that HomeFolder falls back on; no HOME means an
// empty path.
std::string LocalFileSystemPosix::GetUserConfigPath()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return std::string();
    const std::string path = AppendPathComponent(home, ".config/kyvex3d");
    // The results of mkdir are ignored, as ".config" usually exists already. Mode 0700 keeps new
    // folders private to the user.
    if (!IsDirectoryCreated(path))
    {
        ConsolePrintf("Creating user config folder: %s\n", path.c_str());
        // The parent ".config" may be missing too (a fresh home folder).
        ::mkdir(AppendPathComponent(home, ".config").c_str(), 0700);
        ::mkdir(path.c_str(), 0700);
    }
    return path;
}
