#pragma once
// CachingManager: owns the download cache in use ("Shared", unlimited) and
// cleans the temporary folder when it starts. Without a caches folder from
// the host there is no cache: GetCurrentCache answers null and downloads
// keep their bundle files in memory (never a folder relative to the
// working directory).
//
// Threading: created and re-initialised on the main thread; the cache
// itself may be used from any thread.

#include <memory>
#include <string>

#include "Runtime/DownloadCache/DownloadCache.h"

class CachingManager
{
public:
    // Destroys a previous cache, opens "Shared" under
    // <cachesFolder>/KyvexCache, cleans its temporary folder and sets the
    // manager ready. An empty caches folder leaves the cache off.
    void Initialize(const std::string& cachesFolder);
    // Null when the host has no caches folder.
    DownloadCache* GetCurrentCache() const { return m_Cache.get(); }
    bool IsReady() const { return m_Ready; }
    void Shutdown();

private:
    std::unique_ptr<DownloadCache> m_Cache;
    bool m_Ready = false;
};

// The manager, created and initialised on first use.
CachingManager& GetCachingManager();
// Stops and joins the cache's index thread at shutdown; nothing when no
// manager or no cache was made (it is not made for this).
void StopDownloadCacheThread();
