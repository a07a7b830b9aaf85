/*
 * Turns a failed kit result into one line of text that names the call site and the kit's error.
 * Both check functions take 0 as success and return false for anything else, so a caller can log
 * and carry on. They share SourceFileOf for the place and GetSoundKitErrorString for the wording,
 * but one writes to the engine log and the other to the console.
 */
#include "Runtime/Audio/SoundKitErrors.h"

#include <cstring>
#include <string>
#include <utility>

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

std::string SourceFileOf(const std::source_location& where)
{
    const char* file = where.file_name();
    // Strips repeated prefixes: "../../Runtime/Audio/AudioClip.cpp" becomes
    // "Runtime/Audio/AudioClip.cpp".
    while (std::strncmp(file, "../", 3) == 0)
        file += 3;
    std::string unit(file);
    const size_t slash = unit.rfind('/');
    const size_t dot = unit.rfind('.');
    // The dot must follow the last slash; otherwise a dot in a directory name, as in "a.b/File",
    // would cut the path short.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        unit.erase(dot);
    // Files split out of a component report as the component they belong to.
    static const std::pair<const char*, const char*> kParts[] = {
        {"Runtime/Audio/AudioManagerUpdate", "Runtime/Audio/AudioManager"},
        {"Runtime/Audio/AudioSource3D", "Runtime/Audio/AudioSource"},
        {"Runtime/Audio/AudioSourcePlayback", "Runtime/Audio/AudioSource"},
        {"Runtime/Audio/AudioClipDownload", "Runtime/Audio/AudioClip"},
        {"Runtime/Audio/sound/SoundHandle", "Runtime/Audio/sound/SoundManager"},
    };
    // Whole names are compared, so a longer name that merely begins with a listed part keeps its
    // own.
    for (const auto& [part, component] : kParts)
        if (unit == part)
            return component;
    return unit;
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
    ReportSoundKitError(result, SourceFileOf(where).c_str(), int(where.line()), callText);
    return false;
}

bool CheckMixerKitCall(int result, std::source_location where)
{
    if (result == 0)
        return true;
    ConsolePrintf("FMOD error in %s line %d: code=%s (%d)\n", SourceFileOf(where).c_str(), int(where.line()),
                  GetSoundKitErrorString(result), result);
    return false;
}
