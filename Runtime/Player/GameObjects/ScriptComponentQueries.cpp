/*
 * Answers questions about script components and managed classes through optional scripting
 * services, with null or an empty text when a service is missing.
 */
#include "Runtime/Player/GameObjects/ScriptComponentQueries.h"

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/ObjectServices.h"

ScriptingClassPtr ScriptClassOfComponent(Kyvex::Component& component)
{
    const ScriptingServices& scripting = GetScriptingServices();
    // The class test keeps the service from being asked about engine components.
    if (!component.IsDerivedFromClassID(kClassID_MonoBehaviour) || !scripting.getScriptComponentClass)
        return nullptr;
    return scripting.getScriptComponentClass(component);
}

const char* ScriptClassName(ScriptingClassPtr klass)
{
    const ScriptingServices& scripting = GetScriptingServices();
    return klass && scripting.getClassName ? scripting.getClassName(klass) : "";
}
