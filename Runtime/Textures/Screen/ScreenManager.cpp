/*
 * Holds the one screen manager, made by the platform's factory, and the platform-independent part
 * of its behaviour. A resolution request is only stored; ApplyPendingResolution later fills its
 * gaps from the current state and hands it to the platform's SetResolutionImmediate. Allowed
 * orientations are a bit mask whose setter informs the host's hook. The factory must be set before
 * InitScreenManager, which otherwise makes nothing.
 */
#include "Runtime/Textures/Screen/ScreenManager.h"

#include <cassert>

namespace
{
ScreenManagerFactory gFactory = nullptr;
ScreenManager* gScreenManager = nullptr;
void (*gOrientationsChangedHook)(unsigned mask) = nullptr;
}

void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    m_PendingResolution = Resolution{width, height, refreshRate};
    m_PendingFullscreen = fullscreen ? 1 : 0;
}

bool ScreenManager::ApplyPendingResolution()
{
    // The fullscreen part counts on its own: a request of -1 x -1 with fullscreen true leaves
    // HasPendingResolution false but is still applied.
    if (!HasPendingResolution() && m_PendingFullscreen == -1)
        return false;
    const Resolution current = GetCurrentResolution();
    const Resolution request = m_PendingResolution;
    const int width = request.width == -1 ? GetWidth() : request.width;
    const int height = request.height == -1 ? GetHeight() : request.height;
    const bool fullscreen = m_PendingFullscreen == -1 ? IsFullscreen() : m_PendingFullscreen == 1;
    const int refreshRate = request.refreshRate == -1 ? current.refreshRate : request.refreshRate;
    // Cleared before the call, so a request made from inside SetResolutionImmediate is kept for
    // the next apply.
    m_PendingResolution = Resolution{-1, -1, -1};
    m_PendingFullscreen = -1;
    SetResolutionImmediate(width, height, fullscreen, refreshRate);
    return true;
}

Resolution ScreenManager::GetCurrentResolution() const
{
    return Resolution{GetWidth(), GetHeight(), 0};
}

void ScreenManager::SetAllowedOrientation(int orientation, bool allowed)
{
    if (orientation < 0 || orientation > 3)
        return;
    // Orientation 2 gives bit 4, so allowing it turns mask 1 into 5 and disallowing it again gives
    // 1.
    const unsigned bit = 1u << orientation;
    m_AllowedOrientations = allowed ? (m_AllowedOrientations | bit) : (m_AllowedOrientations & ~bit);
    // Called after every accepted set, even when the mask stays the same.
    if (gOrientationsChangedHook != nullptr)
        gOrientationsChangedHook(m_AllowedOrientations);
}

bool ScreenManager::GetAllowedOrientation(int orientation) const
{
    return orientation >= 0 && orientation <= 3 && (m_AllowedOrientations & (1u << orientation)) != 0;
}

void SetScreenManagerFactory(ScreenManagerFactory factory) { gFactory = factory; }

void SetAllowedOrientationsChangedHook(void (*hook)(unsigned mask)) { gOrientationsChangedHook = hook; }

void InitScreenManager()
{
    // A second call keeps the existing manager.
    if (gScreenManager == nullptr && gFactory != nullptr)
        gScreenManager = gFactory();
}

void ReleaseScreenManager()
{
    delete gScreenManager;
    gScreenManager = nullptr;
}

ScreenManager& GetScreenManager()
{
    assert(gScreenManager != nullptr);
    return *gScreenManager;
}

ScreenManager* GetScreenManagerPtr() { return gScreenManager; }
