// Bindings of KyvexEngine.ScriptableObject: script data objects made by
// CreateInstance, and the native side of one made with `new` in a script
// (warned about, still usable). Main thread only.
#include <string>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjectOperations.h"

namespace
{
// Called by the managed constructor; the engine's own creations already
// carry an instance ID and need nothing.
void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    if (self == nullptr || ScriptingObjectGetInstanceID(self) != 0)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(self);
    const std::string nameSpace = ScriptingClassGetNamespace(klass);
    const std::string name = ScriptingClassGetName(klass);
    WarningString(nameSpace + (nameSpace.empty() ? "" : ".") + name +
                  " must be instantiated using the ScriptableObject.CreateInstance method instead of new " + name + ".");
    CreateScriptableObject(klass, self);
}

ScriptingObjectPtr ScriptableObject_CreateInstance(ICallString className)
{
    return CreateScriptableObjectWithScriptName(className.ToUTF8());
}

ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return CreateScriptableObject(ScriptingClassFromSystemType(type), nullptr);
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
