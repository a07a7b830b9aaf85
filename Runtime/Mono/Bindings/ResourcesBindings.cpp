// Bindings of KyvexEngine.Resources: loading by path from the resource
// table (letter case of the path does not matter) and starting an
// unused-asset collection. Main thread only.
#include <string>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Assets/PreloadManager.h"
#include "Runtime/Assets/Resources/ResourceManager.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/ComponentSearch.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
// The object itself when its wrapper is of the requested class; for a game
// object, its first own component of the requested type.
ScriptingObjectPtr MatchOfType(Object& object, ScriptingObjectPtr type, ScriptingClassPtr requested)
{
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(&object);
    if (wrapper && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), requested))
        return wrapper;
    if (!object.IsDerivedFromClassID(kClassID_GameObject))
        return nullptr;
    ComponentSearchRequest search;
    search.gameObject = static_cast<Kyvex::GameObject*>(&object);
    search.type = type;
    search.firstOnly = true;
    search.includeInactive = true;
    return FindComponentsOfManagedType(search);
}

ScriptingObjectPtr FindResource(const std::string& path, ScriptingObjectPtr type)
{
    ScriptingClassPtr requested = ScriptingClassFromSystemType(type);
    const ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
        return nullptr;
    const ResourceManager::Range range = resources->GetPathRange(path);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        Object* object = entry->second;  // loaded when needed
        if (object == nullptr)
            continue;
        resources->PreloadDependencies(object->GetInstanceID());
        if (ScriptingObjectPtr match = MatchOfType(*object, type, requested))
            return match;
    }
    return nullptr;
}

// Procedural materials the load brought in generate their textures before
// the script gets hold of them, found or not.
ScriptingObjectPtr Resources_Load(ICallString path, ScriptingObjectPtr type)
{
    if (type == nullptr)
        ScriptingRaiseNullException("(null)");
    ScriptingObjectPtr result = FindResource(path.ToUTF8(), type);
    WaitForProceduralCompletion();
    return result;
}

ScriptingObjectPtr Resources_UnloadUnusedAssets()
{
    return NewManagedAsyncOperation(GetPreloadManager().QueueUnloadUnusedAssets());
}
}

void RegisterResourcesBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Resources::Load", SCRIPTING_BINDING(Resources_Load));
    ScriptingAddInternalCall("KyvexEngine.Resources::UnloadUnusedAssets", SCRIPTING_BINDING(Resources_UnloadUnusedAssets));
}
