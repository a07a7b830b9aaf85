#pragma once
// ScreenManager: the screen as every subsystem sees it: its width, height,
// density and orientation, the pending resolution request of scripts, the
// orientation scripts ask for, which orientations auto-rotation may use, the
// sleep timeout and the cursor flags. The platform layer derives its own
// screen manager and installs a factory for it; InitScreenManager (engine
// start-up) makes the one instance and ReleaseScreenManager (engine clean-up)
// destroys it. It owns the texture through which the host presents a
// lower-resolution target (made on first use).
// Threading: main thread only.

#include <vector>

class LowerResBlitTexture;

struct Resolution
{
    int width = 0;        // pixels
    int height = 0;       // pixels
    int refreshRate = 0;  // Hz; 0 when unknown
};

class ScreenManager
{
public:
    // Orientations: 1 portrait, 2 portrait upside down, 3 and 4 the two
    // landscape orientations, 5 auto-rotation (in requests only).
    enum { kAutoRotation = 5 };

    ScreenManager() = default;
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stores the request; the next ApplyPendingResolution carries it out.
    // -1 keeps the current value; fullscreen 1 is full screen, else windowed.
    virtual void RequestResolution(int width, int height, int fullscreen, int refreshRate);
    // Applies a pending request through SetResolutionImmediate, filling the
    // parts left at -1 from the current state, then (with VR support in the
    // project) has the VR device reload; false when none was pending.
    bool ApplyPendingResolution();
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) { return false; }
    virtual std::vector<Resolution> GetResolutions() const { return {}; }
    virtual Resolution GetCurrentResolution() const { return GetCurrentResolutionImpl(); }
    // The current size with an unknown (0) refresh rate.
    virtual Resolution GetCurrentResolutionImpl() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool show) {}
    // Seconds before the screen dims; -1 never.
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int seconds) {}
    virtual int GetWidth() const = 0;   // pixels
    virtual int GetHeight() const = 0;  // pixels
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return m_IsFullscreen; }
    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }
    virtual bool IsStereoscopic() const { return false; }
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool lock) {}

    // Sets or clears `bit` (1 portrait, 2 portrait upside down, 4 landscape
    // left, 8 landscape right) of the orientations auto-rotation may use and
    // tells the host's hook.
    virtual void SetIsOrientationEnabled(unsigned bit, bool enabled);
    // The player settings' four auto-rotation flags (portrait, upside down,
    // landscape right, landscape left) as orientation bits.
    void ApplyOrientationSettings();
    // Requests the player settings' default orientation (0-3); automatic
    // rotation (other values) requests nothing.
    void RequestDefaultOrientation(int index);
    // Whether scripts may lock the cursor; disallowing unlocks it.
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }

    // Whether auto-rotation may turn to screen orientation `orientation` + 1
    // (0 portrait, 1 portrait upside down, 2 landscape left, 3 landscape
    // right): bit 1 << orientation of SetIsOrientationEnabled.
    void SetAllowedOrientation(int orientation, bool allowed);
    bool GetAllowedOrientation(int orientation) const;
    unsigned GetAllowedOrientationMask() const { return m_AllowedOrientations; }

    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    const Resolution& GetPendingResolution() const { return m_PendingResolution; }
    bool HasPendingResolution() const { return m_PendingResolution.width != -1 || m_PendingResolution.height != -1; }

    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    // Stores it and applies the cursor's visibility again.
    virtual void SetCursorInsideWindow(bool inside);

    // The host's lower-resolution blit texture, made on first use.
    LowerResBlitTexture& GetLowerResBlitTexture();

protected:
    bool m_IsFullscreen = false;

private:
    Resolution m_PendingResolution{-1, -1, -1};
    int m_PendingFullscreen = -1;  // -1 none, else 0 or 1
    int m_RequestedOrientation = 0;
    int m_ScreenOrientation = 1;
    bool m_AllowCursorLock = true;
    unsigned m_AllowedOrientations = 0;  // bit n: orientation n allowed
    bool m_CursorInsideWindow = false;
    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;  // owned
};

typedef ScreenManager* (*ScreenManagerFactory)();
// The platform's factory (null: no screen manager is made).
void SetScreenManagerFactory(ScreenManagerFactory factory);
// Called by the host when the allowed auto-rotation orientations change.
void SetAllowedOrientationsChangedHook(void (*hook)(unsigned mask));

void InitScreenManager();
void ReleaseScreenManager();
// The screen manager; GetScreenManager requires one to exist.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
