/*
 * Stores downloads as folders under a root and name, and keeps an index of them ordered by time,
 * with their total size. The constructor starts a thread that scans the existing folders, drops
 * the expired ones and adds the rest to the index. EnsureSpace then evicts from the low end of
 * that order when room is needed. One mutex guards the index, the total and the set of folders in
 * use. Small "__info" text files carry times and file names from one run to the next.
 */
#include "Runtime/DownloadCache/DownloadCache.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/File.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Hash/GUID.h"
#include "Runtime/Platform/PlatformDigest.h"

namespace
{
    // File flags that keep the info files out of device backups.
    constexpr int kInfoFileFlags = 10;

    std::vector<std::string> ReadLines(const std::string& path, bool* readable)
    {
        std::string text;
        *readable = ReadStringFromFile(&text, path);
        return SplitNonEmpty(text.data(), text.size(), '\n');
    }

    bool WriteInfoFile(const std::string& path, const std::string& text)
    {
        File file;
        if (!file.Open(path, kFileModeWrite, kFileOpenRetry))
            return false;
        SetFileFlags(path, kInfoFileFlags, kInfoFileFlags);
        const bool written = file.Write(text.data(), text.size());
        // Close comes first in the expression so that it runs even when the write failed.
        return file.Close() && written;
    }

    std::string Hex(const uint8_t* bytes, size_t count)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string text;
        for (size_t i = 0; i < count; ++i)
        {
            // High half first: the byte 0x3f becomes "3f".
            text.push_back(kDigits[bytes[i] >> 4]);
            text.push_back(kDigits[bytes[i] & 15]);
        }
        return text;
    }
}

int64_t CurrentCacheTime()
{
    return static_cast<int64_t>(std::time(nullptr));
}

uint64_t GetFolderSize(const std::string& folder)
{
    std::set<std::string> contents;
    GetFolderContentsAtPath(folder, contents);
    uint64_t size = 0;
    for (const std::string& path : contents)
        size += IsDirectoryCreated(path) ? GetFolderSize(path) : GetFileLength(path);
    return size;
}

DownloadCache::DownloadCache(const std::string& root, const std::string& name, uint64_t limit)
    : m_Root(root), m_Name(name), m_Limit(limit)
{
    if (IsDirectoryCreated(GetFolder("", false)))
        WriteCacheInfo(true);
    m_ExpiryTime = CurrentCacheTime() + m_ExpiryDelay;
    // Read into a local, because ReadCacheInfo can fill its output and still answer false; a
    // rejected file then leaves the default expiry in place.
    int64_t stored = 0;
    if (ReadCacheInfo(&stored))
        m_ExpiryTime = stored;
    {
        std::lock_guard lock(m_Mutex);
        m_Index.clear();
        m_Used = 0;
    }
    // Must be false before the thread runs, since ReadIndex takes a true flag as the signal to
    // stop.
    m_IndexReady.store(false, std::memory_order_release);
    m_IndexThread.SetName("ReadCacheIndex");
    m_IndexThread.Run(IndexThreadEntry, this);
}

DownloadCache::~DownloadCache()
{
    StopIndexThread();
}

void DownloadCache::StopIndexThread()
{
    // Raising the flag early makes ReadIndex leave its loop before the next folder, so the join
    // waits for at most the folder being measured and the final info write.
    m_IndexReady.store(true, std::memory_order_release);
    m_IndexThread.WaitForExit(true);
}

std::string DownloadCache::GetFolder(const std::string& subfolder, bool create) const
{
    const std::string path = AppendPathComponent(AppendPathComponent(m_Root, m_Name), subfolder);
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

// Only the last path component and the version count: "a/b.bundle?v=1/2" gives the key "b.bundle",
// and the same file name under another path shares its folder name. A non-zero version adds its 16
// bytes as 32 hex digits in memory order.
std::string DownloadCache::FolderNameForURL(const std::string& url, CacheVersion version)
{
    // The query is cut first, so that a '/' inside it cannot pick the key.
    std::string key = url.substr(0, url.find('?'));
    key = GetLastPathComponent(key);
    if (!version.IsZero())
        key += Hex(reinterpret_cast<const uint8_t*>(version.words), sizeof version.words);
    return SHA1HexDigest(key.data(), key.size());
}

std::string DownloadCache::NewTempFolder() const
{
    const std::string path = AppendPathComponent(AppendPathComponent(m_Root, "Temp"), UUIDToString(GenerateGUID()));
    return CreateDirectoryRecursive(path) ? path : std::string();
}

void DownloadCache::CleanTempFolder() const
{
    std::set<std::string> contents;
    GetFolderContentsAtPath(AppendPathComponent(m_Root, "Temp"), contents);
    for (const std::string& path : contents)
    {
        // A "__lock" file left behind by an ended process is no longer held, so its folder is
        // deleted like the others.
        if (FileOrDirectoryExists(AppendPathComponent(path, "__lock")) && IsFileLocked(path))
            continue;
        DeleteFileOrDirectory(path, true);
    }
}

// Evicts the lowest times first until enough is free. With a limit of 100, 90 used and 30 needed,
// removing an item of 25 leaves 65 used and 35 free, and the loop ends. Folders that are missing,
// locked, marked in use or not deletable are passed over and stay in the index. The mutex is held
// throughout, so MarkFolderInUse cannot slip in between the test and the deletion.
bool DownloadCache::EnsureSpace(uint64_t needed)
{
    std::lock_guard lock(m_Mutex);
    for (auto it = m_Index.begin(); m_Limit - m_Used < needed && it != m_Index.end();)
    {
        const DownloadCacheItem& item = it->second;
        if (FileOrDirectoryExists(item.folder) && !IsFileLocked(item.folder) && !m_InUse.count(item.folder) &&
            DeleteFileOrDirectory(item.folder, true))
        {
            // The item refers into the map, so its size is taken off before the erase; the minimum
            // keeps the unsigned total from wrapping below zero.
            m_Used -= std::min(m_Used, item.size);
            it = m_Index.erase(it);
        }
        else
            ++it;
    }
    return m_Limit - m_Used >= needed;
}

void DownloadCache::AddEntry(const std::string& folder, uint64_t size)
{
    int64_t time = 0;
    // Needed because ReadFolderInfo may have stored a time before it failed.
    if (!ReadFolderInfo(folder, &time, nullptr))
        time = 0;
    // Time 0 means unknown and never expires here. With a delay of 100 at time 1000, a folder from
    // 899 is deleted and one from 900 is kept.
    if (time >= 1 && time < CurrentCacheTime() - m_ExpiryDelay)
    {
        DeleteFileOrDirectory(folder, true);
        return;
    }
    std::lock_guard lock(m_Mutex);
    m_Used += size;
    // Equal times keep insertion order: a multimap inserts after its equals.
    m_Index.insert({time, DownloadCacheItem{folder, size, time}});
}

// The time is the map's key, so a new time means taking the item out and inserting it again. A
// folder that is not in the index changes nothing.
void DownloadCache::Touch(const std::string& folder, int64_t time)
{
    std::lock_guard lock(m_Mutex);
    for (auto it = m_Index.begin(); it != m_Index.end(); ++it)
    {
        if (it->second.folder != folder)
            continue;
        // Copied before the erase, which destroys the original.
        DownloadCacheItem item = it->second;
        m_Index.erase(it);
        item.time = time;
        m_Index.insert({time, item});
        return;
    }
}

void DownloadCache::ReleaseFolder(const std::string& folder)
{
    std::lock_guard lock(m_Mutex);
    m_InUse.erase(folder);
}

void DownloadCache::MarkFolderInUse(const std::string& folder)
{
    std::lock_guard lock(m_Mutex);
    m_InUse.insert(folder);
}

uint64_t DownloadCache::GetUsed()
{
    std::lock_guard lock(m_Mutex);
    return m_Used;
}

// Returns a copy, lowest time first, that callers can read without the lock.
std::vector<DownloadCacheItem> DownloadCache::GetIndex()
{
    std::lock_guard lock(m_Mutex);
    std::vector<DownloadCacheItem> items;
    for (const auto& [time, item] : m_Index)
        items.push_back(item);
    return items;
}

// Lets the scan run to its end, unlike StopIndexThread, which cuts it short.
void DownloadCache::WaitForIndex()
{
    m_IndexThread.WaitForExit(false);
}

void* DownloadCache::IndexThreadEntry(void* cache)
{
    static_cast<DownloadCache*>(cache)->ReadIndex();
    return nullptr;
}

void DownloadCache::ReadIndex()
{
    std::set<std::string> contents; // ascending byte order of the paths
    GetFolderContentsAtPath(GetFolder("", false), contents);
    for (const std::string& path : contents)
    {
        if (IsIndexReady() || m_IndexThread.IsQuitSignaled())
            break;
        if (IsDirectoryCreated(path))
            AddEntry(path, GetFolderSize(path));
    }
    // Taken only after the loop because AddEntry locks the same mutex; WriteCacheInfo reads the
    // index and relies on its caller for the lock.
    std::lock_guard lock(m_Mutex);
    WriteCacheInfo(false);
    m_IndexReady.store(true, std::memory_order_release);
}

// Writes three lines: the expiry time, 1, and the lowest time in the index or 0 when it is empty.
// It does not create the cache folder. The constructor may call it unlocked because the index
// thread is not running yet.
void DownloadCache::WriteCacheInfo(bool refresh)
{
    const std::string folder = GetFolder("", false);
    if (!IsDirectoryCreated(folder))
        return;
    if (refresh)
        m_ExpiryTime = CurrentCacheTime() + m_ExpiryDelay;
    const int64_t oldest = m_Index.empty() ? 0 : m_Index.begin()->first;
    // Two 20-digit numbers, the 1, three newlines and the terminator need 45 bytes.
    char text[96];
    std::snprintf(text, sizeof text, "%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpiryTime), 1,
                  static_cast<unsigned long long>(oldest));
    WriteInfoFile(AppendPathComponent(folder, "__info"), text);
}

bool DownloadCache::ReadCacheInfo(int64_t* expiry) const
{
    bool readable = false;
    const std::vector<std::string> lines = ReadLines(AppendPathComponent(GetFolder("", false), "__info"), &readable);
    if (!readable || lines.empty())
        return false;
    *expiry = std::strtoll(lines[0].c_str(), nullptr, 10);
    if (lines.size() == 1)
        return true;
    // A file with one line is accepted as it is; a longer one needs at least 1 on the second line
    // and a third line, so "5000", "1" alone is rejected.
    return std::strtoll(lines[1].c_str(), nullptr, 10) >= 1 && lines.size() >= 3;
}

// Returns the bytes written, or 0 on failure. Time 500 with the names "a" and "b" gives the lines
// -1, 500, 2, a, b, which is 13 bytes.
size_t DownloadCache::WriteFolderInfo(const std::string& folder, const std::vector<std::string>& names, int64_t time)
{
    std::string text = "-1\n" + std::to_string(time) + "\n" + std::to_string(names.size()) + "\n";
    for (const std::string& name : names)
        text += name + "\n";
    return WriteInfoFile(AppendPathComponent(folder, "__info"), text) ? text.size() : 0;
}

bool DownloadCache::ReadFolderInfo(const std::string& folder, int64_t* time, std::vector<std::string>* names)
{
    bool readable = false;
    const std::vector<std::string> lines = ReadLines(AppendPathComponent(folder, "__info"), &readable);
    // The first line must be negative, as WriteFolderInfo writes it; a cache-level info file
    // starting with a positive expiry time fails here.
    if (!readable || lines.empty() || std::strtoll(lines[0].c_str(), nullptr, 10) >= 0 || lines.size() < 2)
        return false;
    if (time)
        *time = std::strtoll(lines[1].c_str(), nullptr, 10);
    if (lines.size() < 3)
        return false;
    // Callers that want only the time skip the check of the name count.
    if (!names)
        return true;
    if (lines.size() < 4)
        return false;
    // The count comes from the file: never more names than lines follow.
    const long long count = std::strtoll(lines[2].c_str(), nullptr, 10);
    const size_t available = lines.size() - 3;
    const size_t wanted = count < 0 ? 0 : static_cast<size_t>(std::min<long long>(count, available));
    names->assign(lines.begin() + 3, lines.begin() + 3 + wanted);
    // A count of 5 followed by two names fills in those two and still answers false, so a
    // shortened file is noticed.
    return count <= static_cast<long long>(available);
}

bool DownloadCache::MoveFolderIntoPlace(const std::string& from, const std::string& to)
{
    if (!MoveReplaceFile(from, to))
        return false;
    // The flags are changed at the destination, so this has to wait until the move has succeeded.
    SetFileFlags(to, 1, 0);
    return true;
}
