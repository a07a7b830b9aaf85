#pragma once
// Test helper: a fresh temporary folder that the file system and a new
// persistent manager serve as the data folder, for tests that write files
// (with the data builder) and load them as the player loads a data folder.
// The manager, the file system and the folder with everything in it go when
// the helper does; objects loaded from it must be gone first.
// Header-only, so that the tests of every library above loading can use it.
#include <ftw.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Loading/PersistentManager.h"

class TemporaryDataFolder
{
public:
    TemporaryDataFolder()
    {
        char pattern[] = "/tmp/kyvex-data-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_Path = pattern;
        CreateFileSystem();
        GetFileSystem()->SetCurrentDirectory(m_Path);
        CreatePersistentManager();
        GetPersistentManager()->SetDataFolder(m_Path);
    }
    ~TemporaryDataFolder()
    {
        CleanupPersistentManager();
        DestroyFileSystem();
        if (!m_Path.empty())
            ::nftw(m_Path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return m_Path; }

private:
    static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

    std::string m_Path;
};
