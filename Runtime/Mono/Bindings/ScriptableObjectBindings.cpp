// Bindings of KyvexEngine.ScriptableObject: creation by script class name
// or by type, and the native object of an instance made with `new`.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjectOperations.h"

namespace
{
void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    CreateScriptableObjectForManagedInstance(self);
}

ScriptingObjectPtr ScriptableObject_CreateInstance(ICallString className)
{
    return CreateScriptableObjectByName(className.ToUTF8());
}

ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return CreateScriptableObjectFromType(type);
}
}

void RegisterScriptableObjectBindings()
{
    ScriptingAddInternalCall("KyvexEngine.ScriptableObject::Internal_CreateScriptableObject",
                             SCRIPTING_BINDING(ScriptableObject_Internal_CreateScriptableObject));
    ScriptingAddInternalCall("KyvexEngine.ScriptableObject::CreateInstance", SCRIPTING_BINDING(ScriptableObject_CreateInstance));
    ScriptingAddInternalCall("KyvexEngine.ScriptableObject::CreateInstanceFromType",
                             SCRIPTING_BINDING(ScriptableObject_CreateInstanceFromType));
}
