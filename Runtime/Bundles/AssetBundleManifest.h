#pragma once
// AssetBundleManifest: the asset a build writes to list its bundles: each
// bundle's name, content hash and the bundles it depends on (by index), and
// which bundles have variants. Data only: read and written through its
// serialized form; tables are held in ascending index order.
// Threading: as any asset (main thread, read on the loading thread).

#include <map>
#include <set>

#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Foundation/Strings/RefCountedString.h"
#include "Runtime/Objects/Managers/NamedObject.h"

struct AssetBundleInfo
{
    Hash128 AssetBundleHash;                 // the bundle's content hash
    std::set<SInt32> AssetBundleDependencies;  // indices of the bundles it needs

    static const char* GetTypeString() { return "AssetBundleInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(AssetBundleHash, "AssetBundleHash");
        transfer.Transfer(AssetBundleDependencies, "AssetBundleDependencies");
    }
};

class AssetBundleManifest : public NamedObject
{
public:
    static constexpr int kClassID = 290;

    AssetBundleManifest(MemLabelIdentifier label, int mode);
    int GetClassID() const override { return kClassID; }
    KYVEX_DECLARE_OBJECT_TRANSFERS

    std::map<SInt32, AssetBundleInfo> m_AssetBundleInfos;  // bundle index -> hash and dependencies
    std::map<SInt32, RefCountedString> m_AssetBundleNames; // bundle index -> name
    std::set<SInt32> m_AssetBundlesWithVariant;            // indices of bundles with variants

    static void RegisterClass();
};
