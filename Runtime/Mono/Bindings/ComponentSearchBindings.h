#pragma once
// The fast single-component query shared by the GameObject and Component
// bindings: the managed caller reserves a result slot and passes the
// address just past it.
#include "Runtime/Foundation/Types/ScriptingTypes.h"

namespace Kyvex { class GameObject; }

// The receiver's native object; when it is gone, null goes into the slot
// first and then NullReferenceException is raised.
void* NativeReceiverForSlot(ScriptingObjectPtr receiver, ScriptingObjectPtr* slotEnd);
// The component of the type found on `gameObject` (null finds nothing),
// stored into the slot and returned.
ScriptingObjectPtr GetComponentIntoSlot(Kyvex::GameObject* gameObject, ScriptingObjectPtr type, ScriptingObjectPtr* slotEnd);
