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

void ReportSoundKitError(int result, const char* file, int line, const char* callText)
{
    const std::string message =
        FormatString("%s(%d) : Error executing %s (%s)", file, line, callText, GetSoundKitErrorString(result));
    LogMessage(message.c_str(), 0, file, line, kLogModeError, 0);
}

bool CheckSoundKitCall(int result, const char* callText, std::source_location where)
{
    if (result == 0)
        return true;
    ReportSoundKitError(result, SourceFileOf(where), int(where.line()), callText);
    return false;
}

bool CheckMixerKitCall(int result, std::source_location where)
{
    if (result == 0)
        return true;
    ConsolePrintf("FMOD error in %s line %d: code=%s (%d)\n", SourceFileOf(where), int(where.line()),
                  GetSoundKitErrorString(result), result);
    return false;
}
