/*
 * Builds log records and passes them to one replaceable sink, after an optional preprocess hook;
 * both pointers are atomic, so they can be swapped while other threads log.
 */
#include "Runtime/Mono/ScriptingLog.h"

#include <atomic>
#include <cstdio>

namespace
{
void PrintToStderr(const ScriptingLogRecord& record)
{
    std::fprintf(stderr, "%s\n%s", record.message.c_str(), record.strippedStackTrace.c_str());
}

std::atomic<ScriptingLogSink> g_Sink{PrintToStderr};
std::atomic<ScriptingLogPreprocessHook> g_PreprocessHook{nullptr};
}

ScriptingLogSink SetScriptingLogSink(ScriptingLogSink sink)
{
    // Null restores the stderr printer, so the stored sink is never null and can be called
    // unchecked.
    return g_Sink.exchange(sink ? sink : PrintToStderr);
}

void SetScriptingLogPreprocessHook(ScriptingLogPreprocessHook hook)
{
    g_PreprocessHook.store(hook);
}

void ScriptingLogMessage(const std::string& message, int mode, int instanceID, const char* file, int line)
{
    ScriptingLogRecord record;
    record.message = message;
    record.file = file ? file : "";
    record.line = line;
    record.mode = mode;
    record.instanceID = instanceID;
    // One load serves both the test and the call, so clearing the hook in between cannot cause a
    // null call.
    if (ScriptingLogPreprocessHook hook = g_PreprocessHook.load())
        hook(record);
    ScriptingLogMessageInternal(record);
}

void ScriptingLogMessageInternal(const ScriptingLogRecord& record)
{
    g_Sink.load()(record);
}

void ScriptingConsolePrint(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}
