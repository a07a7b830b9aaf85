#pragma once
// Test helper: while alive, everything printed to the console (log lines
// included) is collected instead of written to standard output.
//   ConsoleCapture capture;  ...;  EXPECT_EQ(capture.Text(), "...");
// Threading: lines printed by any thread are collected.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "Runtime/Foundation/Logging/Log.h"

class ConsoleCapture
{
public:
  ConsoleCapture()
  {
    Collected().clear();
    SetConsolePrintfHook(&Collect);
  }
  ~ConsoleCapture() { SetConsolePrintfHook(nullptr); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string Text() const
  {
    std::lock_guard<std::mutex> lock(Lock());
    return Collected();
  }
  void Clear()
  {
    std::lock_guard<std::mutex> lock(Lock());
    Collected().clear();
  }

private:
  static std::string& Collected()
  {
    static std::string text;
    return text;
  }
  static std::mutex& Lock()
  {
    static std::mutex mutex;
    return mutex;
  }
  static int Collect(int, const char* format, va_list arguments)
  {
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    std::vsnprintf(line.data(), line.size() + 1, format, arguments);
    std::lock_guard<std::mutex> lock(Lock());
    Collected() += line;
    return 0; // handled: nothing reaches standard output
  }
};
