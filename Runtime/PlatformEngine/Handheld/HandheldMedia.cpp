#include "Runtime/PlatformEngine/Handheld/HandheldMedia.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"

namespace
{
HandheldMediaRecord g_Record;
}

void PlayFullScreenMovie(const std::string& path, const float color[4], int controlMode, int scalingMode)
{
    if (path.empty())
        return;
    HideKeyboard();
    ++g_Record.moviesPlayed;
    g_Record.lastMovie.path = path;
    for (int i = 0; i < 4; ++i)
        g_Record.lastMovie.color[i] = color[i];
    g_Record.lastMovie.controlMode = controlMode;
    g_Record.lastMovie.scalingMode = scalingMode;
}

void PlayVibration()
{
    ++g_Record.vibrations;
    LogString("Handheld: the device vibrates");
}

const HandheldMediaRecord& GetHandheldMediaRecord() { return g_Record; }

void ResetHandheldMediaRecord() { g_Record = HandheldMediaRecord(); }
