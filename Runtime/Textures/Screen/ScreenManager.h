#pragma once
// ScreenManager: the screen as every subsystem sees it: its width, height,
// density and orientation, the pending resolution request of scripts, the
// orientation scripts ask for, which orientations auto-rotation may use, the
// sleep timeout and the cursor flags. The platform layer derives its own
// screen manager and installs a factory for it; InitScreenManager (engine
// start-up) makes the one instance and ReleaseScreenManager (engine clean-up)
// destroys it.
// Threading: main thread only.

#include <vector>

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
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Stores the request; the next ApplyPendingResolution carries it out.
    virtual void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    // Applies a pending request through SetResolutionImmediate, filling the
    // parts left at -1 from the current state; false when none was pending.
    bool ApplyPendingResolution();
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate) { return false; }
    virtual std::vector<Resolution> GetResolutions() const { return {}; }
    virtual Resolution GetCurrentResolution() const;
    // Seconds before the screen dims; -1 never.
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int seconds) {}
    virtual int GetWidth() const = 0;   // pixels
    virtual int GetHeight() const = 0;  // pixels
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const { return m_Fullscreen; }
    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return 0; }
    virtual void SetScreenOrientation(int orientation) {}

    // Whether auto-rotation may turn to `orientation` (0 portrait, 1 portrait
    // upside down, 2 landscape right, 3 landscape left); changes are passed
    // to the host's hook.
    void SetAllowedOrientation(int orientation, bool allowed);
    bool GetAllowedOrientation(int orientation) const;
    unsigned GetAllowedOrientationMask() const { return m_AllowedOrientations; }

    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    const Resolution& GetPendingResolution() const { return m_PendingResolution; }
    bool HasPendingResolution() const { return m_PendingResolution.width != -1 || m_PendingResolution.height != -1; }

    bool GetCursorInside() const { return m_CursorInside; }
    void SetCursorInside(bool inside) { m_CursorInside = inside; }
    bool GetShowCursor() const { return m_ShowCursor; }
    void SetShowCursor(bool show) { m_ShowCursor = show; }

protected:
    bool m_Fullscreen = true;

private:
    Resolution m_PendingResolution{-1, -1, -1};
    int m_PendingFullscreen = -1;  // -1 none, else 0 or 1
    int m_RequestedOrientation = 0;
    unsigned m_AllowedOrientations = 0;  // bit n: orientation n allowed
    bool m_CursorInside = true;
    bool m_ShowCursor = true;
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
