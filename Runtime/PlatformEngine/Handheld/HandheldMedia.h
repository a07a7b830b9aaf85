#pragma once
// The device's full-screen movie player and vibration. A movie hides the
// on-screen keyboard first, as the device does, then plays on the player
// the host installs (none: nothing plays), and the request answers whether
// it starts, so a script can tell a path that names no movie; this host has no vibration, so a
// vibration is logged. The record keeps what was asked so callers can be
// checked.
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

// The host's full-screen movie player: path (UTF-8), background colour
// (0..1 each), control mode and scaling mode (0..3 each); answers whether
// the movie starts.
using FullScreenMoviePlayer = bool (*)(const char* path, float red, float green, float blue, float alpha,
                                       int controlMode, int scalingMode);
void SetFullScreenMoviePlayer(FullScreenMoviePlayer player);  // null: movies are only recorded

// Whether the movie starts: an empty path plays nothing and is not
// recorded; without a host player the request is recorded and nothing plays.
bool PlayFullScreenMovie(const std::string& path, const float color[4], int controlMode, int scalingMode);
// The system vibration sound (system sound 4095 on the device).
void PlayVibration();
const HandheldMediaRecord& GetHandheldMediaRecord();
void ResetHandheldMediaRecord();
