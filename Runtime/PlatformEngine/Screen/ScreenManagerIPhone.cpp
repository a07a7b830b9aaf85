/*
 * Keeps one record, gScreen, in which script requests and the host's surface reports meet. A
 * request is stored and turned to fit the orientation, but the size the getters answer changes
 * only when UpdateScreenSizeAndOrientation combines it with a surface report, or when
 * SetScreenSize sets it directly. GetTargetResolutionSize stands apart: it computes a size from
 * the player settings and the device and leaves the record alone.
 */
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"

#include <utility>

#include "Kits/HostOS/Device/Application.h"
#include "Kits/HostOS/Device/Device.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Platform/Device/DeviceInfo.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
ScreenState gScreen;

const int kIdleTimerSleepTimeout = 15;  // seconds
const int kRefreshRate = 60;            // Hz
// The generation whose models' names begin "iPhone3,".
const int kGenerationOfIPhone3 = 8;

bool IsPortrait(int orientation) { return orientation == 1 || orientation == 2; }
bool IsLandscape(int orientation) { return orientation == 3 || orientation == 4; }

// Gives the request the shape of orientation o.
void FitRequestToOrientation(int o)
{
    // A side below 1 stands for the surface's own side, so there is no complete shape to turn.
    if (gScreen.requestedWidth < 1 || gScreen.requestedHeight < 1)
        return;
    // A request of 960 x 640 under orientation 1 becomes 640 x 960. Square requests, and
    // orientations outside 1 to 4, leave it as it is.
    if (IsPortrait(o) ? gScreen.requestedHeight < gScreen.requestedWidth
                      : IsLandscape(o) && gScreen.requestedWidth < gScreen.requestedHeight)
        std::swap(gScreen.requestedWidth, gScreen.requestedHeight);
}

// The main screen's size in pixels (0 x 0 without a device).
void NativeScreenSize(int& width, int& height)
{
    width = height = 0;
    hostos::Device* device = hostos::Device::currentOrNull();
    if (device == nullptr || device->screens().empty())
        return;
    const hostos::Screen& screen = *device->screens().front();
    // Bounds times scale gives pixels: a width of 320 at scale 2 is 640. The cast drops any
    // fraction.
    width = static_cast<int>(screen.bounds().size.width * screen.scale());
    height = static_cast<int>(screen.bounds().size.height * screen.scale());
}

// Rounds toward zero: 1136 at 0.6 is 681.6 and gives 681.
int Scaled(int side, float factor) { return static_cast<int>(static_cast<float>(side) * factor); }

ScreenManager* MakeScreenManagerIPhone()
{
    ScreenManagerIPhone* manager = new ScreenManagerIPhone();
    manager->ApplyOrientationSettings();
    return manager;
}
}

void ScreenManagerIPhone::RequestResolution(int width, int height, int fullscreen, int refreshRate)
{
    // The base class gets the request as the script made it; only the copy in gScreen is turned.
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    gScreen.requestedWidth = width;
    gScreen.requestedHeight = height;
    FitRequestToOrientation(GetOrientationToApply());
}

Resolution ScreenManagerIPhone::GetCurrentResolutionImpl() const
{
    return Resolution{gScreen.width, gScreen.height, kRefreshRate};
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    const hostos::Application* application = hostos::Application::shared();
    // The application's own flag is preferred, since it can be changed without going through
    // SetSleepTimeout; the recorded one answers only when there is no application.
    const bool disabled = application ? application->idleTimerDisabled : gScreen.idleTimerDisabled;
    return disabled ? -1 : kIdleTimerSleepTimeout;
}

void ScreenManagerIPhone::SetSleepTimeout(int seconds)
{
    // Only -1 turns the idle timer off. Any other value, such as 30, turns it on and is not kept,
    // so GetSleepTimeout then answers 15.
    gScreen.idleTimerDisabled = seconds == -1;
    if (hostos::Application* application = hostos::Application::shared())
        application->idleTimerDisabled = gScreen.idleTimerDisabled;
}

int ScreenManagerIPhone::GetWidth() const { return gScreen.width; }
int ScreenManagerIPhone::GetHeight() const { return gScreen.height; }
float ScreenManagerIPhone::GetDPI() const { return GetDeviceDPI(); }

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    // Values outside 1 to kAutoRotation are dropped before the base class or the record sees them.
    if (orientation < 1 || orientation > kAutoRotation)
        return;
    ScreenManager::RequestOrientation(orientation);
    gScreen.requestedOrientation = orientation;
    // Under auto-rotation the request is fitted to the current orientation, otherwise to the one
    // just asked for.
    FitRequestToOrientation(GetOrientationToApply());
}

int ScreenManagerIPhone::GetScreenOrientation() const { return gScreen.orientation; }

void ScreenManagerIPhone::SetScreenOrientation(int orientation)
{
    // Changes nothing: the orientation enters the record through UpdateScreenSizeAndOrientation,
    // from the host.
    ConsolePrintf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

const ScreenState& GetScreenState() { return gScreen; }

void ResetScreenState() { gScreen = ScreenState(); }

int UpdateScreenSizeAndOrientation(unsigned surfaceWidth, unsigned surfaceHeight, int orientation)
{
    gScreen.surfaceWidth = surfaceWidth;
    gScreen.surfaceHeight = surfaceHeight;
    gScreen.orientation = orientation;
    // With an unknown orientation only the surface size and the 0 are recorded; the engine's width
    // and height and the request keep their earlier values.
    if (orientation == 0)
        return 0;
    // The surface's shape overrules the reported orientation: 1136 x 640 reported with 1 is stored
    // as 3, and with 2 as 4. A tall surface turns 3 into 2 and 4 into 1; a square one keeps the
    // report.
    if (surfaceHeight < surfaceWidth && IsPortrait(orientation))
        gScreen.orientation = orientation == 1 ? 3 : 4;
    else if (surfaceWidth < surfaceHeight && IsLandscape(orientation))
        gScreen.orientation = orientation == 3 ? 2 : 1;
    // Must follow the correction above and precede the size below, or the engine would get a size
    // of the wrong shape.
    FitRequestToOrientation(gScreen.orientation);
    // A fixed request is replaced by the orientation in force, so GetOrientationToApply then
    // agrees with the screen. Auto-rotation is left alone, as overwriting it would end it.
    if (gScreen.requestedOrientation != ScreenManager::kAutoRotation)
        gScreen.requestedOrientation = gScreen.orientation;
    // Each side is chosen by itself: a request of 0 x 480 takes the surface's width and a height
    // of 480.
    gScreen.width = gScreen.requestedWidth > 0 ? gScreen.requestedWidth : static_cast<int>(surfaceWidth);
    gScreen.height = gScreen.requestedHeight > 0 ? gScreen.requestedHeight : static_cast<int>(surfaceHeight);
    return gScreen.orientation;
}

void SetScreenSize(int width, int height)
{
    // The request and the surface size stay, so the next report with a known orientation computes
    // these two again.
    gScreen.width = width;
    gScreen.height = height;
}

int GetOrientationToApply()
{
    // Can answer 0 while nothing has been requested or reported.
    return gScreen.requestedOrientation == ScreenManager::kAutoRotation ? gScreen.orientation
                                                                         : gScreen.requestedOrientation;
}

bool IsAutorotationRequested() { return gScreen.requestedOrientation == ScreenManager::kAutoRotation; }

bool KyvexIsAutorotationEnabledFor(int orientation)
{
    const ScreenManager* manager = GetScreenManagerPtr();
    // The range test comes first because the manager counts from 0: orientation 0 would ask for
    // index -1.
    return manager != nullptr && orientation >= 1 && orientation <= 4 && manager->GetAllowedOrientation(orientation - 1);
}

void GetTargetResolutionSize(int& width, int& height)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const int target = settings ? settings->targetResolution : 0;
    int nativeWidth, nativeHeight;
    NativeScreenSize(nativeWidth, nativeHeight);
    const bool oldestRetina = GetDeviceGeneration() == kGenerationOfIPhone3;
    // Stays 0 x 0 for each target without a case below, and for target 4 on other device
    // generations.
    width = height = 0;
    switch (target)
    {
        case 3:
        {
            // A native 640 x 960 gives 480 x 720 at 0.75 and 384 x 576 at 0.6. Without a device
            // the native size is 0 x 0, and so is the result.
            const float factor = oldestRetina ? 0.6f : 0.75f;
            width = Scaled(nativeWidth, factor);
            height = Scaled(nativeHeight, factor);
            break;
        }
        case 4:
            if (oldestRetina)
            {
                width = Scaled(nativeWidth, 0.8f);
                height = Scaled(nativeHeight, 0.8f);
            }
            break;
        // Fixed sizes, shorter side first; they depend on neither the device nor the current
        // orientation.
        case 5: width = 320; height = 480; break;
        case 6: width = 640; height = 960; break;
        case 7: width = 768; height = 1024; break;
        default: break;
    }
}

void RegisterScreenManagerIPhone()
{
    SetScreenManagerFactory(MakeScreenManagerIPhone);
}
