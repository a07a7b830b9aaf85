#pragma once
// The "archive:/" redirector: files inside loaded asset bundles are named by
// archive paths, but their bytes live in memory files or in the bundle cache
// on disk. The bundle code registers, per file, which real path serves an
// archive path; binding an entry for an archive path rewrites it to the real
// path and hands it to that path's handler. The redirector itself never
// opens, reads or lists anything.
//
// Threading: the redirect table is guarded by a reader-writer lock, so
// redirects may be added and removed while other threads bind entries.

#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "Runtime/Files/VFS/FileSystemHandler.h"

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* root);

    // Mounts the redirector on first use and maps the archive path to the
    // target (replacing an earlier target). The texts "" and "<>" name no
    // bundle file and are refused (false).
    bool AddRedirect(const std::string& archivePath, const std::string& targetPath);
    void RemoveRedirect(const std::string& archivePath);
    bool IsMounted() const { return m_Mounted; }

    bool Open(FileEntry&, FileOpenMode, int) override { return false; }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return false; }
    bool Seek(FileEntry&, int64_t, FileOrigin) override { return false; }
    uint64_t Position(FileEntry&) override { return 0; }
    bool Truncate(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry&) override { return 0; }

    bool HandlesPath(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void BindEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry&) override {}
    const char* GetName() override { return "ArchiveRedirect"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Enumerate(FileEntry&, FileEntryInfoList*, bool, uint64_t*, int) override { return false; }
    bool Exists(FileEntry&) override { return false; }

private:
    // The text after the root (leading '/' skipped); exact, case kept.
    std::string TableText(const std::string& path) const;

    std::unordered_map<std::string, std::string> m_Redirects;
    mutable std::shared_mutex m_Lock;
    std::string m_Root;
    bool m_Mounted = false;
};

// The process's redirector, made with the root "archive:/" on first call and
// destroyed by the clean-up registry at shutdown.
AssetBundleFileSystem* GetAssetBundleFileSystem();
