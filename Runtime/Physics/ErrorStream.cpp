/*
 * Turns the kit's error callback into engine log calls with a switch on the code, where a code
 * without its own case is logged as an error.
 */
#include "Runtime/Physics/ErrorStream.h"

#include "Runtime/Foundation/Logging/Log.h"

void ErrorStream::reportError(int32_t code, const char* message, const char* file, int line)
{
    switch (code)
    {
        case physics3d::kErrorDebugWarning:
        case physics3d::kErrorPerfWarning:
            return;
        case physics3d::kErrorDebugInfo:
            LogMessageOnce(message, kLogModeLog, 0);
            return;
        default:
            LogMessage(message, 0, file, line, kLogModeError, 0);
    }
}
