#pragma once
// The fast single-component query shared by the GameObject and Component
// bindings: the managed caller reserves a result slot and passes the
// address just past it.
// Inline: both run on every GetComponent<T>() a script makes.
#include "Runtime/Foundation/Types/ScriptingTypes.h"
#include "Runtime/Mono/ComponentSearch.h"
#include "Runtime/Mono/ScriptingObjects.h"

namespace Kyvex { class GameObject; }

// Null into the slot, then NullReferenceException for the receiver.
[[noreturn]] void RaiseNullReceiverForSlot(ScriptingObjectPtr receiver, ScriptingObjectPtr* slotEnd);

// The receiver's native object; when it is gone, null goes into the slot
// first and then NullReferenceException is raised.
inline void* NativeReceiverForSlot(ScriptingObjectPtr receiver, ScriptingObjectPtr* slotEnd)
{
    void* native = ScriptingObjectGetCachedPtr(receiver);
    if (native == nullptr)
        RaiseNullReceiverForSlot(receiver, slotEnd);
    return native;
}
// The component of the type found on `gameObject` (null finds nothing),
// stored into the slot and returned.
inline ScriptingObjectPtr GetComponentIntoSlot(Kyvex::GameObject* gameObject, ScriptingObjectPtr type,
                                               ScriptingObjectPtr* slotEnd)
{
    ScriptingObjectPtr found = gameObject ? GetComponentByTypeFastPath(*gameObject, type) : nullptr;
    slotEnd[-1] = found;
    return found;
}
