/*
 * Stores and restores a manifest as the base object's data followed by three tables, each under
 * its own field name.
 */
#include "Runtime/Bundles/AssetBundleManifest.h"

#include "Runtime/Objects/ClassRegistration.h"

AssetBundleManifest::AssetBundleManifest(MemLabelIdentifier label, int mode) : NamedObject(label, mode)
{
    SetHideFlags(61);
}

// Names, then the variant set, then the infos; the manifest holds no references.
template<class TransferFunction>
void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // A remap pass deals with object references. The tables hold plain integer indices, names and
    // hashes, so the base class's part is enough.
    if (transfer.IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_AssetBundleNames, "AssetBundleNames");
    transfer.Transfer(m_AssetBundlesWithVariant, "AssetBundlesWithVariant");
    transfer.Transfer(m_AssetBundleInfos, "AssetBundleInfos");
}
KYVEX_IMPLEMENT_OBJECT_TRANSFERS(AssetBundleManifest)

void AssetBundleManifest::RegisterClass()
{
    RegisterClassAfterBase<AssetBundleManifest, NamedObject>("AssetBundleManifest", false);
}
