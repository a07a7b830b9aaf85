#pragma once
// The player's pause state and its lifecycle notices. Pausing and resuming
// make audio, time, the screen's cursor and the VR device follow; focus
// changes reach scripts as "OnApplicationFocus" (content built by 2.6.1f3 or
// older never gets it); quitting sends "OnApplicationQuit" and stops audio,
// networking and the cursor. Requests before the build settings are loaded
// are ignored without a message.
// Threading: main thread only.

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPausedByHost = 2,
};

void SetPlayerPause(int state);
int GetPlayerPause();
// Shutdown: the state becomes "paused by the host" without the other steps.
void StorePlayerPausedForQuit();
// Running, and the focus-message gate not yet computed (tests).
void ResetPlayerPauseState();
void SendApplicationFocus(bool focus);
// forceQuit is always true in this program; answers true.
bool NotifyApplicationQuit(bool forceQuit);
// The script setting; turning it on resumes the player.
void SetRunInBackground(bool flag);
void PauseAudio(int state);
