/*
 * Compares what a bundle was stored with against what the running player expects. The type check
 * needs its serialized file to be open in the persistent manager already, while the runtime check
 * needs only the bundle object and so comes later in a load. Type hashes are measured against the
 * build settings, and the first difference found decides which message is given.
 */
#include "Runtime/Bundles/AssetBundleChecks.h"

#include <cstring>

#include "Runtime/Bundles/AssetBundle.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Loading/PersistentManager.h"
#include "Runtime/Objects/Managers/BuildSettings.h"

namespace
{
Hash128 ToHash(const SerializedFileGUID& stored)
{
    Hash128 hash;
    // The bytes are copied as stored, with no reordering; the assertion stops the build if the two
    // sizes ever differ.
    static_assert(sizeof(stored.data) == sizeof(hash.u64));
    std::memcpy(hash.u64, stored.data, sizeof(hash.u64));
    return hash;
}

Hash128 ExpectedHash(SInt32 typeID, const SerializedType& type)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    // Without build settings the default hash is expected, so a type stored with any other hash is
    // a mismatch.
    if (!settings)
        return Hash128();
    // A negative type ID marks a script type, looked up by its script hash; the others are looked
    // up by class ID.
    return typeID < 0 ? settings->GetScriptHash(ToHash(type.scriptHash)) : settings->GetRuntimeClassHash(typeID);
}
}

bool CheckAssetBundleRuntimeCompatibility(const AssetBundle& bundle, const std::string& displayName,
                                          std::string& message)
{
    message.clear();
    if (bundle.m_RuntimeCompatibility != 0)
        return true;
    message = FormatString("The AssetBundle '%s' could not be loaded because it is not compatible with this newer "
                           "version of the Kyvex runtime. Rebuild the AssetBundle to fix this error.",
                           displayName.c_str());
    return false;
}

bool CheckSerializedFileTypeCompatibility(const std::string& archivePath, const std::string& displayName,
                                          std::string& message)
{
    message.clear();
    PersistentManager* manager = GetPersistentManager();
    SerializedFile* file = manager ? manager->GetSerializedFile(archivePath) : nullptr;
    if (file && file->HasTypeTrees())
        return true;
    const SInt32* mismatch = nullptr;
    if (file)
    {
        // Ascending type IDs: script types (negative) come first.
        for (const auto& [typeID, type] : file->GetTypes())
        {
            if (ToHash(type.typeHash) != ExpectedHash(typeID, type))
            {
                mismatch = &typeID;
                break;
            }
        }
        if (!mismatch)
            return true;
    }
    // A file that is not open arrives here with no mismatch recorded and fails with the message
    // about run-time classes. Scripts are compared first, so a file with both kinds of mismatch
    // reports the scripts.
    const bool script = mismatch && *mismatch < 0;
    message = FormatString(script ? "The AssetBundle '%s' could not be loaded because it references scripts that are "
                                    "not compatible with the currently loaded ones. Rebuild the AssetBundle to fix "
                                    "this error."
                                  : "The AssetBundle '%s' could not be loaded because it contains run-time classes of "
                                    "incompatible version. Rebuild the AssetBundle to fix this error.",
                           displayName.c_str());
    return false;
}
