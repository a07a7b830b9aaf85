// Binding of KyvexEngine.UnhandledExceptionHandler: the native side of an
// exception that no script caught, called after it has been logged.
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Platform/AbortProcess.h"

namespace
{
// On the main thread script execution cannot go on, so the process ends; on
// any other thread the runtime ends that thread only and the engine goes on.
void UnhandledExceptionHandler_NativeUnhandledExceptionHandler()
{
    if (Thread::CurrentThreadIsMainThread())
        AbortProcess();
}
}

void RegisterUnhandledExceptionHandlerBindings()
{
    ScriptingAddInternalCall("KyvexEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
                             SCRIPTING_BINDING(UnhandledExceptionHandler_NativeUnhandledExceptionHandler));
}
