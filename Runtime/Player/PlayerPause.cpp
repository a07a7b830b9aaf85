/*
 * Holds the pause state and passes pause, focus and quit notices on to audio, time, input, cursor,
 * VR and scripts. SetPlayerPause acts only on a real change, and SetRunInBackground goes through
 * it to resume. Focus messages also depend on the content's engine version, which is compared once
 * and then cached.
 */
#include "Runtime/Player/PlayerPause.h"

#include "Runtime/Foundation/Strings/NumericVersion.h"
#include "Runtime/Objects/Managers/BuildSettings.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Startup/PlayerAssetServices.h"

namespace
{
int gPlayerPause = kPlayerRunning;
// Whether the content gets focus messages: 0 not yet known, 1 no, 2 yes.
int gFocusMessageGate = 0;

// The oldest engine whose content does not get focus messages.
const char* const kLastVersionWithoutFocusMessages = "2.6.1f3";

void CallService(void (*service)())
{
    if (service != nullptr)
        service();
}

// The screen's cursor is outside and hidden while paused or quitting.
void ResetScreenCursor()
{
    const PlayerLoopServices& services = GetPlayerLoopServices();
    if (services.setCursorInsideScreen != nullptr)
        services.setCursorInsideScreen(false);
    CallService(services.hideScreenCursor);
}

bool FocusMessagesWanted()
{
    if (gFocusMessageGate == 0)
    {
        const BuildSettings* build = GetBuildSettingsPtr();
        const bool newer = build != nullptr && GetNumericVersion(build->m_Version) >
                                                   GetNumericVersion(kLastVersionWithoutFocusMessages);
        // The answer is cached, even when the build settings are missing. Content of exactly
        // 2.6.1f3 is not newer and gets 1.
        gFocusMessageGate = newer ? 2 : 1;
    }
    return gFocusMessageGate == 2;
}
}

void PauseAudio(int state)
{
    if (IAudio* audio = GetIAudio())
        audio->SetPausedByPlayer(state != kPlayerRunning);
}

void SetPlayerPause(int state)
{
    // Repeated requests stop here, so audio, time and the VR device see each change once.
    if (state == gPlayerPause || !GetManagerContext().HasManager(kBuildSettingsSlot))
        return;
    PauseAudio(state);
    // Marked on pausing as well as on resuming.
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetFirstFrameAfterPause();
    // Any state other than kPlayerPausedByHost takes the resume path, whereas PauseAudio pauses
    // for any state other than kPlayerRunning.
    if (state == kPlayerPausedByHost)
        ResetScreenCursor();
    else
        CallService(GetPlayerLoopServices().inputUnpause);
    // Stored after the steps above, so code they call still reads the old state; the VR device is
    // told afterwards.
    gPlayerPause = state;
    if (IVRDevice* device = GetIVRDevice())
        device->SetPaused(state == kPlayerPausedByHost);
}

int GetPlayerPause()
{
    return gPlayerPause;
}

void ResetPlayerPauseState()
{
    gPlayerPause = kPlayerRunning;
    gFocusMessageGate = 0;
}

void StorePlayerPausedForQuit()
{
    gPlayerPause = kPlayerPausedByHost;
}

void SendApplicationFocus(bool focus)
{
    // Also keeps the gate from being computed, and cached as no, before the build settings exist.
    if (!GetManagerContext().HasManager(kBuildSettingsSlot))
        return;
    // Input learns of the loss whatever the content's version.
    if (!focus)
        CallService(GetPlayerLoopServices().inputFocusLost);
    if (!FocusMessagesWanted())
        return;
    MessageData data;
    data.type = kMessageParameterBool;
    data.data.boolValue = focus;
    SendMessageToAllGameObjects(kOnApplicationFocus, data);
}

bool NotifyApplicationQuit(bool)
{
    if (!GetManagerContext().HasManager(kPlayerSettingsSlot))
        return true;
    // Set before the message, so scripts handling the quit already find it. Connections close
    // after the message, while the scripts can still use them.
    if (InputManager* input = GetInputManagerPtr())
        input->quitRequested = true;
    MessageData none;
    SendMessageToAllGameObjects(kOnApplicationQuit, none);
    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
    {
        if (GameManager* manager = GetGameManagerFromContext(slot))
            manager->CloseConnectionsOnQuit();
    }
    ResetScreenCursor();
    CallService(GetPlayerAssetServices().stopPreloadThread);
    return true;
}

void SetRunInBackground(bool flag)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // An unchanged value does nothing, not even resume a paused player.
    if (settings == nullptr || settings->runInBackground == flag)
        return;
    settings->runInBackground = flag;
    if (flag)
        SetPlayerPause(kPlayerRunning);
}
