#include "Kits/HostOS/Core/SystemLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <typeinfo>

#include <cxxabi.h>

namespace hostos {
namespace {
std::mutex& logMutex() {
  static std::mutex mutex;
  return mutex;
}
LogSink& logSink() {
  static LogSink sink;
  return sink;
}
}  // namespace

std::string formatStringV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

std::string formatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = formatStringV(format, args);
  va_end(args);
  return text;
}

void systemLogV(const char* format, va_list args) {
  std::string line = formatStringV(format, args);
  std::lock_guard<std::mutex> lock(logMutex());
  if (logSink()) {
    logSink()(line);
    return;
  }
  std::fprintf(stderr, "kyvex-host: %s%s", line.c_str(),
               (!line.empty() && line.back() == '\n') ? "" : "\n");
}

void systemLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  systemLogV(format, args);
  va_end(args);
}

void setSystemLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  logSink() = std::move(sink);
}

void assertionFailure(const std::string& description) {
  std::fprintf(stderr, "kyvex-host: *** Assertion failure: %s\n", description.c_str());
  std::fflush(stderr);
  std::abort();
}

namespace {
std::atomic<UncaughtExceptionHandler> installedHandler{nullptr};

// Reports the exception in flight to the installed handler, then aborts.
[[noreturn]] void onTerminate() {
  if (UncaughtExceptionHandler handler = installedHandler.load()) {
    std::string name = "unknown", reason;
    if (std::exception_ptr current = std::current_exception()) {
      if (const std::type_info* type = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        name = status == 0 && demangled ? demangled : type->name();
        std::free(demangled);
      }
      try {
        std::rethrow_exception(current);
      } catch (const std::exception& e) {
        reason = e.what();
      } catch (...) {
      }
    }
    handler(name.c_str(), reason.c_str(), "");
  }
  std::abort();
}
}  // namespace

UncaughtExceptionHandler setUncaughtExceptionHandler(UncaughtExceptionHandler handler) {
  std::set_terminate(onTerminate);
  return installedHandler.exchange(handler);
}

UncaughtExceptionHandler uncaughtExceptionHandler() { return installedHandler.load(); }

}  // namespace hostos
