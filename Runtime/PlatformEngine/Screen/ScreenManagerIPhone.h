#pragma once
// ScreenManagerIPhone: the screen manager of this platform. The host owns the
// real rendering surface and interface orientation; this class only mirrors
// them. The host reports every surface size and orientation here, asks here
// which orientation the application wants and which resolution the player
// settings ask for; script requests are stored here for the host to act on.
// Its state is one process-wide record, so the host's plain functions below
// and the engine's screen manager see the same values.
// Threading: main thread only.

#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int width, int height, int fullscreen, int refreshRate) override;
    // The host applies sizes by rebuilding its surfaces: nothing to do here.
    bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) override { return true; }
    Resolution GetCurrentResolutionImpl() const override;
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int seconds) override;
    int GetWidth() const override;
    int GetHeight() const override;
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    void SetScreenOrientation(int orientation) override;
};

// The screen state the host and the screen manager share.
struct ScreenState
{
    unsigned surfaceWidth = 0;      // pixels, as last reported by the host
    unsigned surfaceHeight = 0;
    int width = 0;                  // pixels reported to the engine
    int height = 0;
    int requestedWidth = -1;        // last request; 0 or less: the surface's
    int requestedHeight = -1;
    int orientation = 0;            // 0 not known, 1-4
    int requestedOrientation = 0;   // by scripts; 5 auto-rotation
    bool idleTimerDisabled = false;  // mirrored to the application when there is one
};
const ScreenState& GetScreenState();
// Back to the initial state (engine start-up and tests).
void ResetScreenState();

// Host operations.
// Stores the surface report and answers the orientation now in force.
int UpdateScreenSizeAndOrientation(unsigned surfaceWidth, unsigned surfaceHeight, int orientation);
void SetScreenSize(int width, int height);
int GetOrientationToApply();
bool IsAutorotationRequested();
// Whether autorotation may turn to screen orientation o (1 to 4): bit o - 1
// of the screen manager's allowed set; false without a screen manager.
bool KyvexIsAutorotationEnabledFor(int orientation);
// The resolution the player settings' targetResolution asks for; 0 x 0 is native.
void GetTargetResolutionSize(int& width, int& height);

// Installs the factory that InitScreenManager uses.
void RegisterScreenManagerIPhone();
