// Binding of KyvexEngine.Coroutine: the managed handle's finaliser lets go
// of its native coroutine record (freed when done, else only unmarked so it
// frees itself when it ends). The handle's field is cleared, so a record is
// released once.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingBindings.h"

namespace
{
void Coroutine_ReleaseCoroutine(ScriptingObjectPtr self)
{
    Coroutine* coroutine = ManagedNativePointer<Coroutine>(self);
    if (coroutine == nullptr)
        return;
    ManagedNativePointerField<Coroutine>(self) = nullptr;
    Coroutine::ReleaseFromManaged(coroutine);
}
}

void RegisterCoroutineBindings()
{
    ScriptingAddInternalCall("KyvexEngine.Coroutine::ReleaseCoroutine", SCRIPTING_BINDING(Coroutine_ReleaseCoroutine));
}
