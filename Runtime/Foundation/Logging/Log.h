#pragma once
// Logging: every engine message (error, warning, log line, script exception)
// goes through LogMessage. A message may be enriched by a preprocess hook
// (the scripting layer adds a managed stack trace), is written to the
// console with its source position, and offered to installable hooks.
// Console output goes through ConsoleVPrintf, which a console hook may take.
//
// Threading: LogMessage may be called from any thread; a message logged
// while the same thread is already logging (from a hook or the console) is
// dropped. Hook setters are meant for start-up, on the main thread.
#include <cstdarg>
#include <cstdio>
#include <source_location>
#include <string>

#include "Runtime/Foundation/Strings/FormatString.h"

// Mode flags (32-bit). They decide the log type handed to the log-entry
// handler and the console level. Only the commonly used ones are named.
enum LogMode : int
{
  kLogModeError = 0x1,
  kLogModeAssert = 0x2,
  kLogModeLog = 0x4,
  kLogModeFatal = 0x10,            // 0x11: an error that must not be missed
  kLogModeWarning = 0x200,
  kLogModeScriptLog = 0x400,
  kLogModeNoSourcePosition = 0x4000,   // the stack trace gets no "[file line]"
  kLogModeOutOfMemory = 0x8000,        // 0x8011: the out-of-memory report
  kLogModeScriptException = 0x20000,   // 0x20104: a managed exception
  kLogModeNoStackTrace = 0x40000,      // the preprocess hook extracts none
};

// What a log-entry handler receives.
enum LogType : int
{
  kLogTypeError = 0,
  kLogTypeAssert = 1,
  kLogTypeWarning = 2,
  kLogTypeLog = 3,
  kLogTypeException = 4,
};

// Console level of plain ConsolePrintf output (levels 0..3 come from logging).
constexpr int kConsoleLevelPrint = 5;

LogType LogTypeFromMode(int mode);
int ConsoleLevelFromMode(int mode);

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                int identifier = 0, void* context = nullptr);
// The part after preprocessing; the scripting layer calls it directly to log
// a managed exception with its own stack texts.
void LogMessageInternal(const char* message, const char* processedStackTrace, const char* stackTrace,
                        int errorNumber, const char* file, int line, int mode, int instanceID, int identifier,
                        void* context);

// Logs only the first time the triple (instanceID, mode, text) is seen since
// the last ClearLogMessageOnce (called when a scene load completes).
void LogMessageOnce(const char* text, int mode, int instanceID);
void ClearLogMessageOnce();

// Hooks. Each setter replaces the previous hook; null removes it.
// Console hook: returns 0 when it handled the text (nothing more is printed).
typedef int (*ConsolePrintfHook)(int level, const char* format, va_list arguments);
void SetConsolePrintfHook(ConsolePrintfHook hook);
// Preprocess hook: may fill both stack-trace texts and replace file and line.
typedef void (*PreprocessLogHook)(const char* message, std::string& processedStackTrace, std::string& stackTrace,
                                  int errorNumber, std::string& file, int& line, int mode, int instanceID);
void SetPreprocessLogHook(PreprocessLogHook hook);
// Log-entry handler: runs on the main thread only unless allowed elsewhere.
typedef void (*LogEntryHandler)(const char* message, const char* processedStackTrace, LogType type);
void SetLogEntryHandler(LogEntryHandler handler, bool allowOffMainThread = false);
// Post-log callback: receives the message with the processed stack trace.
typedef void (*PostLogCallback)(const char* text, int errorNumber, const char* file, int line, int mode,
                                int instanceID, int identifier, void* context);
void SetPostLogCallback(PostLogCallback callback);

// Console output (standard output unless redirected; null writes nothing).
void ConsoleVPrintf(int level, const char* format, va_list arguments);
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetConsoleOutputStream(FILE* stream);
// Prints a multi-line text line by line, lines cut at maxLineLength
// characters (-1: 1023); empty lines are skipped.
void PrintLongText(const char* text, int maxLineLength = -1);

// Work queued to run on the main thread at the start of the next frame.
struct DeferredLogItem
{
  virtual ~DeferredLogItem() = default;
  virtual void Run() = 0;
  DeferredLogItem* next = nullptr;
};
// Takes ownership (allocate the item with new).
void EnqueueDeferredLog(DeferredLogItem* item);
// The per-frame pump: runs and destroys every queued item in order.
void ProcessDeferredLogs();

// Releases the logging state at engine clean-up.
void CleanupLogging();

// Convenience forms that record the caller's source position.
// A text argument: a C text or a std::string.
struct LogText
{
  LogText(const char* text) : value(text) {}
  LogText(const std::string& text) : value(text.c_str()) {}
  LogText(const TempString& text) : value(text.c_str()) {}
  const char* value;
};

void ErrorString(LogText message, std::source_location where = std::source_location::current());
void WarningString(LogText message, std::source_location where = std::source_location::current());
void LogString(LogText message, std::source_location where = std::source_location::current());
void ErrorStringObject(LogText message, int instanceID,
                       std::source_location where = std::source_location::current());
void WarningStringObject(LogText message, int instanceID,
                         std::source_location where = std::source_location::current());
