/*
 * Collects screen requests until they are applied, keeps the mask of auto-rotation orientations,
 * and holds the single screen manager in a file-level pointer. A resolution request is only
 * recorded at first; ApplyPendingResolution later merges it with the current state and passes it
 * to the platform's override. Orientation changes go through SetIsOrientationEnabled, which
 * reports the new mask to the hook. The factory must be installed before InitScreenManager, which
 * otherwise makes nothing.
 */
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

#include <cassert>

#include "Runtime/Objects/ObjectMemory.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Textures/Screen/LowerResBlitTexture.h"

namespace
{
ScreenManagerFactory gFactory = nullptr;
ScreenManager* gScreenManager = nullptr;
void (*gOrientationsChangedHook)(unsigned mask) = nullptr;
constexpr unsigned kEngineMadeHideFlags = 61;
}

ScreenManager::~ScreenManager()
{
    if (m_LowerResBlitTexture == nullptr)
        return;
    // The texture came from NewObject, so it is taken apart by hand: clean-up while the object is
    // still whole, then the destructor, then its memory under the label it was allocated with.
    m_LowerResBlitTexture->CleanupBeforeDestroy();
    m_LowerResBlitTexture->~LowerResBlitTexture();
    FreeObjectMemory(m_LowerResBlitTexture, kMemTexture);
}

LowerResBlitTexture& ScreenManager::GetLowerResBlitTexture()
{
    if (m_LowerResBlitTexture == nullptr)
    {
        m_LowerResBlitTexture = NewObject<LowerResBlitTexture>(kMemTexture, 0);
        m_LowerResBlitTexture->SetHideFlags(kEngineMadeHideFlags);
    }
    return *m_LowerResBlitTexture;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // The flag is stored first, so an override of SetShowCursor that reads it sees the new value.
    SetShowCursor(GetShowCursor());
}

void ScreenManager::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    // A newer request replaces the whole earlier one, including the parts it leaves at -1.
    m_PendingResolution = Resolution{width, height, refreshRate};
    m_PendingFullscreen = fullscreen == -1 ? -1 : fullscreen == 1 ? 1 : 0;
}

bool ScreenManager::ApplyPendingResolution()
{
    // HasPendingResolution looks only at width and height, so a request that changes just the mode
    // or the refresh rate has to be detected here.
    if (!HasPendingResolution() && m_PendingFullscreen == -1 && m_PendingResolution.refreshRate == -1)
        return false;
    const Resolution current = GetCurrentResolutionImpl();
    const Resolution request = m_PendingResolution;
    // From 1280 x 720 in a window, a request of (1920, -1, -1, 60) becomes 1920 x 720, windowed,
    // at 60 Hz.
    const int width = request.width == -1 ? GetWidth() : request.width;
    const int height = request.height == -1 ? GetHeight() : request.height;
    const bool fullscreen = m_PendingFullscreen == -1 ? IsFullscreen() : m_PendingFullscreen == 1;
    const int refreshRate = request.refreshRate == -1 ? current.refreshRate : request.refreshRate;
    // Cleared before the mode is set, so that a request made during SetResolutionImmediate stays
    // pending instead of being wiped.
    m_PendingResolution = Resolution{-1, -1, -1};
    m_PendingFullscreen = -1;
    SetResolutionImmediate(width, height, fullscreen, refreshRate);
    // A head-mounted or stereo device rebuilds itself for the new mode.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings != nullptr && settings->virtualRealitySupported)
        if (IVRDevice* device = GetIVRDevice())
            device->ReloadDevice();
    // True means that a request was consumed, not that the platform accepted the mode.
    return true;
}

Resolution ScreenManager::GetCurrentResolutionImpl() const
{
    return Resolution{GetWidth(), GetHeight(), 0};
}

void ScreenManager::SetIsOrientationEnabled(unsigned bit, bool enabled)
{
    m_AllowedOrientations = enabled ? (m_AllowedOrientations | bit) : (m_AllowedOrientations & ~bit);
    if (gOrientationsChangedHook != nullptr)
        gOrientationsChangedHook(m_AllowedOrientations);
}

void ScreenManager::SetAllowedOrientation(int orientation, bool allowed)
{
    // The range check keeps the mask to its four bits; orientation 2 becomes 1 << 2 = 4, landscape
    // left.
    if (orientation >= 0 && orientation <= 3)
        SetIsOrientationEnabled(1u << orientation, allowed);
}

void ScreenManager::ApplyOrientationSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    // Each of these calls reports to the hook, so the hook also sees masks that are only partly
    // updated; the last report holds the full result.
    SetIsOrientationEnabled(1, settings->allowedAutorotateToPortrait);
    SetIsOrientationEnabled(2, settings->allowedAutorotateToPortraitUpsideDown);
    SetIsOrientationEnabled(8, settings->allowedAutorotateToLandscapeRight);
    SetIsOrientationEnabled(4, settings->allowedAutorotateToLandscapeLeft);
}

void ScreenManager::RequestDefaultOrientation(int index)
{
    // The two landscape entries run against the numbering: index 2 requests orientation 4, and
    // index 3 requests orientation 3.
    static constexpr int kOrientations[] = {1, 2, 4, 3};
    if (index >= 0 && index <= 3)
        RequestOrientation(kOrientations[index]);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Allowing the lock again does not restore one that was dropped here.
    if (!allow)
        SetLockCursor(false);
}

bool ScreenManager::GetAllowedOrientation(int orientation) const
{
    return orientation >= 0 && orientation <= 3 && (m_AllowedOrientations & (1u << orientation)) != 0;
}

void SetScreenManagerFactory(ScreenManagerFactory factory) { gFactory = factory; }

void SetAllowedOrientationsChangedHook(void (*hook)(unsigned mask)) { gOrientationsChangedHook = hook; }

void InitScreenManager()
{
    // A repeated call keeps the existing instance.
    if (gScreenManager == nullptr && gFactory != nullptr)
        gScreenManager = gFactory();
}

void ReleaseScreenManager()
{
    delete gScreenManager;
    // Clearing the pointer lets a later InitScreenManager make a new instance.
    gScreenManager = nullptr;
}

ScreenManager& GetScreenManager()
{
    assert(gScreenManager != nullptr);
    return *gScreenManager;
}

ScreenManager* GetScreenManagerPtr() { return gScreenManager; }
