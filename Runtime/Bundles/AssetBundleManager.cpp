/*
 * Keeps the list of registered bundles and two lookup tables, by name and by level, that are
 * repaired from that list when a bundle leaves. Registering fills the tables under the exclusive
 * lock, then adds the archive's redirects and logs with the lock released. Lookups take the lock
 * shared, so they can run side by side. Preload ordering has two stages: it expands the IDs
 * through the name table under the shared lock, then sorts them by keys asked of the persistent
 * manager.
 */
#include "Runtime/Bundles/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <tuple>
#include <unordered_set>

#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Bundles/AssetBundle.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/ClassIDs.h"

namespace
{
constexpr const char* kArchiveRoot = "archive:/";

// compare clips its range to the text's length, so a text shorter than the prefix comes out
// unequal: "CA" does not begin with "CAB".
bool BeginsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The archive's file list; null when the archive has no file stream.
const std::vector<FileStreamEntry>* ArchiveEntries(const AssetBundle& bundle)
{
    // A missing archive and a missing stream both end as null, so callers test one pointer. The
    // result points into the stream and lives no longer than it.
    const StreamedArchive* archive = bundle.GetSourceArchive();
    FileStream* stream = archive ? archive->GetFileStream() : nullptr;
    return stream ? &stream->entries : nullptr;
}

// Empty when there is no file list, which GetArchivePathPrefix turns into the bare root.
std::string FirstFileName(const AssetBundle& bundle)
{
    const std::vector<FileStreamEntry>* entries = ArchiveEntries(bundle);
    return entries && !entries->empty() ? entries->front().name : std::string();
}

// Inserting and searching must share this order, since each lookup by name is a binary search.
bool NameLess(const std::pair<std::string, AssetBundle*>& entry, const char* name)
{
    return std::strcmp(entry.first.c_str(), name) < 0;
}

// The load-order key of a preload object: scripts first, then by file and
// place in the file (0, 0 for an object of no file). Asked of the
// persistent manager, so nothing is loaded to find it.
struct PreloadKey
{
    // -1 for a script, 0 for other objects.
    int script;
    SInt32 fileIndex;
    SInt64 localID;
    // Compares the fields in the order of their declaration, so moving a field changes the load
    // order.
    auto operator<=>(const PreloadKey&) const = default;
};

// Without a manager no ID counts as a script.
bool IsScript(PersistentManager* manager, SInt32 instanceID)
{
    return manager && manager->GetSerializedClassID(instanceID) == kClassID_MonoScript;
}

// A script at place 10 of file 3 gives {-1, 3, 10} and sorts before a mesh at place 2 of file 1,
// which gives {0, 1, 2}.
PreloadKey KeyOf(PersistentManager* manager, SInt32 instanceID)
{
    LocalSerializedObjectIdentifier place;
    if (!manager || !manager->InstanceIDToSerializedObjectIdentifier(instanceID, place))
        place = {};
    // A negative file index means no file. Both parts become 0, so such objects tie and keep their
    // order in the stable sort.
    const SInt32 fileIndex = place.serializedFileIndex < 0 ? 0 : place.serializedFileIndex;
    const SInt64 localID = place.serializedFileIndex < 0 ? 0 : place.localIdentifierInFile;
    return {IsScript(manager, instanceID) ? -1 : 0, fileIndex, localID};
}
}

AssetBundleManager& GetAssetBundleManager()
{
    // Created at the first call and not destroyed at exit, so destructors of other statics can
    // still reach it.
    static AssetBundleManager* manager = new AssetBundleManager();
    return *manager;
}

// "BuildPlayer-Level1.sharedAssets" gives "BuildPlayer-Level1/", while "CAB-0a1b.resource" keeps
// its extension and gives "CAB-0a1b.resource/".
std::string GetArchiveFolderName(const std::string& firstFileName)
{
    if (BeginsWith(firstFileName, "CustomAssetBundle") || BeginsWith(firstFileName, "CAB"))
        return firstFileName + "/";
    if (BeginsWith(firstFileName, "BuildPlayer"))
    {
        const size_t slash = firstFileName.rfind('/');
        std::string component = slash == std::string::npos ? firstFileName : firstFileName.substr(slash + 1);
        // Searched after the folders are cut off, so a dot in a folder name shortens nothing. One
        // extension goes: "a.b.c" becomes "a.b".
        const size_t dot = component.rfind('.');
        if (dot != std::string::npos)
            component.resize(dot);
        return component + "/";
    }
    return std::string();
}

std::string GetArchivePathPrefix(const std::string& firstFileName)
{
    return kArchiveRoot + GetArchiveFolderName(firstFileName);
}

bool IsArchiveSerializedFile(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return true;
    const std::string extension = path.substr(dot + 1);
    // A name ending in a dot counts as having no extension. The comparison is case-sensitive.
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

// The caller holds m_Lock, shared or exclusive. The search yields the first name not less than the
// one sought, so equality is still checked.
AssetBundle* AssetBundleManager::FindByNameLocked(const char* name) const
{
    auto found = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
    return found != m_BundlesByName.end() && found->first == name ? found->second : nullptr;
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(const char* name) const
{
    std::shared_lock lock(m_Lock);
    return FindByNameLocked(name);
}

std::vector<AssetBundle*> AssetBundleManager::GetRegisteredBundles() const
{
    std::shared_lock lock(m_Lock);
    // A copy, so the caller can walk it without the lock.
    return m_Registered;
}

void AssetBundleManager::AddRedirects(const AssetBundle& bundle) const
{
    const std::vector<FileStreamEntry>* entries = ArchiveEntries(bundle);
    if (!entries || entries->empty())
        return;
    // A bundle whose first file names no folder keeps its files under the
    // bare root; their data are still reached through the redirects.
    const std::string prefix = GetArchivePathPrefix(entries->front().name);
    for (const FileStreamEntry& entry : *entries)
        GetAssetBundleFileSystem()->AddRedirect(prefix + entry.name, entry.location);
}

// The bundle's name, scene names and archive must be in place before this call, because the tables
// and redirects are filled from them here.
void AssetBundleManager::RegisterAssetBundle(AssetBundle& bundle)
{
    std::vector<std::string> duplicateLevels;
    {
        std::unique_lock lock(m_Lock);
        m_Registered.push_back(&bundle);
        const char* name = bundle.m_AssetBundleName.c_str();
        if (name && name[0] != '\0')
        {
            auto place = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
            // Inserting at the place found keeps the vector sorted; an existing entry is reused
            // and its pointer replaced.
            if (place == m_BundlesByName.end() || place->first != name)
                place = m_BundlesByName.insert(place, {name, nullptr});
            place->second = &bundle;
        }
        for (const std::string& level : bundle.GetSceneNames())
        {
            // emplace leaves an existing entry alone, so the first bundle keeps the level. Meeting
            // this same bundle again is no conflict.
            auto [entry, inserted] = m_BundlesByLevel.emplace(level, &bundle);
            if (!inserted && entry->second != &bundle)
                duplicateLevels.push_back(level);
        }
    }
    AddRedirects(bundle);
    for (const std::string& level : duplicateLevels)
        WarningString(FormatString("Level '%s' is already registered with another AssetBundle", level.c_str()));
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle& bundle)
{
    std::unique_lock lock(m_Lock);
    // Goes first, so that the searches below cannot hand a name or level back to the leaving
    // bundle.
    std::erase(m_Registered, &bundle);
    const char* name = bundle.m_AssetBundleName.c_str();
    if (name && name[0] != '\0')
    {
        auto place = std::lower_bound(m_BundlesByName.begin(), m_BundlesByName.end(), name, NameLess);
        // With A and then B both named "scenes" the entry points to B: removing A leaves it alone,
        // removing B hands the name to A.
        if (place != m_BundlesByName.end() && place->first == name && place->second == &bundle)
        {
            // The name passes to the latest other bundle registered under it.
            auto other = std::find_if(m_Registered.rbegin(), m_Registered.rend(),
                                      [&](AssetBundle* b) { return std::strcmp(b->m_AssetBundleName.c_str(), name) == 0; });
            if (other != m_Registered.rend())
                place->second = *other;
            else
                m_BundlesByName.erase(place);
        }
    }
    for (const std::string& level : bundle.GetSceneNames())
    {
        auto entry = m_BundlesByLevel.find(level);
        if (entry == m_BundlesByLevel.end() || entry->second != &bundle)
            continue;
        // The level passes to the earliest other bundle that carries it.
        auto other = std::find_if(m_Registered.begin(), m_Registered.end(), [&](AssetBundle* b) {
            const std::vector<std::string> levels = b->GetSceneNames();
            return std::find(levels.begin(), levels.end(), level) != levels.end();
        });
        if (other != m_Registered.end())
            entry->second = *other;
        else
            m_BundlesByLevel.erase(entry);
    }
}

std::string AssetBundleManager::GetLevelPath(const std::string& levelName) const
{
    std::shared_lock lock(m_Lock);
    auto entry = m_BundlesByLevel.find(levelName);
    if (entry == m_BundlesByLevel.end())
        return std::string();
    std::string prefix = GetArchivePathPrefix(FirstFileName(*entry->second));
    // The prefix ends in "/" (a folder) or is the bare root.
    return prefix + "BuildPlayer-" + levelName;
}

void AssetBundleManager::OrderPreloadSet(std::vector<SInt32>& instanceIDs,
                                         const std::vector<RefCountedString>& dependencies, bool scriptsOnly) const
{
    PersistentManager* manager = GetPersistentManager();
    if (!dependencies.empty())
    {
        // Held for the whole walk: pending keeps pointers to dependency lists inside registered
        // bundles, and unregistering waits for this lock.
        std::shared_lock lock(m_Lock);
        // Each ID once; an ID that a dependency bundle offers as an asset
        // brings its slice, expanded against that bundle's own dependencies.
        std::unordered_set<SInt32> visited;
        std::vector<SInt32> ordered;
        std::vector<std::pair<SInt32, const std::vector<RefCountedString>*>> pending;
        // Pushed in reverse, so that the stack pops the IDs in list order.
        for (auto id = instanceIDs.rbegin(); id != instanceIDs.rend(); ++id)
            pending.push_back({*id, &dependencies});
        while (!pending.empty())
        {
            auto [id, names] = pending.back();
            pending.pop_back();
            // Skipping a visited ID also ends the walk when bundles depend on each other in a
            // circle.
            if (!visited.insert(id).second)
                continue;
            ordered.push_back(id);
            for (const RefCountedString& name : *names)
            {
                // The first dependency that offers the ID wins; an unregistered name or a bundle
                // without that asset passes on to the next.
                AssetBundle* bundle = FindByNameLocked(name.c_str());
                std::vector<SInt32> slice;
                if (!bundle || !bundle->CollectPreloadOfAsset(id, slice))
                    continue;
                // With IDs 1, 2 and the slice 1, 5 for ID 1, the result is 1, 5, 2: the second 1
                // is dropped and 5 is taken before 2.
                for (auto more = slice.rbegin(); more != slice.rend(); ++more)
                    pending.push_back({*more, &bundle->m_Dependencies});
                break;
            }
        }
        instanceIDs = std::move(ordered);
    }
    // Filtering after the expansion keeps scripts that dependency bundles brought in, even when
    // the asset that led to them is dropped.
    if (scriptsOnly)
        std::erase_if(instanceIDs, [&](SInt32 id) { return !IsScript(manager, id); });
    std::vector<std::pair<PreloadKey, SInt32>> keyed;
    keyed.reserve(instanceIDs.size());
    for (SInt32 id : instanceIDs)
        keyed.push_back({KeyOf(manager, id), id});
    // Stable, so IDs with equal keys keep the order they had after the expansion.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        instanceIDs[i] = keyed[i].second;
}
