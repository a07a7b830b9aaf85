#pragma once
// Filling the fields of a managed object by name, as the bindings do when
// they build a script-side record (a Collision, a Collision2D) field by
// field. A class without the named field leaves the object as it is.
// Threading: main thread (the managed runtime's rules).
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"

// The field as a typed place inside the object, or null.
template<class T>
T* ManagedFieldOf(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldFromName(klass, name);
    return field ? reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field)) : nullptr;
}

inline void SetManagedObjectField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, ScriptingObjectPtr value)
{
    if (ScriptingFieldPtr field = ScriptingClassGetFieldFromName(klass, name))
        ScriptingObjectSetFieldObject(object, ScriptingFieldGetOffset(field), value);
}
