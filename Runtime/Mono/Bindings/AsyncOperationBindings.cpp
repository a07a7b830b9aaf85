// Binding of KyvexEngine.AsyncOperation: the managed handle's finaliser lets
// go of its native operation. A handle without an operation (a refused
// permission request) has nothing to release: the call does nothing, since
// an exception on the runtime's finaliser thread would end the process.
#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/Bindings/ManagedNativePointer.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindings.h"

ScriptingObjectPtr NewManagedAsyncOperation(AsyncOperation* operation)
{
    ScriptingObjectPtr managed = ScriptingObjectNew(GetCommonScriptingClasses().asyncOperation);
    ManagedNativePointerField<AsyncOperation>(managed) = operation;
    return managed;
}

namespace
{
// The field is cleared first, so the operation is never released twice.
void AsyncOperation_InternalDestroy(ScriptingObjectPtr self)
{
    AsyncOperation* operation = ManagedNativePointer<AsyncOperation>(self);
    if (operation == nullptr)
        return;
    ManagedNativePointerField<AsyncOperation>(self) = nullptr;
    operation->Release();
}
}

void RegisterAsyncOperationBindings()
{
    ScriptingAddInternalCall("KyvexEngine.AsyncOperation::InternalDestroy", SCRIPTING_BINDING(AsyncOperation_InternalDestroy));
}
