#pragma once
// DownloadCache: bundle files of downloaded archives kept in item folders
// under <caches>/KyvexCache/<name>, so they survive restarts. An item folder
// is named by the SHA-1 of its URL's last component and version; its
// "__info" file records the last use and its file names. An index of all
// items, oldest first, is read by the "ReadCacheIndex" thread at open and
// is used to evict the oldest items that are not in use. Folders being
// written live under <caches>/KyvexCache/Temp with a held "__lock".
//
// Threading: any thread. The mutex guards used, the index and the in-use
// set; listing, size computation and deletion happen outside it except
// during eviction. Destruction asks the index thread to quit and joins it.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Runtime/DownloadCache/CacheVersion.h"
#include "Runtime/Foundation/Threads/Thread.h"

struct DownloadCacheItem
{
    std::string folder;
    uint64_t size = 0;  // bytes
    int64_t time = 0;   // last use, seconds since 1970
};

class DownloadCache
{
public:
    static constexpr uint64_t kUnlimited = 9223372036854775807ull;
    static constexpr int32_t kDefaultExpiryDelay = 12960000; // seconds (150 days)

    // Opens the cache <root>/<name> (root: the cache root; never empty)
    // and starts reading its index.
    DownloadCache(const std::string& root, const std::string& name, uint64_t limit);
    ~DownloadCache();
    DownloadCache(const DownloadCache&) = delete;
    DownloadCache& operator=(const DownloadCache&) = delete;

    // root/name/subfolder; with create the folders are made (empty on failure).
    std::string GetFolder(const std::string& subfolder, bool create) const;
    static std::string FolderNameForURL(const std::string& url, CacheVersion version);
    // A new, created folder under root/"Temp"; empty on failure.
    std::string NewTempFolder() const;
    bool EnsureSpace(uint64_t needed);
    void AddEntry(const std::string& folder, uint64_t size);
    void Touch(const std::string& folder, int64_t time);
    void ReleaseFolder(const std::string& folder);
    void MarkFolderInUse(const std::string& folder);
    // Deletes every folder of root/"Temp" unless its "__lock" is held.
    void CleanTempFolder() const;
    // Blocks until the index thread has finished (tests, shutdown).
    void WaitForIndex();
    // Asks the index thread to quit and joins it (the player's shutdown);
    // the index keeps the items read so far and counts as ready.
    void StopIndexThread();

    static size_t WriteFolderInfo(const std::string& folder, const std::vector<std::string>& names, int64_t time);
    static bool ReadFolderInfo(const std::string& folder, int64_t* time, std::vector<std::string>* names);
    static bool MoveFolderIntoPlace(const std::string& from, const std::string& to);

    const std::string& GetRoot() const { return m_Root; }
    uint64_t GetUsed();
    uint64_t GetLimit() const { return m_Limit; }
    bool IsIndexReady() const { return m_IndexReady.load(std::memory_order_acquire); }
    std::vector<DownloadCacheItem> GetIndex();
    int64_t GetExpiryTime() const { return m_ExpiryTime; }

private:
    static void* IndexThreadEntry(void* cache);
    void ReadIndex();
    void WriteCacheInfo(bool refresh);
    bool ReadCacheInfo(int64_t* expiry) const;

    std::string m_Root;
    std::string m_Name;
    int64_t m_ExpiryTime = 0;
    uint64_t m_Used = 0;
    uint64_t m_Limit = kUnlimited;
    int32_t m_ExpiryDelay = kDefaultExpiryDelay;
    Thread m_IndexThread;
    std::mutex m_Mutex;
    std::atomic<bool> m_IndexReady{false};
    std::multimap<int64_t, DownloadCacheItem> m_Index;
    std::set<std::string> m_InUse;
};

// The sum of the lengths of every file below the folder.
uint64_t GetFolderSize(const std::string& folder);
int64_t CurrentCacheTime();
