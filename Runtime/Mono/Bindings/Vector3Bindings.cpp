// Binding of KyvexEngine.Vector3: the one member not written in managed
// code. Pure; any thread.
#include <algorithm>

#include "Runtime/Foundation/Math/Directions.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
Vector3f Vector3_Slerp(const Vector3f* a, const Vector3f* b, float t)
{
    return Slerp(*a, *b, std::clamp(t, 0.0f, 1.0f));
}
}

void RegisterVector3Bindings()
{
    ScriptingAddInternalCall("KyvexEngine.Vector3::INTERNAL_CALL_Slerp", SCRIPTING_BINDING(Vector3_Slerp));
}
