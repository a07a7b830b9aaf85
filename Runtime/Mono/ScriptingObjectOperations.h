#pragma once
// The object operations behind Object.Destroy, Object.DestroyImmediate and
// Object.FindObjectsOfType, the creation of scriptable objects (by class
// name, by type, and for an instance made with `new`), and the mapping of a
// managed class to the engine class it stands for.
//
// Threading: main thread only.
#include <string>

#include "Runtime/Mono/ScriptingTypes.h"

class Object;

// Delay 0 or less disables the behaviour (or the game object's behaviours
// and those of its direct children) at once; the destruction itself always
// runs at the delayed-call manager's next pass. IDs of no object: nothing.
void DestroyObjectFromScripting(int instanceID, float delay);
// The guarded immediate destroy; null does nothing.
void DestroyObjectImmediateFromScripting(Object* object);
// A new scriptable object of the runtime script named `className`, awoken;
// null (logged) when there is no such script, its class does not derive
// from ScriptableObject, or it has not compiled.
ScriptingObjectPtr CreateScriptableObjectByName(const std::string& className);
// A new scriptable object of the class of `systemType`, awoken; null for a
// null or unknown type.
ScriptingObjectPtr CreateScriptableObjectFromType(ScriptingObjectPtr systemType);
// Called by the managed constructor of every scriptable object: an instance
// made with `new` (not yet connected) gets its native object, with a
// warning that CreateInstance is the way to make one. Connected ones: nothing.
void CreateScriptableObjectForManagedInstance(ScriptingObjectPtr managedObject);
// Mode 1: loaded, visible, in-scene objects of the type on active game
// objects (scriptable objects included), as a new array of the type; mode 2
// also hidden ones. Null (logged) for a type that is no engine object type.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode);
// The engine class a managed class stands for, from its nearest base class
// named like an engine class; script classes give the script component
// (114) even when named like an engine class. -1 for a class that does not
// derive from KyvexEngine.Object.
int ScriptingClassToEngineClassID(ScriptingClassPtr klass);
