#pragma once
// Read-only "res:" files: the app's named data assets, here the files of an
// assets folder given at construction. "res:name" opens the asset "name";
// an opened asset is held in memory and reads copy from it.
//
// Asset names are confined to the assets folder: a name that climbs out of
// it ("..") or is absolute is not an asset. A missing assets folder stands
// for a system without data assets: every lookup then prints its console
// line and finds nothing.
//
// Reads never fail on an open asset: past the end they copy 0 bytes. A
// failed lookup leaves the entry's error code alone; Close clears it, and
// answers false when nothing is open.
//
// Threading: no shared state beyond the immutable folder; an open entry is
// used by its owner only.

#include <string>

#include "Runtime/Files/VFS/FileSystemHandler.h"

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    AssetCatalogFileSystemHandler(const char* root, const std::string& assetsFolder);

    bool Open(FileEntry& entry, FileOpenMode mode, int flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* read) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* read) override;
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry& entry) override;
    // Positions stay within the asset: a target before the start or past
    // the end fails and leaves the position.
    bool Seek(FileEntry& entry, int64_t offset, FileOrigin origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool Truncate(FileEntry&, uint64_t) override { return false; }
    uint64_t Size(FileEntry& entry) override;

    bool HandlesPath(const char* path) override;
    std::string ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override { return HandlesPath(path); }
    void BindEntry(FileEntry& entry) override;
    void ReleaseEntry(FileEntry&) override {}
    const char* GetName() override { return "AssetCatalog"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Enumerate(FileEntry&, FileEntryInfoList*, bool, uint64_t*, int) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    // The asset's file on disk; empty when the name is not a valid asset name.
    std::string AssetFile(const char* path) const;
    // The file of a present asset, or empty (with the console line when the
    // assets folder is missing).
    std::string FindAsset(const char* path) const;

    std::string m_Root;
    std::string m_AssetsFolder;
};

// The host's "res:" handler over the app's assets folder: mounted once the
// scripting runtime is up, unmounted at shutdown before the player clean-up.
void MountAssetCatalogFileSystem(const std::string& assetsFolder);
void UnmountAssetCatalogFileSystem();
