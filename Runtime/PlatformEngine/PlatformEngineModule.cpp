/*
 * Fills the start-up, frame-loop and scene hook tables with this platform's functions, so the
 * player reaches them through pointers. The screen hooks look the manager up on each call instead
 * of keeping it, so they can be installed before it is created and answer 0 or false, or do
 * nothing, while there is none.
 */
#include "Runtime/PlatformEngine/PlatformEngineModule.h"

#include "Runtime/Assets/SceneHostHooks.h"
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"
#include "Runtime/PlatformEngine/HostEvents/HostEventQueue.h"
#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/PlatformEngine/Keyboard/OnScreenKeyboard.h"
#include "Runtime/PlatformEngine/Prefs/PlayerPrefs.h"
#include "Runtime/PlatformEngine/Screen/ScreenManagerIPhone.h"
#include "Runtime/PlatformEngine/Survey/HardwareSurvey.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/PlayerStartupServices.h"

namespace
{
void CreatePlatformScreenManager()
{
    // The order matters: InitScreenManager needs the factory in place, and the reset comes before
    // it because a later one would wipe anything the new manager had stored in the shared record.
    RegisterScreenManagerIPhone();
    ResetScreenState();
    InitScreenManager();
}

template<class Answer>
Answer AskScreen(Answer (*question)(const ScreenManager&), Answer absent)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen ? question(*screen) : absent;
}
}

void RegisterPlatformEngineModule()
{
    PlayerStartupServices& startup = GetPlayerStartupServices();
    startup.createScreenManager = CreatePlatformScreenManager;
    startup.destroyScreenManager = ReleaseScreenManager;
    startup.shutdownInputLayer = ShutdownInputLayer;
    startup.startHardwareSurvey = SendHardwareSurvey;
    startup.releaseHardwareSurvey = ReleaseHardwareSurvey;
    // Quit writes what the host's own keys hold in memory only.
    startup.writeUserDefaults = PlayerPrefs::Sync;
    RegisterIPhoneWWW();

    PlayerLoopServices& loop = GetPlayerLoopServices();
    // Answer is spelled out because it cannot be deduced from a lambda; once it is fixed, the
    // captureless lambda converts to the function pointer.
    loop.getScreenWidth = [] { return AskScreen<int>([](const ScreenManager& s) { return s.GetWidth(); }, 0); };
    loop.getScreenHeight = [] { return AskScreen<int>([](const ScreenManager& s) { return s.GetHeight(); }, 0); };
    loop.getScreenRefreshRate = [] {
        return AskScreen<int>([](const ScreenManager& s) { return s.GetCurrentResolution().refreshRate; }, 0);
    };
    loop.setCursorInsideScreen = [](bool inside) {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetCursorInsideWindow(inside);
    };
    loop.hideScreenCursor = [] {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetShowCursor(false);
    };
    // A resolution a script asked for takes effect at the end of the frame.
    loop.takeResolutionChanged = [] {
        // Asking is also what applies the pending resolution, so a second caller could miss the
        // change.
        ScreenManager* screen = GetScreenManagerPtr();
        return screen && screen->ApplyPendingResolution();
    };
    loop.inputFocusLost = InputFocusLostHook;
    loop.inputUnpause = InputUnpauseHook;
    loop.processHostEvents = ProcessHostEvents;

    // Only this one hook is set; the others keep the defaults of SceneHostHooks.
    SceneHostHooks scene;
    scene.hideOnScreenKeyboard = HideKeyboard;
    SetSceneHostHooks(scene);
}
