/*
 * Routes object-model messages to the installed sink, or to the engine log while none is set.
 */
#include "Runtime/Objects/ObjectLog.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Foundation/Logging/Log.h"

namespace
{
ObjectLogSink& Sink()
{
    // Built on first use, so logging during static initialization finds it constructed.
    static ObjectLogSink sink;
    return sink;
}
}

void ObjectLog(int mode, const std::string& message, int instanceID)
{
    if (Sink())
        Sink()(mode, message, instanceID);
    else
        LogMessage(message.c_str(), 0, "", 0, mode, instanceID);
}

ObjectLogSink SetObjectLogSink(ObjectLogSink sink)
{
    ObjectLogSink previous = Sink();
    Sink() = sink;
    return previous;
}

std::string ObjectFormat(const char* format, ...)
{
    // Longer results are cut to 10239 characters plus the terminator.
    char buffer[10240];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return buffer;
}
