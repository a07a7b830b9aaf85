#pragma once
// The object operations behind Object.Destroy, Object.DestroyImmediate and
// Object.FindObjectsOfType, and the mapping of a managed class to the engine
// class it stands for.
//
// Threading: main thread only.
#include <string>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

class Object;

// Delay 0 or less disables the behaviour (or the game object's behaviours
// and those of its direct children) at once; the destruction itself always
// runs at the delayed-call manager's next pass. IDs of no object: nothing.
void DestroyObjectFromScripting(int instanceID, float delay);
// The guarded immediate destroy; null does nothing.
void DestroyObjectImmediateFromScripting(Object* object);
// Mode 1: loaded, visible, in-scene objects of the type on active game
// objects (scriptable objects included), as a new array of the type; mode 2
// also hidden ones. Null (logged) for a type that is no engine object type.
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode);
// The engine class a managed class stands for, from its nearest base class
// named like an engine class; script classes give the script component
// (114) even when named like an engine class. -1 for a class that does not
// derive from KyvexEngine.Object.
int ScriptingClassToEngineClassID(ScriptingClassPtr klass);

// Script data objects (ScriptableObject): a native script object without
// game object for the class, reset, given its class and woken as made by
// code; `existing` becomes its managed instance (null: a new one is made).
// Answers the managed instance, or null for a null class.
ScriptingObjectPtr CreateScriptableObject(ScriptingClassPtr klass, ScriptingObjectPtr existing);
// The same for the build's script of that class name; logs and answers null
// when there is none, when it is no script data class, or when it is not
// usable.
ScriptingObjectPtr CreateScriptableObjectWithScriptName(const std::string& className);
