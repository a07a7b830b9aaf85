/*
 * Ends the process when the sound layer is used off the main thread or when one of its loops runs
 * too long, logging the reason first.
 */
#include "Runtime/Audio/sound/SoundChecks.h"

#include <cstdio>
#include <cstdlib>

#include "Runtime/Audio/SoundKitErrors.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Platform/PlatformTime.h"

void CheckMainThread(const char* signature)
{
    if (Thread::CurrentThreadIsMainThread())
        return;
    // Logged before the abort, since nothing after it runs.
    ErrorString(FormatString("Function %s may only be called from main thread!", signature));
    std::abort();
}

double StartLoopWatch()
{
    return GetTimeSinceStartup();
}

void CheckLoopTimeout(double start, std::source_location where)
{
    // A loop at exactly 15 seconds still goes on; the test fails above that.
    if (GetTimeSinceStartup() - start <= kSoundLoopTimeout)
        return;
    const std::string message =
        FormatString("Stuck in loop at %s line %d", SourceFileOf(where).c_str(), int(where.line()));
    ConsolePrintf("%s\n", message.c_str());
    ErrorString(message);
    // Other threads (the kit's) still run: leave without static destructors.
    std::fflush(nullptr);
    std::_Exit(1);
}
