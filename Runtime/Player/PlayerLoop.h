#pragma once
// One frame of the player on the main thread, and the hook table through
// which modules the player core is not linked against plug their steps into
// the frame.
//
// A frame, in order (absent modules and empty hooks are skipped):
//   re-entry check ("PlayerLoop called recursively!" refuses a nested call
//   before anything, time included, moves); the clocks advance; hooks 18, 17,
//   37, 34; messages logged by other threads are printed; the preload manager integrates finished loads; hooks 19, 14;
//   delayed calls of mask 4; hook 30; every fixed step the clocks owe: hook
//   31, hook 6 (first step only), FixedUpdate behaviours, hook 25, hook 10,
//   hooks 2 and 8, hook 28, delayed calls of mask 1; hooks 3, 7, 41, 0, 32;
//   Update behaviours; hook 23; delayed calls of mask 2; hook 1; hooks 26, 10,
//   27; the network managers' update; hook 20; LateUpdate behaviours; hooks
//   14, 15, 16, 36, 38, 24; delayed calls of mask 2; hooks 22, 21, 33; the
//   update manager; hook 11; one queued main-thread job; hook 12; delayed
//   calls of mask 32; hook 39; the allocators' end-of-frame maintenance.
// Threading: main thread only; the table is written during start-up.

enum PlayerLoopHook
{
    kHookNavigationUpdate = 0,
    kHookNavigationObstacles = 1,
    kHookPhysicsFixedUpdate = 2,
    kHookPhysicsInterpolate = 3,
    kHookPhysicsZeroTimeScale = 4,
    kHookClothUpdate = 5,
    kHookPhysicsRestorePoses = 6,
    kHookPhysics2DInterpolate = 7,
    kHookPhysics2DFixedUpdate = 8,
    kHookLegacyAnimationUnused = 9,
    kHookLegacyAnimationUpdate = 10,
    kHookCanvasPassA = 11,
    kHookCanvasPassB = 12,
    kHookCanvasRenderOverlays = 13,
    kHookCanvasUpdate = 14,
    kHookCanvasUpdateKind = 15,
    kHookCanvasWillRender = 16,
    kHookFrameStartA = 17,
    kHookFrameStartB = 18,
    kHookFontHousekeeping = 19,
    kHookParticlesFirstStage = 20,
    kHookParticlesSecondStage = 21,
    kHookLegacyParticles = 22,
    kHookDirectorAfterUpdate = 23,
    kHookDirectorAfterLateUpdate = 24,
    kHookDirectorAfterFixedUpdate = 25,
    kHookDirectorBeforeAnimation = 26,
    kHookDirectorAfterAnimation = 27,
    kHookDirectorEndOfFixedStep = 28,
    kHookDirectorAfterVideo = 29,
    kHookDirectorPrepareFixedFrame = 30,
    kHookDirectorPrepareFixedStep = 31,
    kHookWindUpdate = 32,
    kHookGlobalIlluminationUpdate = 33,
    kHookCloudServicesUpdate = 34,
    kHookUnused = 35,
    kHookVRAfterLateUpdateA = 36,
    kHookVRApplyDeviceChange = 37,
    kHookVRAfterLateUpdateB = 38,
    kHookVREndOfFrame = 39,
    kHookGUIRepaint = 40,
    kHookGUIProcessEvents = 41,
    kPlayerLoopHookCount = 42,
};

typedef void (*PlayerLoopHookFunction)();

// Empty slots mean the module is absent. Slots stay filled until the process ends.
struct PlayerLoopHooks
{
    PlayerLoopHookFunction slots[kPlayerLoopHookCount] = {};
};
PlayerLoopHooks& GetPlayerLoopHooks();

void PlayerLoop();
// How many frames PlayerLoop has completed.
int GetPlayerLoopFrameCount();

// Restarts the time manager's clocks at 0 (the first level's load does).
void ResetPlayerClocks();
// Seconds of fixed-step time per fixed step.
constexpr double kFixedTimeStep = 0.02;
// A frame owes at most this much fixed-step time; a longer stall is dropped.
constexpr double kMaximumFixedTimeLag = 1.0 / 3.0;
