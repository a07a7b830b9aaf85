/*
 * Keeps the app bundle and home folder in two globals and derives the documents and caches folders
 * from the home folder on every call, so a later SetHostFolders takes effect at once. The backup
 * functions don't use that state: ApplyBackupFlags turns file flags into a yes or no, and
 * SetFileExcludedFromBackup stores it on the path.
 */
#include "Runtime/Files/Host/HostFolders.h"

#include <sys/xattr.h>

#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileTypes.h"

namespace
{
    std::string g_AppBundlePath;
    std::string g_HomeFolder;

    // A configured folder wins over the "home" switch, which is looked up again on each call while
    // none is set.
    std::string HomeFolder()
    {
        return g_HomeFolder.empty() ? GetFirstCommandLineValue("home") : g_HomeFolder;
    }

    // An unknown home gives an empty text, not a relative "Documents".
    std::string UnderHome(const char* folder)
    {
        const std::string home = HomeFolder();
        return home.empty() ? std::string() : AppendPathComponent(home, folder);
    }
}

void SetHostFolders(const std::string& appBundlePath, const std::string& homeFolder)
{
    if (!appBundlePath.empty())
        g_AppBundlePath = appBundlePath;
    if (!homeFolder.empty())
        g_HomeFolder = homeFolder;
}

std::string GetAppBundlePath()
{
    return g_AppBundlePath;
}

std::string GetDocumentsFolderPath()
{
    return UnderHome("Documents");
}

std::string GetCachesFolderPath()
{
    return UnderHome("Library/Caches");
}

bool SetFileExcludedFromBackup(const std::string& path, bool excluded)
{
    if (excluded)
    {
        const unsigned char value = 1;
        return ::setxattr(path.c_str(), kBackupExclusionAttribute, &value, sizeof value, 0) == 0;
    }
    return ::removexattr(path.c_str(), kBackupExclusionAttribute) == 0;
}

bool ApplyBackupFlags(const std::string& path, int mask, int value)
{
    const int backupFlags = kFileFlagTemporary | kFileFlagCache;
    if (!(mask & backupFlags))
        return true;
    // The value is tested against both flags, not just the masked one: mask 1 with value 8 still
    // excludes the path.
    return SetFileExcludedFromBackup(path, (value & backupFlags) != 0);
}
