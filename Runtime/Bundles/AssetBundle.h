#pragma once
// AssetBundle: the engine object that describes one loaded asset bundle:
// which named assets it offers (the container, keyed by lower-case asset
// path), which objects must be loaded together with each of them (its
// slice of the preload table), which other bundles it depends on, and
// whether it carries scenes. It is stored in the bundle's main serialized
// file; the bundle loader finds it (or makes an empty one), attaches the
// streamed archive it came from and registers it.
//
// Names select assets by a fixed rule (GetPathRange): a path selects its
// key exactly after lower-casing and turning backslashes into slashes; a
// bare name selects the first key, in key order, whose last component
// (without extension unless the name has one) equals it. Keys are compared
// as stored, so keys stored with upper-case letters are never found.
//
// Threading: main thread, except that the preload-set ordering may read a
// registered bundle's container from the loading thread (the registry's
// lock covers that; the container only changes when the bundle is read).
// Ownership: holds one reference on its source archive.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Foundation/Strings/RefCountedString.h"
#include "Runtime/Objects/Managers/NamedObject.h"
#include "Runtime/Objects/PPtr.h"

class StreamedArchive;

// One asset of a bundle and its slice of the preload table.
struct AssetInfo
{
    SInt32 preloadIndex = 0;  // first element of the slice
    SInt32 preloadSize = 0;   // elements in the slice
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

class AssetBundle : public NamedObject
{
public:
    static constexpr int kClassID = 142;
    static constexpr int kSerializedVersion = 3;

    // Asset paths to assets, ordered byte-wise; equal keys keep insertion order.
    using Container = std::multimap<std::string, AssetInfo>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;
    // Whether a loaded asset is of the requested type (the script bindings
    // compare managed classes; native callers class IDs).
    using AssetTypeFilter = std::function<bool(Object&)>;

    AssetBundle(MemLabelIdentifier label, int mode);
    ~AssetBundle() override;
    int GetClassID() const override { return kClassID; }
    // Object-graph walks skip asset bundles.
    bool IsClassFlagSet() const override { return true; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    // The container entries a name selects (possibly none).
    Range GetPathRange(const std::string& name) const;
    // Every container entry.
    Range GetContainerRange() const { return {m_Container.begin(), m_Container.end()}; }
    // The first matching object of the name's entries, or null.
    Object* LoadAsset(const std::string& name, const AssetTypeFilter& type);
    // Every matching object, in container order; an empty name takes the
    // whole container.
    std::vector<Object*> LoadAssetWithSubAssets(const std::string& name, const AssetTypeFilter& type);
    // Loads the objects of one preload slice (only scripts when asked), in
    // the registry's preload order.
    void LoadPreloadSet(const AssetInfo& info, bool scriptsOnly);
    // The instance IDs of an asset's preload slice, clamped to the table.
    std::vector<SInt32> GetPreloadSlice(const AssetInfo& info) const;
    // Appends the slice of every entry whose asset is instanceID, in
    // container order; whether any entry had it.
    bool CollectPreloadOfAsset(SInt32 instanceID, std::vector<SInt32>& out) const;
    // For a scene bundle, each key's last component without extension; else nothing.
    std::vector<std::string> GetSceneNames() const;

    // Attaches the archive the bundle was loaded from (one reference taken,
    // and the archive remembers the bundle).
    void AttachSourceArchive(StreamedArchive& archive);
    StreamedArchive* GetSourceArchive() const { return m_SourceArchive; }

    UInt32 m_RuntimeCompatibility = 1;  // 0: the data does not suit this runtime
    AssetInfo m_MainAsset;
    std::vector<PPtr<Object>> m_PreloadTable;
    Container m_Container;
    RefCountedString m_AssetBundleName;
    std::vector<RefCountedString> m_Dependencies;  // names of the bundles this one needs
    bool m_IsStreamedSceneAssetBundle = false;

    static void RegisterClass();

private:
    // Older stored forms, read by field name: version 1 kept plain references.
    template<class TransferFunction>
    void TransferVersion1(TransferFunction& transfer);
    std::vector<Object*> CollectAssetsOfType(const Range& range, const AssetTypeFilter& type, bool single);

    StreamedArchive* m_SourceArchive = nullptr;  // one reference held
};

// A filter for objects of a class or its subclasses.
AssetBundle::AssetTypeFilter AssetsOfClass(int classID);

// Enters the bundle classes (AssetBundle, AssetBundleManifest) into the
// class registration; call before the class registry is initialised.
void RegisterBundleClasses();
