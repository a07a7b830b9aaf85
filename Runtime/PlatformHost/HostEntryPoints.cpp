#include "Runtime/PlatformHost/HostEntryPoints.h"

#include <cstdlib>

#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Files/Host/AssetCatalogFileSystemHandler.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/HostDisplaySurfaces.h"
#include "Runtime/Mono/ScriptingStartup.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/PlatformEngine/Keyboard/TouchScreenKeyboardNative.h"
#include "Runtime/PlatformEngine/Prefs/PlayerPrefs.h"
#include "Runtime/PlatformHost/RenderingSetup.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/RuntimeInitialize.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Shaders/Textures/Screen/ScreenManager.h"

namespace
{
// What a failed start-up step left is taken down as at a normal exit, so
// nothing is left running or allocated when the process ends.
[[noreturn]] void ExitWithStartupFailure(const char* hostMessage)
{
    ConsolePrintf("   %s\n", hostMessage);
    PlayerCleanup(true);
    RuntimeCleanup();
    std::exit(1);
}

// The orientations auto-rotation may use, then the start orientation.
void ApplyOrientationSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    ScreenManager* screen = GetScreenManagerPtr();
    if (!settings || !screen)
        return;
    screen->ApplyOrientationSettings();
    if (const int orientation = StartOrientationForSetting(settings->defaultScreenOrientation))
        screen->RequestOrientation(orientation);
}
}  // namespace

HostEntryServices& GetHostEntryServices()
{
    static HostEntryServices services;
    return services;
}

int StartOrientationForSetting(int setting)
{
    static const int kRequests[] = {1, 2, 4, 3, 5};
    return setting >= 0 && setting < 5 ? kRequests[setting] : 0;
}

void KyvexInitRuntime(int argc, char** argv)
{
    RuntimeInitialize();
    SetupCommandLine(argc, argv);
}

void KyvexInitEngineNoGraphics(const char* bundlePath)
{
    const std::string bundle = bundlePath;
    const std::string data = AppendPathComponent(bundle, "Data");
    const std::string managed = AppendPathComponent(data, "Managed");
    char emptyArgument[] = "";
    char* runtimeArguments[] = {emptyArgument};
    std::string whyNot;
    if (!InitializeScriptingRuntime(managed, managed, 1, runtimeArguments, &whyNot))
    {
        // The reason comes first, like the player's own line of the other
        // steps, so the host's line stays the one every failure prints.
        ConsolePrintf("%s\n", whyNot.c_str());
        ExitWithStartupFailure("QORNIX intialization failed");
    }
    if (GetHostEntryServices().installEngineModules)
        GetHostEntryServices().installEngineModules();
    MountAssetCatalogFileSystem(AppendPathComponent(bundle, "DataAssets"));
    if (!PlayerInitEngineNoGraphics(data, bundle))
        ExitWithStartupFailure("engine intialization failed");
    ApplyOrientationSettings();
}

void KyvexInitEngineGraphics()
{
    SetGfxHostRenderingAPI(KyvexRenderingAPIForDevice());
    if (!InitializeGfxDevice())
        ExitWithStartupFailure("gfx device intialization failed");
    const HostEntryServices& services = GetHostEntryServices();
    if (services.gfxInited)
        services.gfxInited();
    if (!PlayerInitEngineGraphics())
        ExitWithStartupFailure("gfx intialization failed");
    if (services.startMotionSensors)
        services.startMotionSensors();
    InitializeInputLayer();
}

void KyvexLoadApplication()
{
    PlayerStartFirstScene();
    if (GfxDevice* device = GetGfxDeviceNoCheck())
        device->BeginFrameStats();
}

void KyvexPlayerLoop() { KyvexPlayerLoopStep(false); }

void KyvexPlayerLoopStep(bool hostRendersItself)
{
    PlayerLoop(hostRendersItself, !hostRendersItself, nullptr);
    const InputManager* input = GetInputManagerPtr();
    if (input && input->quitRequested)
    {
        KyvexCleanupEngine();
        const HostEntryServices& services = GetHostEntryServices();
        std::exit(services.quitExitStatus ? services.quitExitStatus() : 0);
    }
}

void KyvexSetPlayerFocus(bool focus) { SendApplicationFocus(focus); }

void KyvexPause(bool pause)
{
    SetPlayerPause(pause ? kPlayerPausedByHost : kPlayerRunning);
    PlayerPrefs::Sync();
}

bool KyvexIsPaused() { return GetPlayerPause() == kPlayerPausedByHost; }
void KyvexWillPause() { RaiseApplicationWillPause(); }
void KyvexWillResume() { RaiseApplicationDidResume(); }

void KyvexOnApplicationWillResignActive()
{
    if (GetHostEntryServices().finishFullScreenMovie)
        GetHostEntryServices().finishFullScreenMovie();
}

void KyvexProcessPendingKeyboardShow() { TouchScreenKeyboardNative::ShowPendingKeyboard(); }

void KyvexCleanupEngine()
{
    UnmountAssetCatalogFileSystem();
    PlayerCleanup(true);
    RuntimeCleanup();
}
