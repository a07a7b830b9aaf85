// Bindings of KyvexEngine.AssetBundle and KyvexEngine.AssetBundleCreateRequest.
// A bundle's objects match a requested System.Type by their wrappers'
// managed class (the class itself or one derived from it). A create
// request holds its native creation operation in its first field; a
// request without one has no bundle and ignores the compatibility switch.
// Main thread only.
#include "Runtime/Bundles/AssetBundle.h"
#include "Runtime/Bundles/AssetBundleCreateOperation.h"
#include "Runtime/Bundles/AssetBundleLoading.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// The requested type is resolved to a class once, here, and the lambda captures the result, so
// testing an object costs one wrapper lookup and one subclass check. A type that resolves to no
// class yields a filter that matches nothing.
AssetBundle::AssetTypeFilter OfManagedType(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr requested = ScriptingClassFromSystemType(systemType);
    return [requested](Object& object) {
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(&object);
        // The two null tests must stay in front: they stop the expression before the class of a
        // null wrapper is asked for.
        return requested && wrapper && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), requested);
    };
}

// The type test runs inside the bundle's own search, through the filter, so an object of the right
// name but another class is not returned.
ScriptingObjectPtr AssetBundle_LoadAsset_Internal(ScriptingObjectPtr self, ICallString name, ScriptingObjectPtr type)
{
    AssetBundle& bundle = ScriptingGetNativeReceiver<AssetBundle>(self);
    return ScriptingWrapperFor(bundle.LoadAsset(name.ToUTF8(), OfManagedType(type)));
}

// An empty name collects every object of the type.
ScriptingArrayPtr AssetBundle_LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ICallString name,
                                                              ScriptingObjectPtr type)
{
    AssetBundle& bundle = ScriptingGetNativeReceiver<AssetBundle>(self);
    // The matches are gathered in full before any managed allocation, because a managed array
    // needs its length when it is created.
    const std::vector<Object*> found = bundle.LoadAssetWithSubAssets(name.ToUTF8(), OfManagedType(type));
    // The element class is the one for class ID 0, whatever type was requested. Elements are
    // references, hence the pointer size. No match gives an array of length 0, not null.
    ScriptingArrayPtr objects =
        ScriptingArrayNew(GetScriptingClassIDTable().ClassIDToScriptingClass(0), sizeof(void*), int(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        ScriptingArraySetObject(objects, i, ScriptingWrapperFor(found[i]));
    return objects;
}

// The managed bool arrives as one byte, and any non-zero value counts as true.
void AssetBundle_Unload(ScriptingObjectPtr self, uint8_t unloadAllLoadedObjects)
{
    UnloadAssetBundleFiles(ScriptingGetNativeReceiver<AssetBundle>(self), unloadAllLoadedObjects != 0);
}

// The operation is read straight from the request's pointer field, not through the receiver lookup
// used for bundles, so a request without one returns null instead of raising.
ScriptingObjectPtr AssetBundleCreateRequest_get_assetBundle(ScriptingObjectPtr self)
{
    const AssetBundleCreateOperation* operation = ManagedNativePointer<AssetBundleCreateOperation>(self);
    return operation ? ScriptingWrapperFor(operation->GetAssetBundle()) : nullptr;
}

// This only ever switches the checks off; no binding here turns them on again.
void AssetBundleCreateRequest_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    if (AssetBundleCreateOperation* operation = ManagedNativePointer<AssetBundleCreateOperation>(self))
        operation->SetCompatibilityChecks(false);
}
}

// Each string is the managed class's full name, two colons and the method name. The runtime finds
// an internal call by that name, so renaming either side alone breaks the call.
void RegisterAssetBundleBindings()
{
    ScriptingAddInternalCall("KyvexEngine.AssetBundle::LoadAsset_Internal", SCRIPTING_BINDING(AssetBundle_LoadAsset_Internal));
    ScriptingAddInternalCall("KyvexEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
                             SCRIPTING_BINDING(AssetBundle_LoadAssetWithSubAssets_Internal));
    ScriptingAddInternalCall("KyvexEngine.AssetBundle::Unload", SCRIPTING_BINDING(AssetBundle_Unload));
    ScriptingAddInternalCall("KyvexEngine.AssetBundleCreateRequest::get_assetBundle",
                             SCRIPTING_BINDING(AssetBundleCreateRequest_get_assetBundle));
    ScriptingAddInternalCall("KyvexEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                             SCRIPTING_BINDING(AssetBundleCreateRequest_DisableCompatibilityChecks));
}
