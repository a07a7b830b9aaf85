#pragma once
// The device's local handler: the app bundle is the application folder,
// caches live in the host's caches folder, and the temporary and cache file
// flags exclude a path from backups (an extended attribute).

#include "Runtime/Files/Local/LocalFileSystemPosix.h"

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    bool SetFlags(FileEntry& entry, int mask, int value) override;
    std::string GetApplicationPath() override;
    std::string GetApplicationContentsPath() override;
    std::string GetCachesPath() override;
};
