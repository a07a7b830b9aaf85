#include "Runtime/Audio/SoundKitErrors.h"

#include <cstring>

#include "Kits/Sound/Result.h"
#include "Runtime/Foundation/Logging/Log.h"

namespace
{
constexpr int kHighestPublishedResult = 95;
}

const char* GetSoundKitErrorString(int result)
{
    if (result > kHighestPublishedResult)
        return "Unknown error.";
    return ksound::ErrorString(ksound::Result(result));
}

const char* SourceFileOf(const std::source_location& where)
{
    const char* file = where.file_name();
    while (std::strncmp(file, "../", 3) == 0)
        file += 3;
    return file;
}

bool CheckSoundKitCall(int result, const char* callText, std::source_location where)
{
    if (result == 0)
        return true;
    const char* file = SourceFileOf(where);
    const std::string message = FormatString("%s(%d) : Error executing %s (%s)", file, int(where.line()), callText,
                                             GetSoundKitErrorString(result));
    LogMessage(message.c_str(), 0, file, int(where.line()), kLogModeError, 0);
    return false;
}
