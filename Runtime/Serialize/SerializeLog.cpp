#include "Runtime/Serialize/SerializeLog.h"

#include "Runtime/Foundation/Logging/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace
{
std::mutex s_SinkMutex;
SerializeLogSink s_Sink;

void Emit(SerializeLogKind kind, const std::string& message, int mode)
{
    SerializeLogSink sink;
    {
        std::lock_guard<std::mutex> lock(s_SinkMutex);
        sink = s_Sink;
    }
    if (sink)
    {
        sink(kind, message);
        return;
    }
    LogMessage(message.c_str(), 0, "", 0, mode, 0);
}
}

void SerializeLogError(const std::string& message, int mode) { Emit(kSerializeLogError, message, mode); }
void SerializeLogAssert(const std::string& message) { Emit(kSerializeLogAssert, message, kSerializeLogModeAssert); }

SerializeLogSink SetSerializeLogSink(SerializeLogSink sink)
{
    std::lock_guard<std::mutex> lock(s_SinkMutex);
    SerializeLogSink previous = s_Sink;
    s_Sink = std::move(sink);
    return previous;
}

std::string SerializeFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? length : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}
