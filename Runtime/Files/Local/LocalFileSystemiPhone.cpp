/*
 * Answers the application and caches folders from the host's settings and stores the backup choice
 * on the entry's native path.
 */
#include "Runtime/Files/Local/LocalFileSystemiPhone.h"

#include "Runtime/Files/Host/HostFolders.h"

bool LocalFileSystemiPhone::SetFlags(FileEntry& entry, int mask, int value)
{
    LocalFileSystemPosix::SetFlags(entry, mask, value);
    return ApplyBackupFlags(NativePath(entry), mask, value);
}

std::string LocalFileSystemiPhone::GetApplicationPath()
{
    return GetAppBundlePath();
}

// Data lies inside the bundle itself, so no last component is removed as in the base class.
std::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    return GetApplicationPath();
}

std::string LocalFileSystemiPhone::GetCachesPath()
{
    return GetCachesFolderPath();
}
