#pragma once
// Managed exceptions across the native boundary, and their log entries.
//
// Raising: a binding raises a managed exception by calling one of the
// ScriptingRaise* functions, which throw a C++ ScriptingExceptionCarrier.
// The binding's wrapper (ScriptingBindingThunk, ScriptingBindings.h)
// catches the carrier after the binding's own frames have unwound (their
// destructors run) and hands the managed exception to the runtime, which
// raises it in the calling script once the binding returns. So the raisers
// may only be called below a binding wrapper, on the binding's thread.
//
// Logging: a managed exception that escapes into engine code is logged once
// with ScriptingLogException, with the instance ID of the object on whose
// behalf the engine called. The message and stack trace come from the
// engine assembly's StackTraceUtility methods.
#include <string>

#include "Runtime/Mono/ScriptingLog.h"
#include "Runtime/Foundation/Types/ScriptingTypes.h"

// The C++ exception that carries a managed exception out of a binding. It
// holds a GC handle so the collector keeps the exception while the native
// frames unwind; the binding wrapper releases it.
class ScriptingExceptionCarrier
{
public:
    explicit ScriptingExceptionCarrier(ScriptingExceptionPtr exception);
    ScriptingExceptionCarrier(const ScriptingExceptionCarrier&) = delete;
    ScriptingExceptionCarrier& operator=(const ScriptingExceptionCarrier&) = delete;
    ScriptingExceptionCarrier(ScriptingExceptionCarrier&& other) noexcept;
    ~ScriptingExceptionCarrier();

    ScriptingExceptionPtr GetException() const;
    // Makes the runtime raise the exception when the binding returns.
    void SetPendingInRuntime() const;

private:
    ScriptingGCHandle m_Handle;
};

// Makes the runtime raise an ExecutionEngineException with this message when
// the binding returns; for C++ failures that are not managed exceptions.
void ScriptingSetPendingEngineFailure(const char* message);

#define SCRIPTING_PRINTF(formatIndex) __attribute__((format(printf, formatIndex, formatIndex + 1)))

// Raisers. The message is printf-formatted into a 5120-byte buffer (longer
// texts are cut). None of them returns.
[[noreturn]] void ScriptingRaiseException(const char* nameSpace, const char* className, const char* format, ...) SCRIPTING_PRINTF(3);
[[noreturn]] void ScriptingRaiseKyvexException(const char* format, ...) SCRIPTING_PRINTF(1);
[[noreturn]] void ScriptingRaiseOutOfRangeException(const char* format, ...) SCRIPTING_PRINTF(1);
[[noreturn]] void ScriptingRaiseNullException(const char* format, ...) SCRIPTING_PRINTF(1);
[[noreturn]] void ScriptingRaiseArgumentException(const char* format, ...) SCRIPTING_PRINTF(1);
[[noreturn]] void ScriptingRaiseSecurityException(const char* format, ...) SCRIPTING_PRINTF(1);
// NullReferenceException with an empty message, for a null or dead receiver.
[[noreturn]] void ScriptingRaiseNullExceptionObject(ScriptingObjectPtr deadOrNullObject);

// Returns `object` unless it is null; null raises NullReferenceException("(null)").
ScriptingObjectPtr ScriptingNullCheckArgument(ScriptingObjectPtr object);
void* ScriptingNullCheckArgument(void* handle);

// What the log records of one managed exception.
struct ScriptingExceptionInfo
{
    std::string message;
    std::string strippedStackTrace;
    std::string stackTrace;
    int errorNumber = 0;
    std::string file;
    int line = 0;
};

// The engine assembly's helper methods; found when the engine assembly is
// bound, null until then (then exceptions are logged without text).
struct ScriptingStackTraceMethods
{
    ScriptingMethodPtr extractStringFromExceptionInternal = nullptr;  // (object, out string, out string)
    ScriptingMethodPtr postprocessStacktrace = nullptr;               // (string, bool) -> string
    ScriptingMethodPtr setProjectFolder = nullptr;                    // (string)
};
void SetScriptingStackTraceMethods(const ScriptingStackTraceMethods& methods);

void ScriptingLogException(ScriptingExceptionPtr exception, int contextInstanceID, const std::string& prefix,
                           bool throughThunk = false);
// `throughThunk`: the exception came back from a method called through its
// native entry, whose wrapper frame ends the trace; it is left out, as the
// general invoke's frame is, so that traces read the same either way.
void ScriptingExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info,
                                   bool throughThunk = false);
void ScriptingPostprocessStacktrace(const std::string& stackTrace, std::string& processed);

// The log preprocess hook: on the main thread, adds the current script stack
// trace to a log entry. Installed while the scripting manager exists.
void ExtractStackTraceForLog(const char* message, std::string& strippedStackTrace, std::string& stackTrace,
                             int errorNumber, std::string& file, int& line, int mode, int instanceID);
