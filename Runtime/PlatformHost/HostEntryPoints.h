#pragma once
// The engine's entry points for the host shell: the fixed sequences of
// engine calls behind process start, launch, the first activation, every
// frame, focus and pause changes, and termination. The host never calls the
// player core directly. A start-up step that fails prints its own line
// ("   <what> intialization failed") after the player's message, takes down
// what was started and exits 1; a script's quit ends the process with 0
// after the frame that asked for it.
//
// What lives in the host (motion sensors, the rendering layer's set-up once
// the device exists, the full-screen movie) is reached through
// HostEntryServices, which the host fills before launch; an empty slot does
// nothing.
//
// Threading: main thread only.
#include <string>

struct HostEntryServices
{
    // Installs the modules above the player core (once, before start-up).
    void (*installEngineModules)() = nullptr;
    // The host initialises its rendering layer once the device exists.
    void (*gfxInited)() = nullptr;
    void (*startMotionSensors)() = nullptr;
    void (*finishFullScreenMovie)() = nullptr;
    // The process's exit status when a script quits (0 without it).
    int (*quitExitStatus)() = nullptr;
};
HostEntryServices& GetHostEntryServices();

void KyvexInitRuntime(int argc, char** argv);
// Data folder "<bundle>/Data", managed folder "<bundle>/Data/Managed".
void KyvexInitEngineNoGraphics(const char* bundlePath);
void KyvexInitEngineGraphics();
void KyvexLoadApplication();
void KyvexPlayerLoop();
void KyvexPlayerLoopStep(bool hostRendersItself);
void KyvexSetPlayerFocus(bool focus);
void KyvexPause(bool pause);
bool KyvexIsPaused();
void KyvexWillPause();
void KyvexWillResume();
void KyvexOnApplicationWillResignActive();
void KyvexProcessPendingKeyboardShow();
void KyvexCleanupEngine();

// The start orientation a defaultScreenOrientation setting requests
// (0 -> 1, 1 -> 2, 2 -> 4, 3 -> 3, 4 -> 5 autorotation); 0: none.
int StartOrientationForSetting(int defaultScreenOrientation);
