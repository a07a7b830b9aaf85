#pragma once
// The object held by a managed field whose type is a class, made when the
// field is empty, for the script-field serializer to enter.
//
// Threading: the thread serializing the script object, attached to the
// runtime; no lock. A created object belongs to the managed heap and is kept
// alive by the caller's stack or by the field it is stored in.
#include "Runtime/Foundation/Types/ScriptingTypes.h"

// The instance whose field is read: a managed object, or the raw data of a
// value-type instance (no object header, so field offsets lie 16 bytes lower).
struct ScriptingFieldOwner
{
    bool isObject = true;
    void* data = nullptr;
};

struct ScriptingFieldObject
{
    bool isObject = true;
    ScriptingObjectPtr object = nullptr;
    ScriptingClassPtr klass = nullptr;  // the field's declared class
};

// Gives back the object in the field; an empty field gets a new object of the
// field's class with its parameterless constructor run (an exception there is
// logged and the object still returned; a failed creation gives null), which
// is written into the field only when `store` is set. A null owner data
// address gives (true, null, null). No managed exception leaves this call.
ScriptingFieldObject GetOrCreateFieldObject(ScriptingFieldPtr field, const ScriptingFieldOwner& owner, bool store);
