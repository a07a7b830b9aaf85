#pragma once
// The device's system log and assertion handler.
// `systemLog` writes one line to standard error with the "kyvex-host" prefix,
// or to the sink a test installs. `assertionFailure` prints its description and
// ends the process (the platform's assertion handler does the same).
// Thread-safe: lines from different threads never interleave.
#include <cstdarg>
#include <functional>
#include <string>

namespace hostos {

using LogSink = std::function<void(const std::string& line)>;

void systemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void systemLogV(const char* format, va_list args);
// Replaces the destination of `systemLog`; an empty sink restores standard error.
void setSystemLogSink(LogSink sink);

[[noreturn]] void assertionFailure(const std::string& description);

// The handler for an exception nothing caught; it receives the exception's
// name (its type), its reason (`what()`) and a call-stack text. Installing
// one returns the previous handler, so a handler can chain to it.
using UncaughtExceptionHandler = void (*)(const char* name, const char* reason, const char* callStack);
UncaughtExceptionHandler setUncaughtExceptionHandler(UncaughtExceptionHandler handler);
UncaughtExceptionHandler uncaughtExceptionHandler();

// printf into a std::string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatStringV(const char* format, va_list args);

}  // namespace hostos
