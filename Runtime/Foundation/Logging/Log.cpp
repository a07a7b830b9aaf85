/*
 * Sends each message along one synchronous path. LogMessage lets the preprocess hook fill in the
 * stack traces, then LogMessageInternal derives type and level from the mode bits and serves the
 * log-entry handler, the console and the post-log callback in that order. Console text ends in
 * ConsoleVPrintf, where the console hook may stop it before the stream sees it. Apart from that, a
 * mutex-guarded queue takes deferred items, which ProcessDeferredLogs runs and CleanupLogging
 * discards.
 */
#include "Runtime/Foundation/Logging/Log.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <tuple>

#include "Runtime/Foundation/Init/InitRegistry.h"
#include "Runtime/Foundation/Memory/STLAllocator.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
ConsolePrintfHook gConsoleHook = nullptr;
PreprocessLogHook gPreprocessHook = nullptr;
LogEntryHandler gLogEntryHandler = nullptr;
bool gLogEntryHandlerOffMainThread = false;
PostLogCallback gPostLogCallback = nullptr;
FILE* gConsoleStream = nullptr;
// Tells a stream never chosen, which falls back to stdout, from one set to null, which silences
// the output.
bool gConsoleStreamChosen = false;

// Set while the thread is inside LogMessageInternal: nested messages from
// hooks or console output are dropped instead of recursing.
thread_local bool tLogging = false;

// Messages already logged once, ordered by (instance ID, mode, text).
typedef std::tuple<int, int, std::string> LoggedOnceKey;
typedef std::set<LoggedOnceKey, std::less<LoggedOnceKey>, stl_allocator<LoggedOnceKey, kMemUtility>> LoggedOnceSet;
LoggedOnceSet* gLoggedOnce = nullptr;

void CreateLoggedOnceSet(void*)
{
  if (gLoggedOnce == nullptr)
    gLoggedOnce = KYVEX_NEW(LoggedOnceSet, kMemUtility)();
}

void DestroyLoggedOnceSet(void*)
{
  KYVEX_DELETE(gLoggedOnce, kMemUtility);
  gLoggedOnce = nullptr;
}

int gLogMessagesRegistered = RegisterInitAndCleanupStatic(0, &CreateLoggedOnceSet, &DestroyLoggedOnceSet, 0, nullptr);

// The deferred-log queue: a singly linked list with a tail for FIFO order.
// `filled` mirrors head != null (written under the lock) so that the
// once-a-frame drain of an empty queue takes no lock.
struct DeferredQueue
{
  Mutex mutex;
  DeferredLogItem* head = nullptr;
  DeferredLogItem* tail = nullptr;
  std::atomic<bool> filled{false};
};

DeferredQueue& GetDeferredQueue()
{
  static DeferredQueue queue;
  return queue;
}

DeferredLogItem* TakeDeferredItems()
{
  DeferredQueue& queue = GetDeferredQueue();
  // A false read may miss an item being queued at this moment; it stays in the list for a later
  // call.
  if (!queue.filled.load(std::memory_order_acquire))
    return nullptr;
  Mutex::AutoLock lock(queue.mutex);
  // The whole list is detached under the lock and then belongs to the caller, so items run with
  // the mutex free and Run may enqueue again.
  DeferredLogItem* items = queue.head;
  queue.head = queue.tail = nullptr;
  queue.filled.store(false, std::memory_order_relaxed);
  return items;
}

FILE* GetConsoleStream()
{
  if (!gConsoleStreamChosen)
  {
    gConsoleStream = stdout;
    gConsoleStreamChosen = true;
  }
  return gConsoleStream;
}

void ConsolePrintfLevel(int level, const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  ConsoleVPrintf(level, format, arguments);
  va_end(arguments);
}

void PrintWithSourcePosition(int level, const std::string& text, int errorNumber, const char* file, int line)
{
  // Text with a line break gets its position on a line of its own and an empty line after it. The
  // text is a %s argument, so percent signs in it stay literal.
  bool multiLine = text.find('\n') != std::string::npos;
  if (errorNumber != 0)
    ConsolePrintfLevel(level, multiLine ? "%s \n(Error: %i Filename: %s Line: %i)\n\n"
                                        : "%s (Error: %i Filename: %s Line: %i)\n",
                       text.c_str(), errorNumber, file, line);
  else
    ConsolePrintfLevel(level, multiLine ? "%s \n(Filename: %s Line: %i)\n\n" : "%s (Filename: %s Line: %i)\n",
                       text.c_str(), file, line);
}

// message, then a line break and the extra text when one is given.
std::string JoinWithLineBreak(const char* message, const char* extra)
{
  std::string text(message);
  // Only null leaves the message as it is: an empty extra still adds the line break. LogMessage
  // passes c_str() results, which are never null, so its console text takes the multi-line layout.
  if (extra != nullptr)
  {
    text += '\n';
    text += extra;
  }
  return text;
}
} // namespace

LogType LogTypeFromMode(int mode)
{
  // The first matching mask wins. 0x20104 contains 0x100, a bit of the error mask, and is an
  // exception only because this test comes first; 0x200 misses three masks and becomes a warning.
  if (mode & 0x20000)
    return kLogTypeException;
  if (mode & 0x102951)
    return kLogTypeError;
  if (mode & 0x200002)
    return kLogTypeAssert;
  if (mode & 0x1280)
    return kLogTypeWarning;
  return kLogTypeLog;
}

int ConsoleLevelFromMode(int mode)
{
  // Independent of the type: 0x20104 has bit 0x4 and gives level 3 although it is an exception,
  // while 0x1 matches no mask and gives 0.
  if (mode & 0x404)
    return 3;
  if (mode & 0x280)
    return 2;
  if (mode & 0x200002)
    return 1;
  return 0;
}

void LogMessage(const char* message, int errorNumber, const char* file, int line, int mode, int instanceID,
                int identifier, void* context)
{
  std::string processedStackTrace;
  std::string stackTrace;
  std::string fileText(file != nullptr ? file : "");
  if (gPreprocessHook != nullptr)
    gPreprocessHook(message, processedStackTrace, stackTrace, errorNumber, fileText, line, mode, instanceID);
  LogMessageInternal(message, processedStackTrace.c_str(), stackTrace.c_str(), errorNumber, fileText.c_str(), line,
                     mode, instanceID, identifier, context);
}

void LogMessageInternal(const char* message, const char* processedStackTrace, const char* stackTrace,
                        int errorNumber, const char* file, int line, int mode, int instanceID, int identifier,
                        void* context)
{
  if (tLogging)
    return;
  // Every path from here on must reach the reset at the end; a return added in between would make
  // this thread drop all its later messages.
  tLogging = true;

  LogType type = LogTypeFromMode(mode);
  int level = ConsoleLevelFromMode(mode);
  if (gLogEntryHandler != nullptr && (gLogEntryHandlerOffMainThread || Thread::CurrentThreadIsMainThread()))
    gLogEntryHandler(message, processedStackTrace, type);

  std::string consoleText = JoinWithLineBreak(message, stackTrace);
  PrintWithSourcePosition(level, consoleText, errorNumber, file, line);

  if (gPostLogCallback != nullptr)
  {
    std::string callbackText = JoinWithLineBreak(message, processedStackTrace);
    gPostLogCallback(callbackText.c_str(), errorNumber, file, line, mode, instanceID, identifier, context);
  }
  tLogging = false;
}

void LogMessageOnce(const char* text, int mode, int instanceID)
{
  // `second` tells whether the triple was new. While the set doesn't exist, nothing is remembered
  // and each call logs.
  if (gLoggedOnce != nullptr && !gLoggedOnce->emplace(instanceID, mode, std::string(text)).second)
    return;
  LogMessage(text, 0, "", 0, mode, instanceID, 0, nullptr);
}

void ClearLogMessageOnce()
{
  if (gLoggedOnce != nullptr)
    gLoggedOnce->clear();
}

void SetConsolePrintfHook(ConsolePrintfHook hook)
{
  gConsoleHook = hook;
}

void SetPreprocessLogHook(PreprocessLogHook hook)
{
  gPreprocessHook = hook;
}

void SetLogEntryHandler(LogEntryHandler handler, bool allowOffMainThread)
{
  gLogEntryHandler = handler;
  gLogEntryHandlerOffMainThread = allowOffMainThread;
}

void SetPostLogCallback(PostLogCallback callback)
{
  gPostLogCallback = callback;
}

void ConsoleVPrintf(int level, const char* format, va_list arguments)
{
  if (gConsoleHook != nullptr)
  {
    va_list hookArguments;
    // The hook may consume its argument list, and a va_list that has been read can't be read
    // again, so the hook gets a copy and vfprintf below keeps the original.
    va_copy(hookArguments, arguments);
    int keepPrinting = gConsoleHook(level, format, hookArguments);
    va_end(hookArguments);
    if (keepPrinting == 0)
      return;
  }
  FILE* stream = GetConsoleStream();
  if (stream == nullptr)
    return;
  vfprintf(stream, format, arguments);
  fflush(stream);
}

void ConsolePrintf(const char* format, ...)
{
  va_list arguments;
  va_start(arguments, format);
  ConsoleVPrintf(kConsoleLevelPrint, format, arguments);
  va_end(arguments);
}

void SetConsoleOutputStream(FILE* stream)
{
  gConsoleStream = stream;
  gConsoleStreamChosen = true;
}

void PrintLongText(const char* text, int maxLineLength)
{
  const size_t maxLength = maxLineLength < 0 ? 1023 : static_cast<size_t>(maxLineLength);
  auto isLineEnd = [](char c) { return c == '\n' || c == '\r'; };
  std::string piece;
  while (isLineEnd(*text))
    ++text;
  while (*text != '\0')
  {
    size_t lineLength = std::strcspn(text, "\n\r");
    // With maxLength 4 the line "abcdefghij" prints as "abcd", "efgh" and "ij". Each piece is
    // copied because %s needs a terminating null, which the text lacks at the cut.
    for (size_t offset = 0; offset < lineLength; offset += maxLength)
    {
      piece.assign(text + offset, std::min(maxLength, lineLength - offset));
      ConsolePrintf("%s\n", piece.c_str());
    }
    text += lineLength;
    while (isLineEnd(*text))
      ++text;
  }
}

void EnqueueDeferredLog(DeferredLogItem* item)
{
  DeferredQueue& queue = GetDeferredQueue();
  Mutex::AutoLock lock(queue.mutex);
  item->next = nullptr;
  if (queue.tail != nullptr)
    queue.tail->next = item;
  else
    queue.head = item;
  queue.tail = item;
  queue.filled.store(true, std::memory_order_release);
}

void ProcessDeferredLogs()
{
  DeferredLogItem* item = TakeDeferredItems();
  while (item != nullptr)
  {
    // Read before the delete below frees the item. Items that Run enqueues join a new list and
    // wait for the next call.
    DeferredLogItem* next = item->next;
    item->Run();
    delete item;
    item = next;
  }
}

void CleanupLogging()
{
  DeferredLogItem* item = TakeDeferredItems();
  while (item != nullptr)
  {
    DeferredLogItem* next = item->next;
    // Deleted without Run: work still pending at clean-up is discarded.
    delete item;
    item = next;
  }
}

namespace
{
void LogAt(LogText message, int mode, int instanceID, const std::source_location& where)
{
  // LogText holds a bare pointer into the caller's string, which lasts because logging finishes
  // before the caller's full expression ends. `where` comes from the default argument at the call
  // site, so the wrappers pass it on to report that position instead of their own.
  LogMessage(message.value, 0, where.file_name(), static_cast<int>(where.line()), mode, instanceID);
}
} // namespace

void ErrorString(LogText message, std::source_location where)
{
  LogAt(message, kLogModeError, 0, where);
}

void WarningString(LogText message, std::source_location where)
{
  LogAt(message, kLogModeWarning, 0, where);
}

void LogString(LogText message, std::source_location where)
{
  LogAt(message, kLogModeLog, 0, where);
}

void ErrorStringObject(LogText message, int instanceID, std::source_location where)
{
  LogAt(message, kLogModeError, instanceID, where);
}

void WarningStringObject(LogText message, int instanceID, std::source_location where)
{
  LogAt(message, kLogModeWarning, instanceID, where);
}
