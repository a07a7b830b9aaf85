/*
 * Registers a log handler that forwards each message, with its stack trace and type, to a managed
 * method.
 */
#include "Runtime/Mono/ScriptingLogCallback.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
void ForwardLogToScripts(const char* message, const char* processedStackTrace, LogType type)
{
    ScriptingMethodPtr method = GetCommonScriptingClasses().callLogCallback;
    // Messages logged while the runtime is not running are dropped here, before any managed call
    // is prepared.
    if (method == nullptr || !ScriptingIsRuntimeRunning())
        return;
    ScriptingInvocation invocation(method);
    // Arguments are added in the order of the managed method's parameters; null texts become empty
    // strings.
    invocation.arguments.AddString(message ? message : "");
    invocation.arguments.AddString(processedStackTrace ? processedStackTrace : "");
    invocation.arguments.AddEnum(type);
    invocation.arguments.AddBoolean(true);
    InvokeDiscardingException(invocation);
}
}

void InstallScriptingLogCallback()
{
    SetLogEntryHandler(ForwardLogToScripts);
}

void RemoveScriptingLogCallback()
{
    SetLogEntryHandler(nullptr);
}
