#pragma once
// AssetBundleManager: the registry of loaded bundles. Other code asks it for
// a bundle by name (dependencies), for the scene file of a level that a
// bundle carries, and for the order in which an asset's preload objects
// load. A bundle enters when its load finishes and leaves when it is
// unloaded (unloading unregisters it first).
//
// Names and levels: a later bundle of the same name takes the name over; a
// level keeps the first bundle that registered it (a second one is warned
// about). Unregistering a bundle gives up only what still points to it: a
// name taken over by a newer bundle stays with that bundle, and a level the
// bundle held passes to another registered bundle that carries it.
//
// Archive paths: each file of a loaded bundle archive is known as
// "archive:/" + the archive's folder name + the file's name; the folder name
// comes from the archive's first file (GetArchiveFolderName).
//
// Threading: registering and unregistering on the main thread; the tables
// are guarded by a reader-writer lock because OrderPreloadSet also runs on
// the loading thread during asynchronous scene loads (it reads the name
// table and the containers of registered bundles).
// Ownership: the tables refer to bundles; they own none.

#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

#include "Runtime/Foundation/Strings/RefCountedString.h"
#include "Runtime/Serialize/SerializeTypes.h"

class AssetBundle;

class AssetBundleManager
{
public:
    // Enters the bundle's name, its files' redirects and its levels.
    void RegisterAssetBundle(AssetBundle& bundle);
    // Removes the name and levels that still point to the bundle.
    void UnregisterAssetBundle(AssetBundle& bundle);
    // The registered bundle of exactly that name (case-sensitive), or null.
    AssetBundle* FindAssetBundleByName(const char* name) const;
    // "archive:/<folder>/BuildPlayer-<level>" of the bundle holding the
    // level; empty when no bundle does.
    std::string GetLevelPath(const std::string& levelName) const;
    // Rewrites the instance IDs of a preload slice into load order: with
    // dependencies, expanded by the slices the named bundles give their
    // assets (each ID once); only scripts when asked; then scripts first,
    // the rest by their place in their serialized file.
    void OrderPreloadSet(std::vector<SInt32>& instanceIDs, const std::vector<RefCountedString>& dependencies,
                         bool scriptsOnly) const;

    // The registered bundles, in registration order.
    std::vector<AssetBundle*> GetRegisteredBundles() const;

private:
    AssetBundle* FindByNameLocked(const char* name) const;
    void AddRedirects(const AssetBundle& bundle) const;

    // Sorted by byte-wise name comparison; at most one entry per name.
    std::vector<std::pair<std::string, AssetBundle*>> m_BundlesByName;
    std::map<std::string, AssetBundle*> m_BundlesByLevel;
    std::vector<AssetBundle*> m_Registered;  // in registration order
    mutable std::shared_mutex m_Lock;
};

AssetBundleManager& GetAssetBundleManager();

// The folder of an archive's files from its first file's name: a name that
// begins with "CustomAssetBundle" or "CAB" gives itself and "/", one that
// begins with "BuildPlayer" its last component without extension and "/";
// any other name gives "".
std::string GetArchiveFolderName(const std::string& firstFileName);
// "archive:/" + GetArchiveFolderName.
std::string GetArchivePathPrefix(const std::string& firstFileName);
// Whether an archive file is a serialized file: no extension, "assets" or
// "sharedAssets" (the others are resource data reached through redirects).
bool IsArchiveSerializedFile(const std::string& path);
