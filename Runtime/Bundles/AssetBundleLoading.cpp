/*
 * Turns a downloaded archive into a registered asset bundle, and takes a bundle apart again.
 * Loading opens the archive's serialized files and checks their types under the persistent
 * manager's lock, then finds or makes the bundle object, attaches the archive, checks the runtime
 * mark and registers the bundle. If opening or checking the files fails, those opened so far are
 * closed; a failed runtime check goes through the full unload instead. Unloading runs the other
 * way round, from the registry to the streams to the bundle object.
 */
#include "Runtime/Bundles/AssetBundleLoading.h"

#include <mutex>
#include <set>

#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Bundles/AssetBundle.h"
#include "Runtime/Bundles/AssetBundleChecks.h"
#include "Runtime/Bundles/AssetBundleManager.h"
#include "Runtime/Downloads/WWW.h"
#include "Runtime/Assets/UnloadFileObjects.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/Object.h"

namespace
{
std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Bundle archives are recognised by their file names.
bool IsBundleArchive(const std::vector<FileStreamEntry>& entries)
{
    // The empty case must fail here, because the loader reads the first entry once this test has
    // passed.
    if (entries.empty())
        return false;
    const std::string first = LastComponent(entries[0].name);
    // The match is a case-sensitive search within the last path component, and only the first two
    // entries are looked at.
    return Contains(first, "BuildPlayer-") ||
           (entries.size() >= 2 && Contains(LastComponent(entries[1].name), "BuildPlayer-")) ||
           Contains(first, "CustomAssetBundle") || Contains(first, "CAB");
}

// The bundle this archive already made, when it still exists.
AssetBundle* ExistingBundle(const StreamedArchive& archive)
{
    return archive.bundleInstanceID != 0 ? InstanceIDToObjectOfClass<AssetBundle>(archive.bundleInstanceID) : nullptr;
}

// The persistent manager's lock over one stretch of a load.
class ManagerLock
{
public:
    explicit ManagerLock(PersistentManager& manager) : m_Manager(manager) { m_Manager.Lock(); }
    ~ManagerLock() { Unlock(); }
    void Unlock()
    {
        // The flag lets the lock be given up early by hand without the destructor unlocking a
        // second time.
        if (m_Locked)
            m_Manager.Unlock();
        m_Locked = false;
    }

private:
    PersistentManager& m_Manager;
    bool m_Locked = true;
};

// Opens the archive's serialized files and checks them; the paths opened
// are in `opened` (unloaded again by the caller on failure). Empty message:
// success.
std::string OpenArchiveFiles(PersistentManager& manager, const std::vector<FileStreamEntry>& entries,
                             const std::string& prefix, const std::string& displayName, bool checks,
                             std::vector<std::string>& opened)
{
    // All names are tested before anything is opened. On a conflict the opened list is therefore
    // still empty, and the caller does not close streams that belong to the other bundle.
    for (const FileStreamEntry& entry : entries)
    {
        if (manager.IsStreamLoaded(prefix + entry.name))
            return FormatString("The AssetBundle '%s' can't be loaded because another AssetBundle with the same "
                                "files are already loaded",
                                displayName.c_str());
    }
    for (const FileStreamEntry& entry : entries)
    {
        const std::string path = prefix + entry.name;
        // Other entries, such as resource data, are not opened as streams, though their names took
        // part in the conflict test above.
        if (!IsArchiveSerializedFile(path))
            continue;
        if (!manager.LoadExternalStream(path, entry.location, 0))
            return FormatString("The AssetBundle '%s' can't be loaded because it was not built with the right "
                                "version or build target.",
                                displayName.c_str());
        // Recorded only after success, so the list holds just the paths the caller has to close.
        opened.push_back(path);
    }
    std::string message;
    if (checks)
    {
        // The type check finds each file in the manager by its path, so it has to wait until the
        // files are open.
        for (const std::string& path : opened)
            if (!CheckSerializedFileTypeCompatibility(path, displayName, message))
                return message;
    }
    return message;
}

// The bundle object stored at local ID 1 (or 2) of the main file.
AssetBundle* FindStoredBundle(PersistentManager& manager, const std::string& mainPath)
{
    // Local ID 1 is tried before 2, and the class is checked first so that another kind of object
    // stored there is not taken for the bundle.
    for (SInt64 localID : {1, 2})
    {
        if (manager.GetClassIDFromPathAndLocalID(mainPath, localID) != AssetBundle::kClassID)
            continue;
        return InstanceIDToObjectOfClass<AssetBundle>(manager.GetInstanceIDFromPath(mainPath, localID));
    }
    return nullptr;
}

// An empty bundle for a main file that holds none; it fails the runtime check.
AssetBundle* MakeEmptyBundle()
{
    Object* object = Object::CreateByClassID(AssetBundle::kClassID, 0, kMemBaseObject);
    if (!object)
        return nullptr;
    object->ResetToDefaults();
    object->AwakeAfterLoad(4);
    AssetBundle* bundle = static_cast<AssetBundle*>(object);
    // Set after the reset because the member's default is 1. With checks on, such a bundle is then
    // refused; with checks off it is registered although it offers no assets.
    bundle->m_RuntimeCompatibility = 0;
    return bundle;
}

std::vector<FileStreamEntry> CopyEntries(FileStream& stream)
{
    // Handing out a copy lets callers walk the entries without holding the mutex while they open
    // or close files. Entries added later are not in the copy.
    std::lock_guard lock(stream.entriesMutex);
    return stream.entries;
}
}

AssetBundle* GetAssetBundleFromWWW(WWW& www)
{
    // A failed transfer (an HTTP error status ends it before its body has
    // all arrived) gives no bundle and is never waited for.
    if (!www.IsTransferDone() || www.GetError())
        return nullptr;
    www.WaitForArchive();
    // The URL serves as the display name in messages. A null archive is turned away by the callee.
    return LoadAssetBundleFromArchive(www.GetArchive(), www.GetUrl(), true);
}

AssetBundle* LoadAssetBundleFromArchive(StreamedArchive* archive, const std::string& displayName, bool checks)
{
    if (!archive || !archive->GetFileStream() || archive->HasError())
        return nullptr;
    const std::vector<FileStreamEntry> entries = CopyEntries(*archive->GetFileStream());
    if (!entries.empty())
    {
        // Has to come before the files are opened: the existing bundle's own files are still
        // loaded and would be reported as a conflict. Asking twice for the same archive thus gives
        // the same bundle.
        if (AssetBundle* bundle = ExistingBundle(*archive))
            return bundle;
    }
    if (!IsBundleArchive(entries))
    {
        ErrorString("The kyvex3d file is not a valid AssetBundle.");
        return nullptr;
    }
    PersistentManager* manager = GetPersistentManager();
    if (!manager)
        return nullptr;
    const std::string prefix = GetArchivePathPrefix(entries[0].name);
    std::vector<std::string> opened;
    // Testing the names and opening the files share one locked stretch, so no other holder of this
    // lock can open the same paths in between.
    ManagerLock lock(*manager);
    const std::string message = OpenArchiveFiles(*manager, entries, prefix, displayName, checks, opened);
    lock.Unlock();
    if (!message.empty())
    {
        ErrorString(message);
        // Closes only what this call opened; files of bundles loaded earlier are left alone.
        UnloadArchiveStreams(opened);
        return nullptr;
    }
    return LoadAssetBundleObject(displayName, prefix + entries[0].name, *archive, checks);
}

AssetBundle* LoadAssetBundleObject(const std::string& displayName, const std::string& mainPath,
                                   StreamedArchive& archive, bool checks)
{
    PersistentManager* manager = GetPersistentManager();
    AssetBundle* bundle = manager ? FindStoredBundle(*manager, mainPath) : nullptr;
    if (!bundle)
        bundle = MakeEmptyBundle();
    if (!bundle)
        return nullptr;
    // Attached before the runtime check because the unload on failure finds the files through the
    // source archive. Without it, UnloadAssetBundleFiles would return early and leave the bundle
    // and its streams in place.
    bundle->AttachSourceArchive(archive);
    std::string message;
    if (checks && !CheckAssetBundleRuntimeCompatibility(*bundle, displayName, message))
    {
        ErrorString(message);
        UnloadAssetBundleFiles(*bundle, true);
        return nullptr;
    }
    // Registered last, so a bundle that failed the check above does not enter the registry.
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    return bundle;
}

void UnloadArchiveStreams(const std::vector<std::string>& archivePaths)
{
    PersistentManager* manager = GetPersistentManager();
    if (!manager)
        return;
    for (const std::string& path : archivePaths)
        manager->UnloadStream(path, true);
}

void UnloadAssetBundleFiles(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    // Taken out of the registry first, so that preload ordering on the loading thread no longer
    // reads this bundle's container while it is torn down.
    GetAssetBundleManager().UnregisterAssetBundle(bundle);
    StreamedArchive* archive = bundle.GetSourceArchive();
    FileStream* stream = archive ? archive->GetFileStream() : nullptr;
    if (!stream)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    const std::vector<FileStreamEntry> entries = CopyEntries(*stream);
    // With no entries the loop below does not run, so the empty prefix is not used.
    const std::string prefix = entries.empty() ? std::string() : GetArchivePathPrefix(entries[0].name);
    PersistentManager* manager = GetPersistentManager();
    const int bundleID = bundle.GetInstanceID();
    std::vector<std::string> serializedFiles;
    for (const FileStreamEntry& entry : entries)
    {
        const std::string path = prefix + entry.name;
        if (unloadAllLoadedObjects)
            UnloadFileObjects(path, bundleID);
        else if (manager)
            manager->RemoveObjectsFromPath(path);  // loaded objects stay, detached from the bundle
        GetAssetBundleFileSystem()->RemoveRedirect(path);
        // Collected by the same test that OpenArchiveFiles uses, so the streams closed below match
        // those it opened.
        if (IsArchiveSerializedFile(path))
            serializedFiles.push_back(path);
    }
    // The streams read the archive's files: close them before the bundle
    // drops its reference on the archive.
    UnloadArchiveStreams(serializedFiles);
    // Destroying the bundle releases its reference on the archive, which may be the last one.
    // Nothing after this may use the bundle, the archive or its stream.
    DestroyObjectByInstanceID(bundleID);
}
