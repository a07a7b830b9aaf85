/*
 * Creates the one caching manager on first request and deletes it through a cleanup callback
 * registered during static initialization.
 */
#include "Runtime/DownloadCache/CachingManager.h"

#include "Runtime/Files/Host/HostFolders.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Init/InitRegistry.h"

namespace
{
    CachingManager* g_Manager = nullptr;

    void CleanupCachingManager(void*)
    {
        delete g_Manager;
        // Cleared so that a later GetCachingManager makes a new manager instead of using the
        // deleted one.
        g_Manager = nullptr;
    }

    int g_Registered = RegisterInitAndCleanupStatic(0, nullptr, CleanupCachingManager, 0, nullptr);
}

void CachingManager::Initialize(const std::string& cachesFolder)
{
    // The old cache goes first, which joins its index thread before another cache opens the same
    // folders.
    Shutdown();
    if (!cachesFolder.empty())
    {
        m_Cache = std::make_unique<DownloadCache>(AppendPathComponent(cachesFolder, "KyvexCache"), "Shared",
                                                  DownloadCache::kUnlimited);
        m_Cache->CleanTempFolder();
    }
    // Ready is set without a cache too, so callers must still test GetCurrentCache for null.
    m_Ready = true;
}

void CachingManager::Shutdown()
{
    m_Cache.reset();
    m_Ready = false;
}

CachingManager& GetCachingManager()
{
    if (!g_Manager)
    {
        g_Manager = new CachingManager();
        g_Manager->Initialize(GetCachesFolderPath());
    }
    return *g_Manager;
}

void StopDownloadCacheThread()
{
    if (g_Manager && g_Manager->GetCurrentCache())
        g_Manager->GetCurrentCache()->StopIndexThread();
}
