#pragma once
// Shader property names passed by scripts as strings, turned into the
// integer IDs of the property-name registry (FastPropertyName.h), for the
// bindings that take a property by name.
//
// Threading: main thread, after start-up (the registry is running).

#include <cstdint>

#include "Runtime/Mono/ScriptingBindings.h"

// -1 for a null string; otherwise the name's ID, interning it (the empty
// name included) when new.
int32_t ScriptingStringToPropertyID(ICallString name);
