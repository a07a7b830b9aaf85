/*
 * Forwards the operations of an open file to the accessorHandler of its entry, and builds copying
 * and moving on top of that. MoveFileEntry tries a rename first and falls back to MoveByCopy,
 * which copies through CopyFileOrDirectory and then removes the source. CopyFileOrDirectory and
 * CopyDirectory call each other to walk a tree, and single files go through the handler's own copy
 * or through CopyFileContents. Failures return false, and the error field of the source entry
 * decides whether a failed rename may turn into a copy.
 */
#include "Runtime/Files/VFS/FileAccessor.h"

#include <algorithm>
#include <memory>
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileSystem.h"

FileAccessor::~FileAccessor()
{
    if (m_Open && m_Entry.accessorHandler)
        m_Entry.accessorHandler->Close(m_Entry);
}

bool FileAccessor::Open(const FileEntry& entry, FileOpenMode mode, int flags)
{
    m_Entry = entry;
    // The copied entry may carry the file of whoever opened it before. Clearing it keeps this
    // accessor from working on, or closing, a file that is not its own.
    m_Entry.file = nullptr;
    m_Open = true;
    return m_Entry.accessorHandler && m_Entry.accessorHandler->Open(m_Entry, mode, flags);
}

bool FileAccessor::Open(const char* path, FileOpenMode mode, int flags)
{
    return Open(FileEntry(path), mode, flags);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* read)
{
    return m_Entry.accessorHandler && m_Entry.accessorHandler->Read(m_Entry, size, buffer, read);
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* read)
{
    return m_Entry.accessorHandler && m_Entry.accessorHandler->ReadAt(m_Entry, position, size, buffer, read);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* written)
{
    return m_Entry.accessorHandler && m_Entry.accessorHandler->Write(m_Entry, size, data, written);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* written)
{
    return m_Entry.accessorHandler && m_Entry.accessorHandler->WriteAt(m_Entry, position, size, data, written);
}

bool FileAccessor::Seek(int64_t offset, FileOrigin origin)
{
    return m_Entry.accessorHandler && m_Entry.accessorHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Size()
{
    return m_Entry.accessorHandler ? m_Entry.accessorHandler->Size(m_Entry) : 0;
}

// The flag m_Open stays set afterwards, so a repeated call and the destructor reach the handler
// again.
bool FileAccessor::Close()
{
    if (!m_Open)
        return true;
    return m_Entry.accessorHandler && m_Entry.accessorHandler->Close(m_Entry);
}

namespace
{
    constexpr uint64_t kCopyBufferSize = 65536;

    // Passed to LogMessage as its line argument. The fixed values tell apart failures that are
    // logged from the same helper function.
    enum MoveMessageLine
    {
        kLineRestoreBackupFailed = 540,
        kLineDeleteBackupFailed = 550,
        kLineCleanupAfterCopyFailed = 562,
        kLineCleanupAfterSetAsideFailed = 579,
        kLineCopyBackFailed = 591,
        kLineCleanupAfterSourceDeleteFailed = 604,
    };
    constexpr int kModeError = 1;
    constexpr int kModeErrorWithStack = 17;

    // Both pointers have to match before one handler's own Move or Copy may be used for the pair;
    // otherwise one side would get a path it does not serve.
    bool SameHandlers(const FileEntry& a, const FileEntry& b)
    {
        return a.handler == b.handler && a.accessorHandler == b.accessorHandler;
    }

    bool EntryIsDirectory(FileEntry& entry)
    {
        return entry.handler && entry.handler->IsDirectory(entry);
    }

    void LogRollbackFailed(const FileEntry& from, const FileEntry& to, const char* backup, int line)
    {
        LogMessage((FormatString("Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'",
                                        from.GetPath(), to.GetPath(), backup)).c_str(), 0, "", line, kModeErrorWithStack, 0);
    }

    void LogCleanupFailed(const FileEntry& from, const FileEntry& to, int line)
    {
        LogMessage((FormatString("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.",
                                        from.GetPath(), to.GetPath())).c_str(), 0, "", line, kModeError, 0);
    }

}

bool CopyFileContents(FileEntry& from, FileEntry& to)
{
    FileAccessor source, destination;
    if (!source.Open(from, kFileModeRead, 0) || !destination.Open(to, kFileModeWrite, 0))
        return false;
    const uint64_t size = source.Size();
    if (size != 0)
    {
        // Small files get a buffer of their own size, larger ones 65536 bytes. A file of 150000
        // bytes passes in chunks of 65536, 65536 and 18928.
        const uint64_t bufferSize = std::min(size, kCopyBufferSize);
        std::unique_ptr<char[]> buffer(new char[bufferSize]);
        for (uint64_t total = 0; total < size;)
        {
            uint64_t read = 0, written = 0;
            // A read of 0 bytes before the expected size is reached, as when the source shrinks
            // meanwhile, counts as failure. Without that check the loop would not end.
            if (!source.Read(std::min(bufferSize, size - total), buffer.get(), &read) || read == 0)
                return false;
            if (!destination.Write(read, buffer.get(), &written) || written != read)
                return false;
            total += written;
        }
    }
    return destination.Close();
}

namespace
{
    bool CopyDirectory(FileEntry& from, FileEntry& to)
    {
        // The result is not used, because the check that follows decides: a folder that is there
        // is good enough, whoever made it.
        CreateDirectory(to);
        if (!IsDirectoryCreated(to))
            return false;
        FileEntryInfoList listing;
        uint64_t scratch = 0;
        if (!from.handler->Enumerate(from, &listing, false, &scratch, 0))
            return false;
        for (const FileEntryInfo& info : listing)
        {
            // A linked folder inside the tree may lead back into it; copying
            // through it would never end.
            if (info.isSymLink && info.isDirectory)
                return false;
            FileEntry element(info.path);
            // Each element keeps its last name below the destination, so "src/a/f" copied from
            // "src/a" to "dst" becomes "dst/f". Elements already there under the same name are
            // deleted first, while others in the destination stay.
            FileEntry target(AppendPathComponent(to.GetPath(), GetLastPathComponent(info.path)));
            if (!CopyFileOrDirectory(element, target, kCopyReplaceDestination))
                return false;
        }
        return true;
    }
}

// The result of the first delete is ignored, since the destination may well not exist. Folders are
// copied element by element even within one handler; the handler's own Copy is used for files
// alone.
bool CopyFileOrDirectory(FileEntry& from, FileEntry& to, int flags)
{
    if (!from.handler || !to.handler)
        return false;
    if (flags & kCopyReplaceDestination)
        to.handler->Delete(to, true);
    if (EntryIsDirectory(from))
        return CopyDirectory(from, to);
    if (SameHandlers(from, to))
        return from.handler->Copy(from, to);
    return CopyFileContents(from, to);
}

// Order matters here: the source is touched after the copy is complete, so a failure up to then
// costs nothing but the partial copy, which is deleted again.
bool MoveByCopy(FileEntry& from, FileEntry& to, int flags)
{
    if (!CopyFileOrDirectory(from, to, flags))
    {
        // The copy also fails when the destination has no handler, hence the null check before the
        // cleanup.
        if (!to.handler || !to.handler->Delete(to, true))
            LogCleanupFailed(from, to, kLineCleanupAfterCopyFailed);
        return false;
    }
    if (EntryIsDirectory(from))
    {
        // Deleting a tree can stop halfway. Renaming it first shows whether the source can be
        // taken away while it is still whole; if not, the copy is removed and the source remains
        // as it was.
        FileEntry setAside(AppendFileExtension(from.GetPath(), "tmp"));
        bool setAsideDone = false;
        if (!SameHandlers(setAside, from))
            from.error = kFileErrorDifferentDevice;
        else
            setAsideDone = from.handler->Move(from, setAside);
        if (!setAsideDone)
        {
            if (!to.handler->Delete(to, true))
                LogCleanupFailed(from, to, kLineCleanupAfterSetAsideFailed);
            return false;
        }
        if (DeleteFileOrDirectory(setAside, true))
            return true;
        // The source may be partly deleted by now, so it is rebuilt from the complete copy. The
        // value 4 does not contain kCopyReplaceDestination, so nothing is deleted at the source
        // path first. If this fails too, the log names the destination as the place of the data.
        if (!CopyFileOrDirectory(to, from, 4))
            LogRollbackFailed(from, to, to.GetPath(), kLineCopyBackFailed);
        return false;
    }
    if (from.handler->Delete(from, false))
        return true;
    // The source file could not be deleted, so the new copy goes instead and the file does not end
    // up in both places. The move has failed either way.
    if (to.handler->Delete(to, false))
        return false;
    LogCleanupFailed(from, to, kLineCleanupAfterSourceDeleteFailed);
    return false;
}

bool MoveFileEntry(FileEntry& from, FileEntry& to, int mode)
{
    if (!from.handler || !to.handler)
        return false;
    if (SameHandlers(from, to))
    {
        if (from.handler->Move(from, to))
            return true;
        // Any other error, such as a missing source, would defeat a copy as well or should reach
        // the caller, so just the different-device case continues.
        if (from.error != kFileErrorDifferentDevice)
            return false;
    }
    else
        from.error = kFileErrorDifferentDevice;

    std::unique_ptr<FileEntry> backup;
    // Looks at the two lowest bits together: mode 2 keeps a backup, while mode 3 also asks for
    // replacement, so the destination is deleted by the copy step and no backup is made.
    if ((mode & 3) == kMoveKeepBackup && to.handler->Exists(to))
    {
        backup = std::make_unique<FileEntry>(AppendFileExtension(to.GetPath(), "bak"));
        // The backup must be reachable by a rename within the same handler, both now and when it
        // is restored.
        if (!SameHandlers(*backup, to))
        {
            to.error = kFileErrorDifferentDevice;
            return false;
        }
        if (!to.handler->Move(to, *backup))
            return false;
        SetFlags(*backup, kFileFlagTemporary | kFileFlagDontIndex | kFileFlagCache, kFileFlagTemporary | kFileFlagDontIndex);
    }

    // With mode 2 and an existing "b", moving "a" to "b" renames "b" to "b.bak", copies "a" to
    // "b", deletes "a" and lastly deletes "b.bak". A backup that cannot be deleted is logged, but
    // the move still counts as done.
    if (MoveByCopy(from, to, mode))
    {
        if (backup && !DeleteFileOrDirectory(*backup, true))
            LogMessage(FormatString("Unable to delete backup after file move operation from '%s' to '%s'.", from.GetPath(), to.GetPath()).c_str(), 0, "", kLineDeleteBackupFailed, kModeError, 0);
        return true;
    }
    if (backup)
    {
        // Putting the backup back restores the old destination, yet the answer remains false
        // because the move itself failed. The log entry is written when the restore does not work,
        // and it names where the backup lies.
        if (!SameHandlers(*backup, to))
            backup->error = kFileErrorDifferentDevice;
        else if (backup->handler->Move(*backup, to))
            return false;
        LogRollbackFailed(from, to, backup->GetPath(), kLineRestoreBackupFailed);
    }
    return false;
}
