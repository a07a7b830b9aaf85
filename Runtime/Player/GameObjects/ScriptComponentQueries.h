#pragma once
// What the component rules ask of script components and managed classes,
// answered through the scripting layer's services (ObjectServices.h); with
// no scripting layer installed every answer is "none".
// Threading: main thread only.

#include "Runtime/Foundation/Types/ScriptingTypes.h"

namespace Kyvex
{
class Component;
}

// The script class of a script component (class 114); null for any other
// component and for a script component whose script is missing.
ScriptingClassPtr ScriptClassOfComponent(Kyvex::Component& component);

// The simple name of a managed class; "" for null.
const char* ScriptClassName(ScriptingClassPtr klass);
