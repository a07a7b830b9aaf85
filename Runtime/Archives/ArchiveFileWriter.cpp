/*
 * Writes the files of a streamed archive to a folder while the payload passes through. Write must
 * get the blocks in order and without gaps: the first ones feed the directory reader, and the
 * block that completes the directory goes straight on to the entries it also covers. One output
 * file is open at a time, and the entries, error text and running CRC all live in the shared
 * m_Stream. CheckComplete gives the verdict after the last block, and the destructor removes the
 * folder with what was written.
 */
#include "Runtime/Archives/ArchiveFileWriter.h"

#include <algorithm>

#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
    // File flags of a folder whose files must stay out of device backups.
    constexpr int kBackupExclusionFlags = 3;
}

ArchiveFileWriter::~ArchiveFileWriter()
{
    if (m_Folder.empty() || !FileOrDirectoryExists(m_Folder))
        return;
    m_OpenFile.Close();
    ReleaseLock();
    for (const FileStreamEntry& entry : m_Stream.entries)
        if (!entry.location.empty())
            DeleteFileOrDirectory(entry.location, false);
    DeleteFileOrDirectory(m_Folder, true);
}

void ArchiveFileWriter::ReleaseLock()
{
    if (!m_LockFile.IsOpen())
        return;
    m_LockFile.Close();
    DeleteFileOrDirectory(AppendPathComponent(m_Folder, "__lock"), false);
}

bool ArchiveFileWriter::ReadDirectory(const uint8_t* bytes, size_t length, uint64_t payloadSize)
{
    const ArchiveDirectoryResult result = m_DirectoryReader.Read(m_Stream, bytes, length, payloadSize);
    if (result == kArchiveDirectoryIncomplete)
    {
        // Running out of bytes is normal while blocks still come, so the reader's error text is
        // cleared; CheckComplete sets it again if the directory never ended.
        m_Stream.ClearError();
        return false;
    }
    if (result == kArchiveDirectoryInvalid)
        return false;
    m_DirectoryRead = true;
    if (!m_Hooks.PrepareFolder(m_Folder))
        return false;
    SetFileFlags(m_Folder, kBackupExclusionFlags, kBackupExclusionFlags);
    m_LockFile.Open(AppendPathComponent(m_Folder, "__lock"));
    if (m_Stream.expectedCRC != 0)
        m_Stream.runningCRC = CRC32Begin();
    return true;
}

void ArchiveFileWriter::Write(uint64_t position, const uint8_t* bytes, size_t length, uint64_t payloadSize)
{
    if (!m_DirectoryRead && !ReadDirectory(bytes, length, payloadSize))
        return;
    const uint64_t blockEnd = position + length;
    for (FileStreamEntry& entry : m_Stream.entries)
    {
        // The strict < lets through an entry that starts right at the block's end, so an empty
        // file there is still created and closed; in the next block position >= entry.end would
        // skip it.
        if (blockEnd < entry.start || position >= entry.end)
            continue;
        WriteToEntry(entry, position, bytes, length);
    }
}

bool ArchiveFileWriter::OpenEntryFile(const FileStreamEntry& entry, const std::string& path)
{
    CreateDirectoryRecursive(RemoveLastPathComponent(path));
    if (m_Hooks.CreatesMemoryFiles() && !m_Hooks.CreateMemoryFile(path, entry.end - entry.start))
    {
        m_Stream.SetError("Couldn't create cache file in memory!");
        return false;
    }
    const FileOpenMode mode = m_Hooks.CreatesMemoryFiles() ? kFileModeReadWrite : kFileModeWrite;
    if (!m_OpenFile.Open(path, mode))
    {
        m_Stream.SetError("Couldn't open the cache file!");
        return false;
    }
    m_OpenFileName = entry.name;
    return true;
}

void ArchiveFileWriter::WriteToEntry(FileStreamEntry& entry, uint64_t position, const uint8_t* bytes, size_t length)
{
    const std::string path = AppendPathComponent(m_Folder, entry.name);
    if (m_OpenFileName.empty())
    {
        if (!OpenEntryFile(entry, path))
            return;
    }
    else if (m_OpenFileName != entry.name)
        return;

    const uint64_t size = entry.end - entry.start;
    const uint64_t fileOffset = position > entry.start ? position - entry.start : 0;
    const uint64_t blockOffset = entry.start > position ? entry.start - position : 0;
    // For an entry at 100 to 150 and a block of 40 bytes at 80, blockOffset is 20 and 20 bytes go
    // to file offset 0. A block of 64 bytes at 120 then writes the last 30 at file offset 20.
    const uint64_t count = std::min(size - fileOffset, uint64_t(length) - blockOffset);
    if (count > 0 && !m_OpenFile.WriteAt(fileOffset, bytes + blockOffset, count))
    {
        m_Stream.SetError("Couldn't write to the cache file!");
        return;
    }
    m_BytesWritten += count;
    // Only file bytes enter the CRC, in the order they are written; the directory is left out.
    if (m_Stream.expectedCRC != 0)
        m_Stream.runningCRC = CRC32Update(m_Stream.runningCRC, bytes + blockOffset, count);
    if (fileOffset + count == size)
    {
        m_OpenFile.Close();
        // An empty name means that no file is open, which lets the next entry in the same block
        // take over. The location is set only for a finished file.
        m_OpenFileName.clear();
        entry.location = path;
    }
}

bool ArchiveFileWriter::CheckComplete()
{
    if (m_Stream.HasError())
        return false;
    if (!m_DirectoryRead)
    {
        m_Stream.SetError("Invalid Kyvex Web File (Can't read Directory).");
        return false;
    }
    if (m_Stream.expectedCRC == 0)
        return true;
    const uint32_t computed = CRC32End(m_Stream.runningCRC);
    if (computed == m_Stream.expectedCRC)
        return true;
    m_Stream.SetError(FormatArchiveText(
        "CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
        m_Stream.expectedCRC, computed));
    return false;
}
