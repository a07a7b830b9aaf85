/*
 * Checks the logging functions by catching console text and comparing it byte for byte, and by
 * installing hooks that record what they receive. The output stream, the hooks, the entry handler
 * and the log-once memory outlive a single call, so a test restores or clears what it touches.
 * Lambdas passed as hooks capture nothing, which is why their results go into static variables.
 * Deferred items are queued from several threads but drained only on the main one.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"

namespace
{
// Collects what reaches the console output stream (not the hook).
class StreamCapture
{
public:
  StreamCapture() : m_Stream(open_memstream(&m_Buffer, &m_Size)) { SetConsoleOutputStream(m_Stream); }
  ~StreamCapture()
  {
    // Standard output is put back first; a message printed after fclose would otherwise go to a
    // closed stream.
    SetConsoleOutputStream(stdout);
    std::fclose(m_Stream);
    // The buffer from open_memstream belongs to the caller, and fclose may still write to or move
    // it, so free comes last.
    std::free(m_Buffer);
  }
  std::string Text()
  {
    // m_Buffer and m_Size are up to date only after a flush or close; without this the string
    // could be built from a stale pointer or length.
    std::fflush(m_Stream);
    return std::string(m_Buffer, m_Size);
  }

private:
  // Buffer and size stand before m_Stream because members initialise in declaration order; placed
  // after it, their initialisers could overwrite what open_memstream stored.
  char* m_Buffer = nullptr;
  size_t m_Size = 0;
  FILE* m_Stream;
};

std::vector<std::string>& HandledEntries()
{
  static std::vector<std::string> entries;
  return entries;
}
} // namespace

TEST(Log, ConsoleFormsAreByteExact)
{
  struct Case
  {
    int errorNumber;
    bool withStackTrace;
    const char* expected;
  };
  // Error number 0 drops the "Error:" part. The form without a stack trace stays on one line and
  // ends in a single line break.
  const Case cases[] = {
      {0, true, "abc\n \n(Filename: x Line: 7)\n\n"}, // the empty trace still adds its line break
      {5, true, "abc\n \n(Error: 5 Filename: x Line: 7)\n\n"},
      {0, false, "abc (Filename: x Line: 7)\n"},
      {5, false, "abc (Error: 5 Filename: x Line: 7)\n"},
  };
  for (const Case& c : cases)
  {
    StreamCapture capture;
    if (c.withStackTrace)
      LogMessage("abc", c.errorNumber, "x", 7, kLogModeError, 0);
    else
      LogMessageInternal("abc", nullptr, nullptr, c.errorNumber, "x", 7, kLogModeError, 0, 0, nullptr);
    EXPECT_EQ(capture.Text(), c.expected);
  }
}

TEST(Log, ModeFlagsGiveTypeAndLevel)
{
  struct Case
  {
    int mode;
    LogType type;
    int level;
  };
  // The last rows combine bits to show that type and level are chosen separately: 0x20104 is
  // 0x20000, 0x100 and 0x4, and takes its exception type from 0x20000 but level 3 from 0x4.
  const Case cases[] = {
      {0x1, kLogTypeError, 0},      {0x2, kLogTypeAssert, 1},      {0x4, kLogTypeLog, 3},
      {0x10, kLogTypeError, 0},     {0x40, kLogTypeError, 0},      {0x80, kLogTypeWarning, 2},
      {0x100, kLogTypeError, 0},    {0x200, kLogTypeWarning, 2},   {0x400, kLogTypeLog, 3},
      {0x800, kLogTypeError, 0},    {0x1000, kLogTypeWarning, 0},  {0x2000, kLogTypeError, 0},
      {0x20000, kLogTypeException, 0}, {0x100000, kLogTypeError, 0}, {0x200000, kLogTypeAssert, 1},
      {0, kLogTypeLog, 0},          {0x8011, kLogTypeError, 0},    {0x20104, kLogTypeException, 3},
      {0x804, kLogTypeError, 3},    {0x201, kLogTypeError, 2},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(LogTypeFromMode(c.mode), c.type) << std::hex << c.mode;
    EXPECT_EQ(ConsoleLevelFromMode(c.mode), c.level) << std::hex << c.mode;
  }
}

TEST(Log, ConsoleHookDecidesWhetherStandardOutputGetsACopy)
{
  static int sLevel = -1;
  StreamCapture stream;
  // A hook result of 0 suppresses the copy to the stream, and 1, as in the second hook below, lets
  // it through.
  SetConsolePrintfHook([](int level, const char*, va_list) {
    sLevel = level;
    return 0;
  });
  ConsolePrintf("swallowed\n");
  EXPECT_EQ(sLevel, kConsoleLevelPrint);
  EXPECT_EQ(stream.Text(), "");

  SetConsolePrintfHook([](int level, const char*, va_list) { return 1; });
  ConsolePrintf("kept %d\n", 1);
  EXPECT_EQ(stream.Text(), "kept 1\n");
  SetConsolePrintfHook(nullptr);
}

TEST(Log, LoggingFromInsideTheConsoleHookIsDropped)
{
  static int sCalls = 0;
  sCalls = 0;
  StreamCapture stream;
  SetConsolePrintfHook([](int, const char*, va_list) {
    ++sCalls;
    // If this call were not dropped it would enter the hook again without end; sCalls staying at 1
    // proves that it never does.
    LogMessage("nested", 0, "", 0, kLogModeError, 0);
    return 1;
  });
  LogMessage("outer", 0, "f", 1, kLogModeLog, 0);
  SetConsolePrintfHook(nullptr);
  EXPECT_EQ(sCalls, 1);
  EXPECT_EQ(stream.Text(), "outer\n \n(Filename: f Line: 1)\n\n");
}

TEST(Log, PreprocessHookAndPostLogCallback)
{
  static std::string sCallbackText;
  static int sCallbackLine = 0;
  // The hook's two texts part ways: trace is printed on the console, while processed reaches the
  // post-log callback. The replaced file and line override "engine.cpp" and 1 passed by the
  // caller.
  SetPreprocessLogHook([](const char*, std::string& processed, std::string& trace, int, std::string& file, int& line,
                          int, int) {
    processed = "processed trace";
    trace = "raw trace";
    file = "Script.cs";
    line = 42;
  });
  SetPostLogCallback([](const char* text, int, const char*, int line, int, int, int, void*) {
    sCallbackText = text;
    sCallbackLine = line;
  });
  StreamCapture stream;
  LogMessage("boom", 0, "engine.cpp", 1, kLogModeScriptException | kLogModeError, 14);
  SetPreprocessLogHook(nullptr);
  SetPostLogCallback(nullptr);
  EXPECT_EQ(stream.Text(), "boom\nraw trace \n(Filename: Script.cs Line: 42)\n\n");
  EXPECT_EQ(sCallbackText, "boom\nprocessed trace");
  EXPECT_EQ(sCallbackLine, 42);
}

TEST(Log, LogEntryHandlerRunsOnTheMainThreadUnlessAllowed)
{
  ConsoleCapture quiet;
  HandledEntries().clear();
  SetLogEntryHandler([](const char* message, const char*, LogType type) {
    HandledEntries().push_back(std::string(message) + ":" + std::to_string(type));
  });
  LogMessage("main", 0, "", 0, kLogModeWarning, 0);
  // Joining at once means the worker has finished before the list is read, so its absence is not a
  // matter of timing.
  std::thread([] { LogMessage("worker", 0, "", 0, kLogModeError, 0); }).join();
  EXPECT_EQ(HandledEntries(), std::vector<std::string>{"main:2"});

  // With true as second argument the handler also runs on other threads. The list is not cleared,
  // so "main:2" is still its first entry.
  SetLogEntryHandler([](const char* message, const char*, LogType type) {
    HandledEntries().push_back(std::string(message) + ":" + std::to_string(type));
  }, true);
  std::thread([] { LogMessage("worker", 0, "", 0, kLogModeError, 0); }).join();
  SetLogEntryHandler(nullptr);
  EXPECT_EQ(HandledEntries(), (std::vector<std::string>{"main:2", "worker:0"}));
}

TEST(Log, LogMessageOnceRemembersTheTriple)
{
  ConsoleCapture capture;
  ClearLogMessageOnce();
  LogMessageOnce("once", kLogModeWarning, 10);
  LogMessageOnce("once", kLogModeWarning, 10);
  LogMessageOnce("once", kLogModeWarning, 12); // another object logs again
  LogMessageOnce("once", kLogModeError, 10);   // another mode logs again
  // The empty file name leaves two spaces before "Line:". Four calls give three lines, as only the
  // second repeats text, mode and number together.
  const std::string line = "once\n \n(Filename:  Line: 0)\n\n";
  EXPECT_EQ(capture.Text(), line + line + line);
  ClearLogMessageOnce();
  LogMessageOnce("once", kLogModeWarning, 10);
  EXPECT_EQ(capture.Text(), line + line + line + line);
}

TEST(Log, PrintLongText)
{
  ConsoleCapture capture;
  // Leading line breaks vanish, the run between a and b shrinks to one, and a final one is added.
  PrintLongText("\n\ra\r\n\r\nb");
  EXPECT_EQ(capture.Text(), "a\nb\n");

  capture.Clear();
  // Text without line breaks is split after 1023 characters: 2000 = 1023 + 977.
  PrintLongText(std::string(2000, 'z').c_str(), -1);
  EXPECT_EQ(capture.Text(), std::string(1023, 'z') + "\n" + std::string(977, 'z') + "\n");
}

TEST(Log, FormatStringCutsLongResults)
{
  std::string long20000(20000, 'q');
  EXPECT_EQ(FormatString("%s", long20000.c_str()), std::string(10239, 'q'));
  EXPECT_EQ(FormatString("%d-%s", 7, "x"), "7-x");
  TempString temp = FormatTempString("%s!", "temp");
  EXPECT_EQ(std::string(temp.c_str()), "temp!");
}

TEST(Log, DeferredItemsRunInOrderOnce)
{
  static std::string sOrder;
  sOrder.clear();
  struct Item : DeferredLogItem
  {
    explicit Item(char c) : tag(c) {}
    void Run() override { sOrder += tag; }
    char tag;
  };
  EnqueueDeferredLog(new Item('a'));
  EnqueueDeferredLog(new Item('b'));
  ProcessDeferredLogs();
  // The second drain must find the queue empty; items left in it would make the order "abab".
  ProcessDeferredLogs();
  EXPECT_EQ(sOrder, "ab");
}

// Other threads defer while the main thread drains (an empty queue is
// tested without the lock): every item runs once, the last ones at the
// drain after the producers were joined.
TEST(Log, DeferredItemsFromOtherThreadsAllRunOnce)
{
  // A plain int is enough, because items run inside ProcessDeferredLogs and only the main thread
  // calls that.
  static int sRan;
  sRan = 0;
  struct Item : DeferredLogItem
  {
    void Run() override { ++sRan; }
  };
  constexpr int kProducers = 3;
  constexpr int kItemsEach = 2000;
  std::atomic<int> producersDone{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p)
    producers.emplace_back([&] {
      for (int i = 0; i < kItemsEach; ++i)
        EnqueueDeferredLog(new Item);
      // Counted after the thread's last enqueue, so once the loop below sees 3, all 6000 items
      // have been queued, though some may not have run yet.
      ++producersDone;
    });
  while (producersDone.load() < kProducers)
    ProcessDeferredLogs();
  for (std::thread& producer : producers)
    producer.join();
  ProcessDeferredLogs();
  EXPECT_EQ(sRan, kProducers * kItemsEach);
}

TEST(Log, HelpersRecordTheCallerPosition)
{
  StreamCapture stream;
  // The call must stay on the very next line; even a comment or blank line between them would make
  // the expected number wrong.
  const int line = __LINE__ + 1;
  WarningString(std::string("careful"));
  EXPECT_EQ(stream.Text(), "careful\n \n(Filename: " + std::string(__FILE__) + " Line: " + std::to_string(line) +
                               ")\n\n");
}
