// Bindings of KyvexEngine.Component: the owning game object, its transform,
// and the component queries that start at the owning game object. A
// component without a game object finds nothing. Also the change count
// behind the script side's GetComponent answers (ComponentLookupCache).
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/Bindings/ComponentSearchBindings.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ComponentSearch.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ComponentLookupVersion.h"
#include "Runtime/Objects/GameObject.h"

void RaiseNullReceiverForSlot(ScriptingObjectPtr receiver, ScriptingObjectPtr* slotEnd)
{
    slotEnd[-1] = nullptr;
    ScriptingRaiseNullExceptionObject(receiver);
}

namespace
{
using Kyvex::Component;

ScriptingObjectPtr Component_get_transform(ScriptingObjectPtr self)
{
    Kyvex::GameObject* gameObject = ScriptingGetNativeReceiver<Component>(self).GetGameObject();
    if (gameObject == nullptr)
        ScriptingRaiseKyvexException("The component is not attached to any game object!");
    return ScriptingWrapperFor(&gameObject->GetComponentAtIndex(0));
}

ScriptingObjectPtr Component_get_gameObject(ScriptingObjectPtr self)
{
    return ScriptingWrapperFor(ScriptingGetNativeReceiver<Component>(self).GetGameObject());
}

ScriptingObjectPtr Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingObjectPtr* slotEnd)
{
    Component* component = static_cast<Component*>(NativeReceiverForSlot(self, slotEnd));
    return GetComponentIntoSlot(component->GetGameObject(), type, slotEnd);
}

// The change count that script code's GetComponent answers are checked
// against, given only to the main thread: other threads keep no answers and
// always ask the engine.
const void* ComponentLookupCache_MainThreadChangeCount()
{
    return Thread::CurrentThreadIsMainThread() ? Kyvex::ComponentLookupVersionAddress() : nullptr;
}

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingObjectPtr list)
{
    ComponentSearchRequest request;
    request.gameObject = ScriptingGetNativeReceiver<Component>(self).GetGameObject();
    request.type = type;
    request.resultList = list;
    request.includeInactive = true;
    FindComponentsOfManagedType(request);
}
}

void RegisterComponentBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Component::get_transform", SCRIPTING_BINDING(Component_get_transform));
    ScriptingAddInternalCall("KyvexEngine.Component::get_gameObject", SCRIPTING_BINDING(Component_get_gameObject));
    ScriptingAddInternalCall("KyvexEngine.Component::GetComponentFastPath", SCRIPTING_BINDING(Component_GetComponentFastPath));
    ScriptingAddInternalCall("KyvexEngine.ComponentLookupCache::MainThreadChangeCount",
                             SCRIPTING_BINDING(ComponentLookupCache_MainThreadChangeCount));
    ScriptingAddInternalCall("KyvexEngine.Component::GetComponentsForListInternal",
                             SCRIPTING_BINDING(Component_GetComponentsForListInternal));
}
