// Bindings of KyvexEngine.Gradient: the script object owns a native
// gradient through its one field.
#include "Runtime/Foundation/Curves/Gradient.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
// The pointer sits directly behind the object header, so it must remain the first field of the
// script class. Returning a reference lets Init and Cleanup write it.
GradientNEW*& NativeGradientField(ScriptingObjectPtr self)
{
    return *reinterpret_cast<GradientNEW**>(reinterpret_cast<char*>(self) + kScriptingObjectHeaderSize);
}

// The gradient allocated here belongs to the script object until Gradient_Cleanup deletes it.
void Gradient_Init(ScriptingObjectPtr self)
{
    ScriptingNullCheckArgument(self);
    NativeGradientField(self) = new GradientNEW();
}

void Gradient_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    // Deleting null does nothing, so a repeated Cleanup, or one without Init, is harmless once the
    // field is null.
    delete NativeGradientField(self);
    NativeGradientField(self) = nullptr;
}
}

void RegisterGradientBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Gradient::Init", SCRIPTING_BINDING(Gradient_Init));
    ScriptingAddInternalCall("KyvexEngine.Gradient::Cleanup", SCRIPTING_BINDING(Gradient_Cleanup));
}
