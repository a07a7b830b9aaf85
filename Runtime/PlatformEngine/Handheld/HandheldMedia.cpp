#include "Runtime/PlatformEngine/Handheld/HandheldMedia.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"

namespace
{
HandheldMediaRecord g_Record;
FullScreenMoviePlayer g_MoviePlayer = nullptr;
}

void SetFullScreenMoviePlayer(FullScreenMoviePlayer player) { g_MoviePlayer = player; }

bool PlayFullScreenMovie(const std::string& path, const float color[4], int controlMode, int scalingMode)
{
    if (path.empty())
        return true;  // nothing was asked, so nothing failed
    HideKeyboard();
    ++g_Record.moviesPlayed;
    g_Record.lastMovie.path = path;
    for (int i = 0; i < 4; ++i)
        g_Record.lastMovie.color[i] = color[i];
    g_Record.lastMovie.controlMode = controlMode;
    g_Record.lastMovie.scalingMode = scalingMode;
    return g_MoviePlayer && g_MoviePlayer(path.c_str(), color[0], color[1], color[2], color[3], controlMode, scalingMode);
}

void PlayVibration()
{
    ++g_Record.vibrations;
    LogString("Handheld: the device vibrates");
}

const HandheldMediaRecord& GetHandheldMediaRecord() { return g_Record; }

void ResetHandheldMediaRecord() { g_Record = HandheldMediaRecord(); }
