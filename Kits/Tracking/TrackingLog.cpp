/*
 * Sends each message to the installed handler, or to stderr when there is none; one mutex guards
 * both the handler and its calls.
 */
#include "Kits/Tracking/TrackingLog.h"

#include <cstdio>
#include <mutex>

namespace tracking
{
namespace
{
std::mutex g_logMutex;
LogHandler g_logHandler;

const char* LevelName(LogLevel level)
{
    switch (level)
    {
    case LogLevel::kInfo: return "info";
    case LogLevel::kWarning: return "warning";
    case LogLevel::kError: return "error";
    }
    return "?";
}
}  // namespace

void SetLogHandler(LogHandler handler)
{
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logHandler = std::move(handler);
}

void Log(LogLevel level, const std::string& message)
{
    // Held while the handler runs, and not recursive: a handler must not call Log or
    // SetLogHandler.
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logHandler)
        g_logHandler(level, message);
    else
        std::fprintf(stderr, "[tracking %s] %s\n", LevelName(level), message.c_str());
}
}  // namespace tracking
