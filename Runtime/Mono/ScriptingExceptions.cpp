/*
 * Carries managed exceptions out of native code and turns them into log entries. A raiser formats
 * its text, creates the managed exception and throws a carrier, whose exception is later made
 * pending in the runtime. For logging, an exception first passes through extraction, which asks a
 * managed helper for its message and trace, and then through postprocessing, which produces the
 * stripped trace. Both steps share the helper methods stored by SetScriptingStackTraceMethods, and
 * a helper that is still null is skipped, leaving its text as it was.
 */
#include "Runtime/Mono/ScriptingExceptions.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string_view>
#include <utility>

#include "Runtime/Mono/ScriptingAssemblies.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
constexpr size_t kRaiseMessageBufferSize = 5120;

ScriptingStackTraceMethods g_StackTraceMethods;
std::atomic<bool> g_ProjectFolderSet{false};
thread_local bool t_InLogHook = false;

[[noreturn]] void Raise(MonoImage* image, const char* nameSpace, const char* className, const char* message)
{
    MonoException* exception = mono_exception_from_name_msg(image, nameSpace, className, message);
    throw ScriptingExceptionCarrier(reinterpret_cast<MonoObject*>(exception));
}

[[noreturn]] void RaiseFormatted(MonoImage* image, const char* nameSpace, const char* className, const char* format, va_list args)
{
    char message[kRaiseMessageBufferSize];
    // At most 5119 characters are written, plus the terminator.
    std::vsnprintf(message, sizeof message, format, args);
    Raise(image, nameSpace, className, message);
}

// This is a macro because va_start has to run inside the variadic function itself. It expects that
// function's last named parameter to be called format.
#define SCRIPTING_RAISE_VARIADIC(image, nameSpace, className) \
    va_list args;                                             \
    va_start(args, format);                                   \
    RaiseFormatted(image, nameSpace, className, format, args)

// Calls a static method, hence the null instance. Passing an exception address makes Mono hand
// back a managed exception instead of letting it propagate, so callers must test it before they
// use the result. It is cleared first, which lets them pass an uninitialised variable.
ScriptingObjectPtr Invoke(ScriptingMethodPtr method, void** arguments, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    return mono_runtime_invoke(method, nullptr, arguments, exception);
}

void SetProjectFolderOnce()
{
    // The exchange lets one caller through and raises the flag before the managed call. That order
    // matters: logging a failure below leads through ScriptingLogException and postprocessing back
    // into this function, and the second entry must return at once instead of recursing.
    if (g_ProjectFolderSet.exchange(true) || g_StackTraceMethods.setProjectFolder == nullptr)
        return;
    void* arguments[] = {ScriptingStringNew("QORNIXTOBEIMPLEMENTED")};
    ScriptingExceptionPtr exception;
    Invoke(g_StackTraceMethods.setProjectFolder, arguments, &exception);
    if (exception)
        ScriptingLogException(exception, 0, "");
}
}

// The handle is strong but not pinned, so the collector may still move the object. GetException
// therefore asks the handle for the current address, and code should not keep that pointer beyond
// the carrier's life.
ScriptingExceptionCarrier::ScriptingExceptionCarrier(ScriptingExceptionPtr exception)
    : m_Handle(mono_gchandle_new(exception, false))
{
}

// The source is left with handle 0, which the destructor skips, so the handle is freed once.
ScriptingExceptionCarrier::ScriptingExceptionCarrier(ScriptingExceptionCarrier&& other) noexcept
    : m_Handle(std::exchange(other.m_Handle, 0))
{
}

ScriptingExceptionCarrier::~ScriptingExceptionCarrier()
{
    if (m_Handle)
        mono_gchandle_free(m_Handle);
}

ScriptingExceptionPtr ScriptingExceptionCarrier::GetException() const
{
    return mono_gchandle_get_target(m_Handle);
}

void ScriptingExceptionCarrier::SetPendingInRuntime() const
{
    // The true argument lets this exception replace one that is already pending.
    mono_runtime_set_pending_exception(reinterpret_cast<MonoException*>(GetException()), true);
}

void ScriptingSetPendingEngineFailure(const char* message)
{
    mono_runtime_set_pending_exception(mono_get_exception_execution_engine(message), true);
}

void ScriptingRaiseException(const char* nameSpace, const char* className, const char* format, ...)
{
    SCRIPTING_RAISE_VARIADIC(mono_get_corlib(), nameSpace, className);
}

void ScriptingRaiseKyvexException(const char* format, ...)
{
    // This class comes from the engine image, not corlib, so the list of loaded images must be
    // filled before this raiser is used.
    SCRIPTING_RAISE_VARIADIC(ScriptingGetEngineImage(), "KyvexEngine", "KyvexException");
}

void ScriptingRaiseOutOfRangeException(const char* format, ...)
{
    SCRIPTING_RAISE_VARIADIC(mono_get_corlib(), "System", "IndexOutOfRangeException");
}

void ScriptingRaiseNullException(const char* format, ...)
{
    SCRIPTING_RAISE_VARIADIC(mono_get_corlib(), "System", "NullReferenceException");
}

void ScriptingRaiseArgumentException(const char* format, ...)
{
    SCRIPTING_RAISE_VARIADIC(mono_get_corlib(), "System", "ArgumentException");
}

void ScriptingRaiseSecurityException(const char* format, ...)
{
    SCRIPTING_RAISE_VARIADIC(mono_get_corlib(), "System.Security", "SecurityException");
}

void ScriptingRaiseNullExceptionObject(ScriptingObjectPtr /*deadOrNullObject*/)
{
    Raise(mono_get_corlib(), "System", "NullReferenceException", "");
}

ScriptingObjectPtr ScriptingNullCheckArgument(ScriptingObjectPtr object)
{
    // Only the reference is tested, so a managed object whose native side is gone passes. The
    // "(null)" text sets this case apart from the empty message of
    // ScriptingRaiseNullExceptionObject.
    if (object == nullptr)
        Raise(mono_get_corlib(), "System", "NullReferenceException", "(null)");
    return object;
}

void* ScriptingNullCheckArgument(void* handle)
{
    if (handle == nullptr)
        Raise(mono_get_corlib(), "System", "NullReferenceException", "(null)");
    return handle;
}

void SetScriptingStackTraceMethods(const ScriptingStackTraceMethods& methods)
{
    g_StackTraceMethods = methods;
}

namespace
{
// Removes the last line of the trace when it is a thunk's wrapper frame:
// "  at (wrapper native-to-managed) Class.Method(Class,System.Exception&)".
void DropThunkEntryFrame(std::string& stackTrace)
{
    static const std::string kEntryStart = "  at (wrapper native-to-managed) ";
    static const std::string kEntryEnd = "System.Exception&)";
    size_t end = stackTrace.size();
    if (end > 0 && stackTrace[end - 1] == '\n')
        --end;
    // Finds where the last line begins, leaving out a final newline. For "a\nb\n" the size is 4
    // and end becomes 3; the search backwards from 2 finds the newline at 1, so the line starts at
    // 2 and is "b". Erasing from there would leave "a\n".
    const size_t start = stackTrace.rfind('\n', end == 0 ? 0 : end - 1);
    const size_t lineStart = start == std::string::npos ? 0 : start + 1;
    const std::string_view line(stackTrace.data() + lineStart, end - lineStart);
    // The length test comes first so that the start and end patterns cannot overlap and the
    // subtraction for the end pattern cannot wrap below zero.
    if (line.size() > kEntryStart.size() + kEntryEnd.size() && line.substr(0, kEntryStart.size()) == kEntryStart &&
        line.substr(line.size() - kEntryEnd.size()) == kEntryEnd)
        stackTrace.erase(lineStart);
}
}

void ScriptingExtractExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info, bool throughThunk)
{
    if (g_StackTraceMethods.extractStringFromExceptionInternal)
    {
        MonoObject* message = nullptr;
        MonoObject* stackTrace = nullptr;
        // The exception is passed as the reference itself, while the two out parameters are passed
        // as addresses of locals that the managed method fills.
        void* arguments[] = {exception, &message, &stackTrace};
        ScriptingExceptionPtr thrown;
        Invoke(g_StackTraceMethods.extractStringFromExceptionInternal, arguments, &thrown);
        // Leaves before any field of info is written. ScriptingLogException still logs an entry
        // then, with just the prefix as its message.
        if (thrown)
        {
            ErrorString(std::string("Couldn't extract exception string from exception (another exception of class '") +
                        ScriptingClassGetName(ScriptingObjectGetClass(thrown)) +
                        "' was thrown while processing the stack trace)");
            return;
        }
        if (message)
            info.message = ScriptingStringToUTF8(message);
        if (stackTrace)
            info.stackTrace = ScriptingStringToUTF8(stackTrace);
        // The wrapper frame is dropped before postprocessing, so it is missing from both the full
        // and the stripped trace.
        if (throughThunk)
            DropThunkEntryFrame(info.stackTrace);
    }
    ScriptingPostprocessStacktrace(info.stackTrace, info.strippedStackTrace);
    info.errorNumber = 0;
    info.file = "currently not available on qornix";
    info.line = -1;
}

void ScriptingLogException(ScriptingExceptionPtr exception, int contextInstanceID, const std::string& prefix,
                           bool throughThunk)
{
    ScriptingExceptionInfo info;
    ScriptingExtractExceptionInfo(exception, info, throughThunk);
    const std::string message = prefix.empty() ? info.message : prefix + info.message;
    LogMessageInternal(message.c_str(), info.strippedStackTrace.c_str(), info.stackTrace.c_str(), 0, info.file.c_str(),
                       info.line, kScriptingLogException, contextInstanceID, 0, nullptr);
}

void ScriptingPostprocessStacktrace(const std::string& stackTrace, std::string& processed)
{
    // Must come before the helper call below, so that the project folder has been handed over by
    // the time a trace is processed. The early returns after it leave processed unchanged.
    SetProjectFolderOnce();
    if (g_StackTraceMethods.postprocessStacktrace == nullptr)
        return;
    MonoBoolean strip = 1;
    // Mono takes value-type arguments by address and references as they are, hence the & on the
    // boolean alone.
    void* arguments[] = {ScriptingStringNew(stackTrace.c_str()), &strip};
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result = Invoke(g_StackTraceMethods.postprocessStacktrace, arguments, &exception);
    if (exception)
    {
        // Printed to the console and not passed to ScriptingLogException, which calls this
        // function itself and could fail here again.
        ConsolePrintf("Failed to postprocess stacktrace\n");
        return;
    }
    processed = ScriptingStringToUTF8(result);
}

void ExtractStackTraceForLog(const char* /*message*/, std::string& strippedStackTrace, std::string& stackTrace,
                             int /*errorNumber*/, std::string& file, int& line, int mode, int /*instanceID*/)
{
    // Managed code run from here may log again; that inner entry gets no trace.
    if (t_InLogHook || !Thread::CurrentThreadIsMainThread() || mono_domain_get() == nullptr ||
        (mode & kLogModeNoStackTrace))
        return;
    t_InLogHook = true;
    // The destructor clears the flag on every return below, including the early ones.
    struct ResetGuard { ~ResetGuard() { t_InLogHook = false; } } resetGuard;

    ScriptingClassPtr utility = ScriptingFindClass("KyvexEngine.dll", "KyvexEngine", "StackTraceUtility");
    ScriptingMethodPtr extract = utility ? ScriptingFindMethod(utility, "ExtractStackTrace", 0, 0) : nullptr;
    if (extract == nullptr)
        return;
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr trace = Invoke(extract, nullptr, &exception);
    if (exception)
    {
        ConsolePrintf("Failed to extract qornix stacktrace from Log message\n");
        return;
    }
    stackTrace = ScriptingStringToUTF8(trace);
    if (stackTrace.empty())
        return;
    if ((mode & kLogModeNoSourcePosition) == 0)
        stackTrace += "\n[" + file + " line " + std::to_string(line) + "]";
    ScriptingPostprocessStacktrace(stackTrace, strippedStackTrace);
}
