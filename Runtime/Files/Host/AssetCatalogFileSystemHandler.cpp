/*
 * Serves read-only assets from one folder under a path root, holding each opened asset wholly in
 * memory. Open resolves the path through FindAsset and loads the bytes into an OpenAsset kept in
 * the entry's file pointer; reads, seeks and position queries then work on that copy until Close
 * frees it. Exists, and Size on an unopened entry, go to the disk instead. One global instance is
 * mounted and unmounted by the two functions at the end.
 */
#include "Runtime/Files/Host/AssetCatalogFileSystemHandler.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/Paths/StringUtility.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
    // Owned by the entry through its untyped file pointer from a successful Open until Close. A
    // null pointer means not open, which the methods test before using it.
    struct OpenAsset
    {
        std::vector<char> bytes;
        uint64_t position = 0;
    };

    OpenAsset* Asset(const FileEntry& entry)
    {
        return static_cast<OpenAsset*>(entry.file);
    }

    AssetCatalogFileSystemHandler* g_AssetCatalog = nullptr;

    // Directories and paths that cannot be examined give false, so neither Open nor Exists accepts
    // a folder.
    bool IsRegularFile(const std::string& path)
    {
        struct stat info;
        return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }

    // The asset name of a path: what follows the root and any '/' after it.
    const char* AssetName(const char* path, const std::string& root)
    {
        return SkipPathPrefix(path, root.c_str(), root.size(), true);
    }
}

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* root, const std::string& assetsFolder)
    : m_Root(root)
    , m_AssetsFolder(assetsFolder)
{
}

// Builds the disk path without checking that the file exists. An empty result means the name is
// empty, no folder is set, or a component is exactly "..": "a/../b" is refused, while "a..b"
// passes.
std::string AssetCatalogFileSystemHandler::AssetFile(const char* path) const
{
    const char* name = AssetName(path, m_Root);
    if (*name == '\0' || m_AssetsFolder.empty())
        return std::string();
    for (const std::string& component : SplitNonEmpty(name, std::char_traits<char>::length(name), '/'))
        if (component == "..")
            return std::string();
    return AppendPathComponent(m_AssetsFolder, name);
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, FileOpenMode mode, int flags)
{
    // Cleared first, so that after a failed open the other methods find no asset and report
    // failure.
    entry.file = nullptr;
    if (mode != kFileModeRead)
        return false;
    const std::string file = FindAsset(entry.GetPath());
    if (file.empty())
        return false;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return false;
    OpenAsset* asset = new OpenAsset();
    asset->bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    entry.file = asset;
    return true;
}

// The folder is examined on every call, so one that appears or vanishes later is noticed. A
// missing folder is logged, but a missing asset just gives an empty string.
std::string AssetCatalogFileSystemHandler::FindAsset(const char* path) const
{
    struct stat folder;
    if (m_AssetsFolder.empty() || ::stat(m_AssetsFolder.c_str(), &folder) != 0)
    {
        ConsolePrintf("Asset catalog file system is since iOS9 (path: \"%s\")\n", AssetName(path, m_Root));
        return std::string();
    }
    const std::string file = AssetFile(path);
    return IsRegularFile(file) ? file : std::string();
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* read)
{
    OpenAsset* asset = Asset(entry);
    if (!asset)
        return false;
    const uint64_t length = asset->bytes.size();
    // Clamps the read to the bytes left: with 100 bytes, reading 20 at position 90 gives 10, and
    // at position 100 gives 0. Testing the position first keeps the unsigned subtraction from
    // wrapping.
    const uint64_t count = position > length ? 0 : std::min(size, length - position);
    if (count != 0)
        std::memcpy(buffer, asset->bytes.data() + position, count);
    // Positioned reads move the current position too; Read relies on this to advance.
    asset->position = position + count;
    if (read)
        *read = count;
    // A short or empty read still succeeds, so callers must look at the count to detect the end.
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* read)
{
    OpenAsset* asset = Asset(entry);
    return asset && ReadAt(entry, asset->position, size, buffer, read);
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    OpenAsset* asset = Asset(entry);
    if (!asset)
        return false;
    delete asset;
    // With the pointer cleared, a second Close returns false instead of deleting again.
    entry.file = nullptr;
    entry.error = kFileErrorNone;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, FileOrigin origin)
{
    OpenAsset* asset = Asset(entry);
    if (!asset)
        return false;
    const int64_t size = int64_t(asset->bytes.size());
    int64_t target;
    switch (origin)
    {
        case kFileOriginBegin: target = offset; break;
        case kFileOriginCurrent: target = int64_t(asset->position) + offset; break;
        // The offset counts backwards from the end here: with 100 bytes, an offset of 10 lands on
        // 90.
        case kFileOriginEnd: target = size - offset; break;
        default: target = 0; break;
    }
    // The position just past the last byte is allowed. A refused seek leaves the old position in
    // place.
    if (target < 0 || target > size)
        return false;
    asset->position = uint64_t(target);
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileEntry& entry)
{
    OpenAsset* asset = Asset(entry);
    return asset ? asset->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileEntry& entry)
{
    // An open asset answers from its loaded bytes; otherwise the file on disk is measured, and 0
    // stands for a missing asset as well as an empty one.
    if (OpenAsset* asset = Asset(entry))
        return asset->bytes.size();
    struct stat info;
    const std::string file = FindAsset(entry.GetPath());
    return !file.empty() && ::stat(file.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
}

bool AssetCatalogFileSystemHandler::HandlesPath(const char* path)
{
    return path && BeginsWith(path, m_Root);
}

std::string AssetCatalogFileSystemHandler::ToAbsolute(const char* path)
{
    return AppendPathComponent(m_Root, path);
}

void AssetCatalogFileSystemHandler::BindEntry(FileEntry& entry)
{
    // Binding does not check that the asset exists; that shows in Open or Exists.
    entry.handler = this;
    entry.accessorHandler = this;
}

bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    return !FindAsset(entry.GetPath()).empty();
}

void MountAssetCatalogFileSystem(const std::string& assetsFolder)
{
    // Mounting again replaces the earlier handler, so a new folder can be set by a second call.
    UnmountAssetCatalogFileSystem();
    g_AssetCatalog = new AssetCatalogFileSystemHandler("res:", assetsFolder);
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->Mount(g_AssetCatalog);
}

void UnmountAssetCatalogFileSystem()
{
    if (!g_AssetCatalog)
        return;
    // The handler leaves the file system before it is deleted, and clearing the global makes a
    // repeated call harmless.
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->Unmount(g_AssetCatalog);
    delete g_AssetCatalog;
    g_AssetCatalog = nullptr;
}
