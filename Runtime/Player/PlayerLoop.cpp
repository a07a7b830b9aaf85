/*
 * Runs one player frame as a fixed sequence of steps, most of them reached through a hook slot or
 * a service pointer that is skipped when empty. PlayerLoop guards against nesting, advances the
 * clocks and checks the device, then RunFrame does the work from input and fixed steps through
 * scripts and animation to rendering. PlayerRender leaves a frame pending, and either
 * PresentPendingFrameIfReady or the next frame's not-ready branch presents it. Phase times gather
 * in gFrameStats along the way and are cleared by FinishPendingFrame. The order of calls in
 * RunFrame is the contract that hooks and services depend on.
 */
#include "Runtime/Player/PlayerLoop.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/MainThreadTasks.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/Quality/QualitySettings.h"
#include "Runtime/Platform/PlatformTime.h"
#include "Runtime/Player/ModuleInterfaces.h"
#include "Runtime/Player/PlayerLoopServices.h"
#include "Runtime/Player/Startup/PlayerAssetServices.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
bool gInPlayerLoop = false;
// Set when PlayerRender has drawn a frame that is not yet presented. It can stay set into the next
// frame when the device was not ready.
bool gFramePending = false;
// While false, the next present goes ahead even if the device was not ready. A resolution change
// clears it again.
bool gFirstPresentDone = false;
int gTargetFrameRate = -1;
int gFrameCount = 0;
// The loop zeroes its own fields only in FinishPendingFrame, so the times of frames that were not
// presented add up until the next present.
KyvexFrameStats gFrameStats = {};
PlayerLoopServices gServices;
// Read by the frame directly (some thirty reads a frame); constant-initialized,
// so modules may fill slots from their static initializers.
constinit PlayerLoopHooks gHooks;

constexpr float kMaximumFrameRate = 1000.0f;
constexpr int kDefaultRefreshRate = 60;  // Hz, when the screen reports none

inline void CallHook(int slot)
{
    // The slot is not range-checked, so it must lie between 0 and kPlayerLoopHookCount - 1.
    if (PlayerLoopHookFunction hook = gHooks.slots[slot])
        hook();
}

// The slots in order; unrolled, as each frame calls some forty of them.
template<class... Slots>
inline void CallHooks(Slots... slots)
{
    (CallHook(slots), ...);
}

template<class Function, class... Arguments>
inline void CallService(Function function, Arguments... arguments)
{
    if (function)
        function(arguments...);
}

// A service's answer, or `absent` when nobody offers it.
inline bool AskService(bool (*question)(), bool absent)
{
    return question ? question() : absent;
}

bool DeviceIsValid()
{
    // With no device the answer is true, so the steps that need no graphics still run.
    return AskService(gServices.deviceIsValidState, true);
}

// Whether this frame's phases are timed: only while the device collects the
// statistics they go to (a clock read per phase edge is the loop's largest cost).
bool gTimingPhases = false;

// Adds the duration of the enclosed calls to one statistics field.
class TimedScope
{
public:
    // The choice to time is made once, at construction, so the destructor never adds a duration
    // without a start value.
    explicit TimedScope(uint64_t& field) : m_Field(gTimingPhases ? &field : nullptr)
    {
        if (m_Field)
            m_Start = GetHostAbsoluteTime();
    }
    ~TimedScope()
    {
        // Adds instead of assigning because several scopes share a field: animationTime is fed by
        // each fixed step and again by the frame's own animation phase.
        if (m_Field)
            *m_Field += GetHostAbsoluteTime() - m_Start;
    }

private:
    uint64_t* m_Field;
    uint64_t m_Start = 0;
};

void RunDelayedCalls(int mask)
{
    // Frames can run before the manager is registered; its delayed calls are then skipped.
    if (!GetManagerContext().HasManager(kDelayedCallManagerSlot))
        return;
    TimedScope timed(gFrameStats.delayedCallTime);
    GetDelayedCallManager().Update(mask);
}

// The update lists exist from the engine's class initialisation to its
// clean-up; a frame outside that window has no behaviours to update.
template<class Manager>
void UpdateBehaviours(Manager& (*getManager)())
{
    // The getter is passed in uncalled, so it runs only once this check has succeeded.
    if (IsEngineInitialized())
        getManager().Update();
}

// One fixed step: scripts first, then animation, then both physics hooks, and last the delayed
// calls of the fixed-step mask.
void RunOneFixedStep(bool firstStep)
{
    CallHook(kHookDirectorPrepareFixedStep);
    // Once per frame is enough, because the interpolation hooks run only after the last fixed step
    // in RunFrame.
    if (firstStep)
        CallHook(kHookPhysicsRestorePoses);
    if (IAudio* audio = GetIAudio())
        audio->FixedUpdate();
    {
        TimedScope timed(gFrameStats.fixedBehaviourUpdateTime);
        UpdateBehaviours(GetFixedBehaviourManager);
        CallHook(kHookDirectorAfterFixedUpdate);
    }
    {
        TimedScope timed(gFrameStats.animationTime);
        CallHook(kHookLegacyAnimationUpdate);
    }
    {
        TimedScope timed(gFrameStats.fixedPhysicsTime);
        CallHooks(kHookPhysicsFixedUpdate, kHookPhysics2DFixedUpdate);
    }
    CallHook(kHookDirectorEndOfFixedStep);
    RunDelayedCalls(kDelayedCallFixedStep);
}

void RunFixedSteps(TimeManager* time)
{
    uint32_t steps = 0;
    // Each true answer from StepFixedTime is one owed step, so it must be asked exactly once per
    // pass. Three true answers give a fixedStepCount of 3, with the poses restored in the first
    // step only.
    while (time && time->StepFixedTime())
    {
        // Outside play mode the owed steps are still consumed and counted, but nothing runs in
        // them.
        if (IsInPlayMode())
            RunOneFixedStep(steps == 0);
        ++steps;
    }
    gFrameStats.fixedStepCount = steps;
}

void UpdateNetworkManagers()
{
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
    {
        if (GameManager* manager = GetGameManagerFromContext(slot))
            manager->UpdateConnections();
    }
}

void NotifyObserver(PlayerLoopObserver* observer)
{
    if (observer)
        observer->OnFrameStep();
}

// Steps 4 to 23 of a frame that passed the re-entry and device checks.
void RunFrame(bool hostRenders, bool performRendering, PlayerLoopObserver* observer)
{
    // Sampled once, so the play-mode steps of this function agree with each other even if the mode
    // changes during the frame. RunFixedSteps asks again for each step.
    const bool playing = IsInPlayMode();
    gTimingPhases = AskService(gServices.deviceIsCollectingFrameStats, false);
    // Kept for the whole frame: it decides about presenting and which of the two statistics resets
    // runs, so that exactly one is called per frame.
    const bool ready = AskService(gServices.deviceIsReadyForFrame, true);
    CallHook(kHookCloudServicesUpdate);
    if (!hostRenders)
        UpdateCursorInsideScreen();
    if (!ready)
    {
        // An earlier frame that was drawn but held back is presented now, before the reset below,
        // so the host gets its statistics first.
        if (!hostRenders && gFramePending)
            FinishPendingFrame();
        CallService(gServices.deviceResetFrameStats);
    }
    ProcessDeferredLogs();

    CallService(gServices.updateStreamedBundles);
    CallService(GetPlayerAssetServices().updatePreloading);
    if (performRendering)
        CallService(gServices.applyPendingRendererUpdates);
    CallService(gServices.updateTemporaryRenderTextures);
    CallHooks(kHookFontHousekeeping, kHookCanvasScreenUpdate);
    if (playing)
        CallService(gServices.processInput);
    RunDelayedCalls(kDelayedCallFrameStart);

    TimeManager* time = GetTimeManagerPtr();
    // Compared with a small tolerance, so a scale of 0.0000005 also counts as stopped.
    if (time && std::fabs(time->GetTimeScale()) <= 0.000001f)
        CallHook(kHookPhysicsZeroTimeScale);
    CallService(gServices.processHostEvents);
    RunMainThreadTasks();
    CallHook(kHookDirectorPrepareFixedFrame);
    RunFixedSteps(time);

    // Must follow RunFixedSteps, as interpolation works on the result of the last step.
    if (playing)
        CallHooks(kHookPhysicsInterpolate, kHookPhysics2DInterpolate);
    // A reset asked before this point was already made by the input step.
    const bool axesResetAlreadyRequested = AskService(gServices.isInputAxesResetRequested, false);
    CallHook(kHookGUIProcessEvents);
    if (playing)
        CallService(gServices.sendMouseEvents);

    CallHooks(kHookNavigationUpdate, kHookWindUpdate);
    {
        TimedScope timed(gFrameStats.updateTime);
        UpdateBehaviours(GetBehaviourManager);
        CallHook(kHookDirectorAfterUpdate);
    }
    RunDelayedCalls(kDelayedCallFrame);
    CallHook(kHookNavigationObstacles);
    if (playing)
    {
        {
            TimedScope timed(gFrameStats.animationTime);
            CallHooks(kHookDirectorBeforeAnimation, kHookLegacyAnimationUpdate, kHookDirectorAfterAnimation);
        }
        UpdateNetworkManagers();
        CallService(gServices.updateNetworkIdentity);
    }

    CallHook(kHookParticlesFirstStage);
    {
        // Adds to the Update time measured above; the canvas, VR and director hooks in this block
        // are counted too.
        TimedScope timed(gFrameStats.updateTime);
        UpdateBehaviours(GetLateBehaviourManager);
        CallHooks(kHookCanvasScreenUpdate, kHookCanvasCameraPlacement, kHookCanvasWillRender, kHookVRAfterLateUpdateA,
                   kHookVRAfterLateUpdateB, kHookDirectorAfterLateUpdate);
    }
    // Second pass with this mask in the frame; the first one followed Update.
    RunDelayedCalls(kDelayedCallFrame);

    IAudio* audio = GetIAudio();
    if (audio)
        audio->Update();
    CallHook(kHookLegacyParticles);
    // Asked again because the device may have been lost since PlayerLoop checked it. Cloth,
    // skinning and video share this one answer.
    const bool renderingOnValidDevice = performRendering && DeviceIsValid();
    if (renderingOnValidDevice)
        CallHook(kHookClothUpdate);
    CallHook(kHookParticlesSecondStage);
    CallService(gServices.updateProceduralTextures);
    CallService(gServices.updateAllRenderers);
    CallHook(kHookGlobalIlluminationUpdate);
    NotifyObserver(observer);

    {
        TimedScope timed(gFrameStats.skinningTime);
        if (renderingOnValidDevice)
            CallService(gServices.updateSkinnedMeshes);
    }
    CallService(gServices.deliverQueuedScriptMessages);
    UpdateBehaviours(GetUpdateManager);
    NotifyObserver(observer);

    if (renderingOnValidDevice)
    {
        if (audio)
            audio->UpdateVideoTextures();
        CallHook(kHookDirectorAfterVideo);
    }
    CallHook(kHookCanvasWorldSubmission);
    ExecuteMainThreadJobs();
    CallHook(kHookCanvasCameraSubmission);

    if (performRendering)
    {
        // The present inside this block zeroes renderTime before the scope ends, so the duration
        // is added to the cleared field and is not part of that present.
        TimedScope timed(gFrameStats.renderTime);
        // A host that renders by itself only gets its cameras prepared; ending and presenting the
        // frame are then not done here.
        if (hostRenders)
            CallService(gServices.prepareCameras);
        else
            PlayerRender(false);
        // Runs before deviceEndFrame, while the frame is still open.
        EndOfFrameCallbacks();
        if (!hostRenders)
        {
            CallService(gServices.deviceEndFrame);
            PresentPendingFrameIfReady(ready);
        }
    }

    CallService(gServices.releaseTemporaryRenderers);
    // Drops any pending frame from before the change and lets the next one be presented without
    // waiting for a ready device.
    if (AskService(gServices.takeResolutionChanged, false))
        gFramePending = gFirstPresentDone = false;

    CallService(gServices.clearInputFrameState);
    CallService(gServices.clearGUIEventQueue);
    CallService(gServices.shaderEndOfFrame);
    // Only a request that appeared after the earlier sample, for example from an Update script,
    // resets the axes here.
    if (!axesResetAlreadyRequested && AskService(gServices.isInputAxesResetRequested, false))
        CallService(gServices.resetInputAxes);

    GetMemoryManager().FrameMaintenance(false);
    CallService(gServices.drainGameCenterCallbacks);
    CallService(gServices.deviceDynamicVBOFrameHook);
    if (ready)
        CallService(gServices.deviceResetFrameStats);
}
} // namespace

PlayerLoopHooks& GetPlayerLoopHooks()
{
    return gHooks;
}

void CallPlayerLoopHook(PlayerLoopHook slot) { CallHook(slot); }

void SetPlayerLoopServices(const PlayerLoopServices& services)
{
    gServices = services;
}

PlayerLoopServices& GetPlayerLoopServices()
{
    return gServices;
}

void PlayerLoop(bool hostRenders, bool performRendering, PlayerLoopObserver* observer)
{
    // Refused before the frame-rate limit, so a nested call moves neither
    // time nor the frame count.
    if (gInPlayerLoop)
    {
        LogMessage("PlayerLoop called recursively!", 0, "", 0, kLogModeError, 0);
        return;
    }
    gInPlayerLoop = true;
    // Comes before the device check, so a frame skipped for a lost device still advances time,
    // though not gFrameCount.
    ApplyFrameRateLimit();
    CallHooks(kHookFrameStartB, kHookFrameStartA, kHookVRApplyDeviceChange);
    // Recovery is tried only when the device is invalid, and a missing recovery service counts as
    // failure.
    if (!DeviceIsValid() && !AskService(gServices.deviceHandleInvalidState, false))
    {
        LogMessage("Skipped frame because GfxDevice is in invalid state (device lost)", 0, "", 0, kLogModeLog, 0);
        // This early exit must clear the flag too, or each later frame would be refused as
        // recursive.
        gInPlayerLoop = false;
        return;
    }
    RunFrame(hostRenders, performRendering, observer);
    // Counted after the frame, so code running inside the very first frame reads 0.
    ++gFrameCount;
    gInPlayerLoop = false;
}

void PlayerRender(bool presentNow)
{
    // Checked here as well, since the device may fail during the frame. Returning early leaves
    // gFramePending as it was.
    if (!DeviceIsValid() && !AskService(gServices.deviceHandleInvalidState, false))
    {
        LogMessage("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0, "", 0,
                   kLogModeLog, 0);
        return;
    }
    CallService(gServices.renderOffscreenCameras);
    CallService(gServices.renderCameras);
    // Asked after the cameras, which may already have opened the frame; it must not be begun
    // twice.
    if (!AskService(gServices.deviceIsInsideFrame, false))
        CallService(gServices.deviceBeginFrame);
    CallHook(kHookCanvasOverlayDrawing);
    RenderOverlays();
    CallService(gServices.deviceWaitForAllGeometryJobs);
    gFramePending = true;
    if (presentNow)
    {
        CallService(gServices.deviceEndFrame);
        CallService(gServices.devicePresentFrame);
        // Unlike FinishPendingFrame, this path leaves the statistics and gFirstPresentDone
        // untouched.
        gFramePending = false;
    }
}

void RenderOverlays()
{
    const bool sRGBWrite = AskService(gServices.deviceGetSRGBWrite, false);
    CallService(gServices.deviceSetSRGBWrite, false);
    CallHook(kHookGUIRepaint);
    CallService(gServices.deviceSetSRGBWrite, sRGBWrite);
}

void EndOfFrameCallbacks()
{
    RunDelayedCalls(kDelayedCallEndOfFrame);
    CallHook(kHookVREndOfFrame);
}

// Does not test gFramePending; the callers decide. The fields are zeroed after the present because
// the host receives them with it, and the device's own fields are left alone.
void FinishPendingFrame()
{
    CallService(gServices.devicePresentFrame);
    gFramePending = false;
    gFrameStats.fixedBehaviourUpdateTime = gFrameStats.fixedPhysicsTime = gFrameStats.updateTime =
        gFrameStats.delayedCallTime = gFrameStats.skinningTime = gFrameStats.animationTime = gFrameStats.renderTime =
            gFrameStats.fixedStepCount = 0;
}

void PresentPendingFrameIfReady(bool ready)
{
    // If the device was not ready and a first present was made, the frame stays pending for
    // RunFrame to handle next time.
    if (ready || !gFirstPresentDone)
        FinishPendingFrame();
    gFirstPresentDone = true;
}

// With vertical sync the target rate is ignored: 60 Hz and a count of 2 give 30. Without it, the
// default target of -1 gives 1000.
float ComputeFrameRateLimit(int vSyncCount)
{
    float rate = float(gTargetFrameRate);
    if (vSyncCount >= 1)
    {
        int refresh = gServices.getScreenRefreshRate ? gServices.getScreenRefreshRate() : kDefaultRefreshRate;
        rate = float(refresh > 0 ? refresh : kDefaultRefreshRate) / float(vSyncCount);
    }
    return rate <= 0.0f || rate > kMaximumFrameRate ? kMaximumFrameRate : rate;
}

void ApplyFrameRateLimit()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    const int vSyncCount = quality && quality->HasCurrentLevel() ? quality->GetCurrent().vSyncCount : 0;
    const float rate = ComputeFrameRateLimit(vSyncCount);
    if (TimeManager* time = GetTimeManagerPtr())
    {
        // The fraction is cut off: 75 Hz with a count of 2 is 37.5 and is stored as 37. Without
        // vertical sync the value is 0, whatever the target. It is set before Update so that the
        // clocks advance with the current value.
        time->SetVSyncFrameRate(vSyncCount >= 1 ? int(rate) : 0);
        time->Update();
    }
}

int GetTargetFrameRate()
{
    return gTargetFrameRate;
}

void SetTargetFrameRate(int framesPerSecond)
{
    gTargetFrameRate = framesPerSecond;
}

void UpdateCursorInsideScreen()
{
    float x = 0.0f, y = 0.0f;
    // The position is asked last, once both pointers are known to exist. Without a mouse position
    // the flag keeps its previous value.
    if (!gServices.setCursorInsideScreen || !gServices.getMousePosition || !gServices.getMousePosition(x, y))
        return;
    const int width = gServices.getScreenWidth ? gServices.getScreenWidth() : 0;
    const int height = gServices.getScreenHeight ? gServices.getScreenHeight() : 0;
    // The edges count as inside: on a screen 1920 wide, x = 1920 is in and 1920.5 is out.
    gServices.setCursorInsideScreen(x >= 0.0f && y >= 0.0f && x <= float(width) && y <= float(height));
}

KyvexFrameStats& GetFrameStats()
{
    return gFrameStats;
}

void SleepBetweenPolls()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int GetPlayerLoopFrameCount()
{
    return gFrameCount;
}
