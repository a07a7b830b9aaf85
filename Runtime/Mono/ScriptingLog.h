#pragma once
// The scripting layer's door to the engine log.
//
// Every message of this folder goes through these functions so that the
// layer logs with the engine's mode flags and context instance IDs in one
// place. Thread-safe: entries may be logged from any thread; the sink and
// the preprocess hook are set on the main thread before use.
#include <string>

// Mode flags of the entries this layer logs.
enum ScriptingLogMode : int
{
    kScriptingLogError = 1,
    kScriptingLogPlain = 4,
    kScriptingLogWarning = 512,
    kScriptingLogScriptCacheError = 2052,
    kScriptingLogNoFileLine = 0x4000,      // keep the stack trace without "[file line n]"
    kScriptingLogException = 0x20104,      // a managed exception
    kScriptingLogNoStackTrace = 0x40000,   // do not add the script stack trace
};

// One log entry as the log's inner entry receives it.
struct ScriptingLogRecord
{
    std::string message;
    std::string strippedStackTrace;
    std::string stackTrace;
    int errorNumber = 0;
    std::string file;
    int line = 0;
    int mode = 0;
    int instanceID = 0;  // the object the entry is about; 0 for none
};

// Receives every entry; the default prints to stderr.
using ScriptingLogSink = void (*)(const ScriptingLogRecord&);
ScriptingLogSink SetScriptingLogSink(ScriptingLogSink sink);

// Enriches an entry before it is logged (adds the script stack trace); null removes it.
using ScriptingLogPreprocessHook = void (*)(ScriptingLogRecord&);
void SetScriptingLogPreprocessHook(ScriptingLogPreprocessHook hook);

// A message from engine code: the preprocess hook runs first.
void ScriptingLogMessage(const std::string& message, int mode, int instanceID = 0,
                         const char* file = "", int line = 0);

// The inner entry: the record is logged as it is, without the preprocess hook.
void ScriptingLogMessageInternal(const ScriptingLogRecord& record);

// Printed text that is not a log entry (console only).
void ScriptingConsolePrint(const char* text);
