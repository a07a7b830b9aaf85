/*
 * Resolves asset names to container entries and loads the objects behind them. A lookup normalises
 * the name and picks a range of entries; for each entry the scripts of its preload slice are
 * loaded, then the asset itself, and the rest of the slice only if the type filter accepts the
 * asset. Slices are cut from one shared preload table, and the bundle manager orders them before
 * they are loaded. The transfer functions fill the container and the table, and also read two
 * older stored forms.
 */
#include "Runtime/Bundles/AssetBundle.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Bundles/AssetBundleManager.h"
#include "Runtime/Bundles/AssetBundleManifest.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Serialize/Transfer/SafeReadTransfer.h"

namespace
{
// Bundles are hidden from scenes and never saved (hide flags 1, 4, 8, 16, 32).
constexpr unsigned kBundleHideFlags = 61;

std::string LastComponent(const std::string& path)
{
    // "assets/ui/icon.png" gives "icon.png"; a path without a slash is its own last component.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The component without the text from its last dot on.
std::string WithoutExtension(const std::string& component)
{
    // Only the last dot counts: "icon.hd.png" becomes "icon.hd".
    const size_t dot = component.rfind('.');
    return dot == std::string::npos ? component : component.substr(0, dot);
}

// Lower case (ASCII only), backslashes as slashes.
std::string NormalizeAssetName(const std::string& name)
{
    std::string normal = name;
    for (char& c : normal)
    {
        // Only A to Z are mapped, so the result does not depend on the locale and the bytes of
        // non-ASCII characters pass unchanged.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (c == '\\')
            c = '/';
    }
    return normal;
}
}

AssetBundle::AssetBundle(MemLabelIdentifier label, int mode) : NamedObject(label, mode)
{
    SetHideFlags(kBundleHideFlags);
}

AssetBundle::~AssetBundle()
{
    // Gives back the reference taken by AttachSourceArchive; a bundle that was never attached
    // holds none.
    if (m_SourceArchive)
        m_SourceArchive->Release();
}

template<class TransferFunction>
void AssetBundle::TransferVersion1(TransferFunction& transfer)
{
    std::multimap<std::string, PPtr<Object>> container;
    PPtr<Object> mainAsset;
    transfer.Transfer(container, "m_Container");
    transfer.Transfer(mainAsset, "m_MainAsset");
    m_Container.clear();
    // Version 1 has no preload slices, so each entry gets index 0 and size 0, for which
    // GetPreloadSlice returns nothing. The source map is already sorted, so the hint at the end
    // makes each insertion cheap and keeps equal keys in their order.
    for (const auto& [path, asset] : container)
        m_Container.emplace_hint(m_Container.end(), path, AssetInfo{0, 0, asset});
    m_MainAsset = AssetInfo{0, 0, mainAsset};
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Data without the field fails the runtime check.
        m_RuntimeCompatibility = 0;
        // A version 1 read stops here with the compatibility still 0, so a load with checks on
        // refuses the bundle.
        if (transfer.IsVersion(1))
        {
            TransferVersion1(transfer);
            return;
        }
    }
    transfer.Transfer(m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    // Version 2 data is read without this field, which leaves the 0 set above in place.
    if (!transfer.IsVersion(2))
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
    transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AssetBundle)

void AssetBundle::RegisterClass()
{
    RegisterClassAfterBase<AssetBundle, NamedObject>("AssetBundle", false);
}

void RegisterBundleClasses()
{
    RegisterClassCallbacks(AssetBundle::kClassID, AssetBundle::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallbacks(AssetBundleManifest::kClassID, AssetBundleManifest::RegisterClass, nullptr, nullptr,
                           nullptr);
}

AssetBundle::Range AssetBundle::GetPathRange(const std::string& name) const
{
    std::string key = NormalizeAssetName(name);
    // A bare name is swapped for the first full key it matches: "Icon" becomes "icon" and may
    // select "assets/ui/icon.png". Without a match the range below is empty, since a stored key
    // equal to the bare name would have matched here.
    if (key.find('/') == std::string::npos)
    {
        // Any dot counts as an extension, so "icon.v2" matches "ui/icon.v2" but not
        // "ui/icon.v2.png".
        const bool hasExtension = key.find('.') != std::string::npos;
        for (const auto& [path, info] : m_Container)
        {
            const std::string component = LastComponent(path);
            if ((hasExtension ? component : WithoutExtension(component)) == key)
            {
                key = path;
                break;
            }
        }
    }
    // Several assets may share one key, and all of them are in the range; a bare name still
    // reaches only the one key chosen above.
    return m_Container.equal_range(key);
}

std::vector<SInt32> AssetBundle::GetPreloadSlice(const AssetInfo& info) const
{
    // Stored slices are outside input: keep only the part inside the table.
    const int64_t count = int64_t(m_PreloadTable.size());
    const int64_t begin = std::clamp<int64_t>(info.preloadIndex, 0, count);
    // The sum is made in 64 bits so that large stored values cannot overflow. With a table of 10,
    // index 8 and size 5 give begin 8 and end 10, so two IDs; a negative size gives an empty
    // slice.
    const int64_t end = std::clamp<int64_t>(int64_t(info.preloadIndex) + info.preloadSize, begin, count);
    std::vector<SInt32> ids;
    ids.reserve(size_t(end - begin));
    for (int64_t i = begin; i < end; ++i)
        ids.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
    return ids;
}

void AssetBundle::LoadPreloadSet(const AssetInfo& info, bool scriptsOnly)
{
    std::vector<SInt32> ids = GetPreloadSlice(info);
    // Works on the copied IDs, so the ordering leaves the preload table as it was stored.
    GetAssetBundleManager().OrderPreloadSet(ids, m_Dependencies, scriptsOnly);
    // The lookup is made for its effect of loading the object; the result is not needed.
    for (SInt32 id : ids)
        InstanceIDToObject(id);
}

bool AssetBundle::CollectPreloadOfAsset(SInt32 instanceID, std::vector<SInt32>& out) const
{
    bool found = false;
    // The container is keyed by path, not by asset, so the whole of it is searched. An asset
    // listed under two paths adds both slices, and IDs may then repeat in the output.
    for (const auto& [path, info] : m_Container)
    {
        if (info.asset.GetInstanceID() != instanceID)
            continue;
        found = true;
        const std::vector<SInt32> slice = GetPreloadSlice(info);
        out.insert(out.end(), slice.begin(), slice.end());
    }
    return found;
}

std::vector<std::string> AssetBundle::GetSceneNames() const
{
    std::vector<std::string> names;
    if (!m_IsStreamedSceneAssetBundle)
        return names;
    for (const auto& [path, info] : m_Container)
        names.push_back(WithoutExtension(LastComponent(path)));
    return names;
}

std::vector<Object*> AssetBundle::CollectAssetsOfType(const Range& range, const AssetTypeFilter& type, bool single)
{
    std::vector<Object*> found;
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        // Scripts first, so that the asset's class can be told.
        LoadPreloadSet(entry->second, true);
        // An asset that cannot be loaded is passed over like one of the wrong type, and the search
        // goes on to the next entry.
        Object* asset = InstanceIDToObject(entry->second.asset.GetInstanceID());
        if (!asset || !type(*asset))
            continue;
        // Done only for accepted assets, so a rejected one costs no more than its scripts and
        // itself.
        LoadPreloadSet(entry->second, false);
        found.push_back(asset);
        if (single)
            break;
    }
    return found;
}

Object* AssetBundle::LoadAsset(const std::string& name, const AssetTypeFilter& type)
{
    // Null covers an unknown name, a failed load and a wrong type alike. The search stops at the
    // first match, so later entries under the same key are not loaded.
    const std::vector<Object*> found = CollectAssetsOfType(GetPathRange(name), type, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<Object*> AssetBundle::LoadAssetWithSubAssets(const std::string& name, const AssetTypeFilter& type)
{
    const Range range = name.empty() ? GetContainerRange() : GetPathRange(name);
    return CollectAssetsOfType(range, type, false);
}

void AssetBundle::AttachSourceArchive(StreamedArchive& archive)
{
    // Retained before the old reference is released: attaching the same archive again could
    // otherwise drop its last reference.
    archive.Retain();
    if (m_SourceArchive)
        m_SourceArchive->Release();
    m_SourceArchive = &archive;
    // Kept as an ID rather than a pointer, so the archive can look the bundle up later without
    // keeping it alive.
    archive.bundleInstanceID = GetInstanceID();
}

AssetBundle::AssetTypeFilter AssetsOfClass(int classID)
{
    // The class ID is captured by value, so the filter can outlive this call.
    return [classID](Object& object) { return object.IsDerivedFromClassID(classID); };
}
