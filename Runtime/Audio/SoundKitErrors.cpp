#include "Runtime/Audio/SoundKitErrors.h"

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

bool CheckSoundKitCall(int result, const char* callText, std::source_location where)
{
    if (result == 0)
        return true;
    const std::string message = FormatString("%s(%d) : Error executing %s (%s)", where.file_name(), int(where.line()),
                                            callText, GetSoundKitErrorString(result));
    LogMessage(message.c_str(), 0, where.file_name(), int(where.line()), kLogModeError, 0);
    return false;
}
