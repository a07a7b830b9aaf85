#include "Runtime/Player/PlayerLoop.h"

#include <chrono>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BehaviourManager.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Player/Startup/PlayerAssetServices.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

namespace
{
bool gInPlayerLoop = false;
int gFrameCount = 0;
std::chrono::steady_clock::time_point gClockStart = std::chrono::steady_clock::now();

void CallHook(int slot)
{
    if (PlayerLoopHookFunction hook = GetPlayerLoopHooks().slots[slot])
        hook();
}

void CallHooks(std::initializer_list<int> slots)
{
    for (int slot : slots)
        CallHook(slot);
}

void RunDelayedCalls(int mask)
{
    if (GetManagerContext().HasManager(kDelayedCallManagerSlot))
        GetDelayedCallManager().Update(mask);
}

// The update lists exist from the engine's class initialisation to its
// clean-up; a frame outside that window has no behaviours to update.
template<class Manager>
void UpdateBehaviours(Manager& (*getManager)())
{
    if (IsEngineInitialized())
        getManager().Update();
}

// The frame clock follows real time; the frame count steps once per frame.
void AdvanceFrameClock(TimeManager& time)
{
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - gClockStart;
    time.SetFrameTime(elapsed.count());
    time.SetFrameCount(time.GetFrameCount() + 1);
    if (time.GetFrameTime() - time.GetFixedTime() > kMaximumFixedTimeLag)
        time.SetFixedTime(time.GetFrameTime() - kMaximumFixedTimeLag);
}

// Advances the fixed clock by one step when it lags the frame clock.
bool StepFixedTime(TimeManager* time)
{
    if (!time || time->GetFixedTime() + kFixedTimeStep > time->GetFrameTime())
        return false;
    time->SetFixedTime(time->GetFixedTime() + kFixedTimeStep);
    return true;
}

void RunFixedSteps(TimeManager* time)
{
    bool first = true;
    while (StepFixedTime(time))
    {
        time->SetInsideFixedStep(true);
        CallHook(kHookDirectorPrepareFixedStep);
        if (first)
            CallHook(kHookPhysicsRestorePoses);
        first = false;
        UpdateBehaviours(GetFixedBehaviourManager);
        CallHooks({kHookDirectorAfterFixedUpdate, kHookLegacyAnimationUpdate, kHookPhysicsFixedUpdate,
                   kHookPhysics2DFixedUpdate, kHookDirectorEndOfFixedStep});
        RunDelayedCalls(kDelayedCallFixedStep);
        time->SetInsideFixedStep(false);
    }
}

void UpdateNetworkManagers()
{
    for (int slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
    {
        if (GameManager* manager = GetGameManagerFromContext(slot))
            manager->NetworkUpdate();
    }
}

void RunFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    if (time)
        AdvanceFrameClock(*time);
    CallHooks({kHookFrameStartB, kHookFrameStartA, kHookVRApplyDeviceChange, kHookCloudServicesUpdate});
    ProcessDeferredLogs();

    if (void (*updatePreloading)() = GetPlayerAssetServices().updatePreloading)
        updatePreloading();
    CallHooks({kHookFontHousekeeping, kHookCanvasUpdate});
    RunDelayedCalls(kDelayedCallFrameStart);
    CallHook(kHookDirectorPrepareFixedFrame);

    RunFixedSteps(time);
    CallHooks({kHookPhysicsInterpolate, kHookPhysics2DInterpolate, kHookGUIProcessEvents});

    CallHooks({kHookNavigationUpdate, kHookWindUpdate});
    UpdateBehaviours(GetBehaviourManager);
    CallHook(kHookDirectorAfterUpdate);
    RunDelayedCalls(kDelayedCallFrame);
    CallHook(kHookNavigationObstacles);

    CallHooks({kHookDirectorBeforeAnimation, kHookLegacyAnimationUpdate, kHookDirectorAfterAnimation});
    UpdateNetworkManagers();

    CallHook(kHookParticlesFirstStage);
    UpdateBehaviours(GetLateBehaviourManager);
    CallHooks({kHookCanvasUpdate, kHookCanvasUpdateKind, kHookCanvasWillRender, kHookVRAfterLateUpdateA,
               kHookVRAfterLateUpdateB, kHookDirectorAfterLateUpdate});
    RunDelayedCalls(kDelayedCallFrame);

    CallHooks({kHookLegacyParticles, kHookParticlesSecondStage, kHookGlobalIlluminationUpdate});
    UpdateBehaviours(GetUpdateManager);
    CallHook(kHookCanvasPassA);
    ExecuteMainThreadJobs();
    CallHook(kHookCanvasPassB);

    RunDelayedCalls(kDelayedCallEndOfFrame);
    CallHook(kHookVREndOfFrame);

    GetMemoryManager().FrameMaintenance(false);
}
} // namespace

PlayerLoopHooks& GetPlayerLoopHooks()
{
    static PlayerLoopHooks hooks;
    return hooks;
}

void PlayerLoop()
{
    // Refused before the clocks move, so a nested call changes nothing.
    if (gInPlayerLoop)
    {
        ErrorString("PlayerLoop called recursively!");
        return;
    }
    gInPlayerLoop = true;
    RunFrame();
    ++gFrameCount;
    gInPlayerLoop = false;
}

int GetPlayerLoopFrameCount()
{
    return gFrameCount;
}

void ResetPlayerClocks()
{
    gClockStart = std::chrono::steady_clock::now();
    if (TimeManager* time = GetTimeManagerPtr())
    {
        time->SetFrameTime(0.0);
        time->SetFixedTime(0.0);
        time->SetFrameCount(0);
        time->SetInsideFixedStep(false);
    }
}
