#pragma once
// The device's full-screen movie player and vibration. This host has
// neither, so each request is recorded and then does nothing: a movie that
// would play hides the on-screen keyboard first, as the device does, a
// vibration is logged, and the record keeps what was asked so callers can
// be checked.
// Threading: main thread only.
#include <string>

struct FullScreenMovieRequest
{
    std::string path;            // UTF-8, never empty
    float color[4] = {};         // background, each channel byte / 255
    int controlMode = 0;         // full, minimal, cancel on input, hidden
    int scalingMode = 0;         // none, aspect fit, aspect fill, fill
};

struct HandheldMediaRecord
{
    int moviesPlayed = 0;
    FullScreenMovieRequest lastMovie;
    int vibrations = 0;
};

// An empty path plays nothing and is not recorded.
void PlayFullScreenMovie(const std::string& path, const float color[4], int controlMode, int scalingMode);
// The system vibration sound (system sound 4095 on the device).
void PlayVibration();
const HandheldMediaRecord& GetHandheldMediaRecord();
void ResetHandheldMediaRecord();
