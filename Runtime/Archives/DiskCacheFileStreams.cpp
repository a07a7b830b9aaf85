/*
 * Gives both disk-cache streams a temporary folder to write into and, at the end, turns that
 * folder into the cache item of the URL and version. CompleteCache writes the info file, releases
 * the lock, swaps the folders and enters the item in the index. The order matters: a failure
 * before the swap leaves the older copy alone, and the index learns of the item only after the
 * move.
 */
#include "Runtime/Archives/DiskCacheFileStreams.h"

#include "Runtime/DownloadCache/CachingManager.h"
#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Logging/Log.h"

bool DiskCacheTarget::PrepareFolder(FileStream& stream, uint64_t needed, std::string& folder)
{
    DownloadCache* cache = GetCachingManager().GetCurrentCache();
    folder = cache ? cache->NewTempFolder() : std::string();
    if (folder.empty())
    {
        stream.SetError("Couldn't create cache directory!");
        return false;
    }
    // The cache is not null here, since a missing one gives an empty folder and has returned
    // above. EnsureSpace is asked only when the free space is too small.
    if (cache->GetLimit() - cache->GetUsed() < needed && !cache->EnsureSpace(needed))
    {
        stream.SetError("Not enough space in cache to write file.");
        return false;
    }
    return true;
}

bool DiskCacheTarget::CompleteCache(FileStream& stream, ArchiveFileWriter& writer)
{
    DownloadCache* cache = GetCachingManager().GetCurrentCache();
    if (!cache || cache->GetFolder("", true).empty())
    {
        stream.SetError("Couldn't create cache directory!");
        return false;
    }
    const std::string finalFolder = cache->GetFolder(DownloadCache::FolderNameForURL(m_URL, m_Version), false);
    std::vector<std::string> names;
    for (const FileStreamEntry& entry : stream.entries)
        names.push_back(entry.name);
    const size_t infoSize = DownloadCache::WriteFolderInfo(writer.Folder(), names, CurrentCacheTime());
    if (infoSize == 0)
    {
        stream.SetError("Couldn't write cache header file.");
        return false;
    }
    // The info file is part of the item, so its size counts in what AddEntry records below.
    writer.AddBytesWritten(infoSize);
    writer.ReleaseLock();
    // The older copy goes only now that the new one has passed its checks;
    // a copy another download of the URL moved in meanwhile is replaced too.
    bool moved = false;
    for (int attempt = 0; attempt < 2 && !moved; ++attempt)
    {
        if (FileOrDirectoryExists(finalFolder) && !DeleteFileOrDirectory(finalFolder, true))
        {
            stream.SetError("Couldn't remove existing cached file.");
            return false;
        }
        moved = DownloadCache::MoveFolderIntoPlace(writer.Folder(), finalFolder);
    }
    if (!moved)
    {
        stream.SetError("Couldn't move cache data into place.");
        return false;
    }
    for (FileStreamEntry& entry : stream.entries)
    {
        // The files were written under the temporary folder, so their paths must now name the
        // final one.
        entry.location = AppendPathComponent(finalFolder, entry.name);
        SetFileExcludedFromBackup(entry.location, true);
    }
    ConsolePrintf("%s cached to %s\n", m_URL.c_str(), finalFolder.c_str());
    cache->AddEntry(finalFolder, writer.BytesWritten());
    return true;
}
