/*
 * Resolves archive paths by swapping an entry's path for the one stored in a table, then letting
 * the handler of the new path bind the entry. Adding, removing and binding all reduce a path to
 * the same key through TableText, so a path matches with or without the root. The single instance
 * is created on first request and is unmounted and deleted by a clean-up function registered
 * during static initialisation.
 */
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"

#include <mutex>

#include "Runtime/Files/Local/LocalFileSystemPosix.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/Paths/StringUtility.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Init/InitRegistry.h"

namespace
{
    constexpr int kMaxRedirectHops = 8;
    AssetBundleFileSystem* g_AssetBundleFileSystem = nullptr;

    void DestroyAssetBundleFileSystem(void*)
    {
        // Unmounting comes before the delete, so that the file system is not left with a pointer
        // to a destroyed handler.
        if (g_AssetBundleFileSystem && GetFileSystem())
            GetFileSystem()->Unmount(g_AssetBundleFileSystem);
        delete g_AssetBundleFileSystem;
        g_AssetBundleFileSystem = nullptr;
    }

    void NoInitialization(void*) {}
    int g_CleanupRegistered = RegisterInitAndCleanupStatic(0, NoInitialization, DestroyAssetBundleFileSystem, 0, nullptr);
}

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    if (!g_AssetBundleFileSystem)
        g_AssetBundleFileSystem = new AssetBundleFileSystem("archive:/");
    return g_AssetBundleFileSystem;
}

AssetBundleFileSystem::AssetBundleFileSystem(const char* root)
    : m_Root(root)
{
}

std::string AssetBundleFileSystem::TableText(const std::string& path) const
{
    size_t start = BeginsWith(path, m_Root) ? m_Root.size() : 0;
    while (start < path.size() && path[start] == '/')
        ++start;
    return path.substr(start);
}

bool AssetBundleFileSystem::AddRedirect(const std::string& archivePath, const std::string& targetPath)
{
    const std::string key = TableText(archivePath);
    if (key.empty() || key == "<>")
        return false;
    // Exclusive, because both the mounted flag and the table may change; BindEntry takes the lock
    // shared.
    std::unique_lock lock(m_Lock);
    if (!m_Mounted)
    {
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->Mount(this);
        m_Mounted = true;
    }
    m_Redirects[key] = targetPath;
    return true;
}

void AssetBundleFileSystem::RemoveRedirect(const std::string& archivePath)
{
    std::unique_lock lock(m_Lock);
    m_Redirects.erase(TableText(archivePath));
}

bool AssetBundleFileSystem::HandlesPath(const char* path)
{
    return path && BeginsWith(path, m_Root);
}

std::string AssetBundleFileSystem::ToAbsolute(const char* path)
{
    return IsAbsolute(path) ? std::string(path) : AppendPathComponent(m_Root, path);
}

bool AssetBundleFileSystem::IsAbsolute(const char* path)
{
    return HandlesPath(path);
}

void AssetBundleFileSystem::BindEntry(FileEntry& entry)
{
    FileSystem* fileSystem = GetFileSystem();
    if (!fileSystem)
        return;
    // A redirect to another archive path is followed again; a chain that
    // loops ends at the local handler instead of recursing for ever.
    for (int hop = 0; hop < kMaxRedirectHops; ++hop)
    {
        // The target is copied out because the lock is dropped before it is used, and another
        // thread may then replace or erase the table's string.
        std::string target;
        {
            std::shared_lock lock(m_Lock);
            auto it = m_Redirects.find(TableText(entry.GetPath()));
            if (it == m_Redirects.end())
                break;
            target = it->second;
        }
        // If the entry refuses the new path, both handlers are cleared and the error set, so it is
        // not left bound to a handler for the old path.
        if (!entry.SetPath(target.c_str()))
        {
            entry.handler = nullptr;
            entry.accessorHandler = nullptr;
            entry.error = kFileErrorOther;
            return;
        }
        FileSystemHandler* handler = fileSystem->FindHandler(target.c_str());
        if (handler != this)
        {
            handler->BindEntry(entry);
            return;
        }
    }
    // A path without a redirect fails like a missing local file.
    fileSystem->GetLocalFileSystem()->BindEntry(entry);
}
