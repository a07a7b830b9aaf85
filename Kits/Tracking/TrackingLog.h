#pragma once
// The kit's log sink. The kit reports failures (bad data sets, unreadable
// frames) as text through one handler that the host may replace, so the
// messages reach the host's own log. The default writes to stderr.
// Thread rule: set the handler before starting the kit; logging may happen
// on any thread that calls into the kit. Messages are delivered one at a
// time; a handler must not log through the kit itself.

#include <functional>
#include <string>

namespace tracking
{
enum class LogLevel
{
    kInfo,
    kWarning,
    kError,
};

using LogHandler = std::function<void(LogLevel, const std::string&)>;

// Replaces the handler; an empty handler restores the default.
void SetLogHandler(LogHandler handler);
void Log(LogLevel level, const std::string& message);
}  // namespace tracking
