#pragma once
// One frame of the player on the main thread, the hook table through which
// modules the player core is not linked against plug their steps into the
// frame, the rendering and presentation of a frame, the frame-rate limit and
// the frame statistics the host receives with each present.
//
// A frame, in order (absent modules, services and empty hooks are skipped):
//   re-entry check ("PlayerLoop called recursively!" refuses a nested call
//   before anything, time included, moves); the frame-rate limit and the
//   clocks; hooks 18, 17, 37; a lost device that cannot recover skips the
//   frame; hook 34; the cursor test; streamed bundles, preloading, pending
//   renderer updates, pooled render textures; hooks 19, 14; input; delayed
//   calls of mask 4; hook 4 when the time scale is 0; host events; hook 30;
//   every fixed step owed: hook 31, hook 6 (first step only), audio fixed
//   update, FixedUpdate behaviours, hook 25, hook 10, hooks 2 and 8, hook 28,
//   delayed calls of mask 1; hooks 3, 7, 41; mouse events; hooks 0, 32;
//   Update behaviours; hook 23; delayed calls of mask 2; hook 1; hooks 26,
//   10, 27; the network managers; hook 20; LateUpdate behaviours; hooks 14,
//   15, 16, 36, 38, 24; delayed calls of mask 2; audio; hooks 22, 5, 21;
//   procedural textures; renderers; hook 33; skinning; plug-in messages; the
//   update manager; video textures; hooks 29, 11; one main-thread job; hook
//   12; rendering, end-of-frame calls (mask 32, hook 39) and the present;
//   the frame's input state cleared (and a reset of the axes asked during
//   the frame); allocator maintenance; one Game Center callback.
// Threading: main thread only; the tables are written during start-up.

#include <cstddef>
#include <cstdint>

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
    kHookCanvasWorldSubmission = 11,
    kHookCanvasCameraSubmission = 12,
    kHookCanvasOverlayDrawing = 13,
    kHookCanvasScreenUpdate = 14,
    kHookCanvasCameraPlacement = 15,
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

// Empty slots mean the module is absent. Slots stay filled until the process
// ends (the VR device module empties 36, 38 and 39 when it releases its device).
struct PlayerLoopHooks
{
    PlayerLoopHookFunction slots[kPlayerLoopHookCount] = {};
};
PlayerLoopHooks& GetPlayerLoopHooks();
// Calls the hook installed in slot, if any (for a host that draws a frame again).
void CallPlayerLoopHook(PlayerLoopHook slot);

// The statistics of one frame, handed to the host with its present. Times
// accumulate in host ticks (GetHostAbsoluteTime) while the device collects
// statistics. The loop owns the first eight fields and zeroes them after
// each present; the device fills the rest.
struct KyvexFrameStats
{
    uint64_t fixedBehaviourUpdateTime;
    uint64_t fixedPhysicsTime;         // hooks 2 and 8
    uint64_t updateTime;               // Update and LateUpdate
    uint64_t delayedCallTime;
    uint64_t skinningTime;
    uint64_t animationTime;            // hook 10 and the director stages 3 and 4
    uint64_t renderTime;
    uint64_t fixedStepCount;           // fixed steps of the frame, a 32-bit value
    // Filled by the graphics device.
    uint64_t deviceFrameTime;
    int32_t deviceCountsA[2];
    uint64_t deviceValueA;
    int32_t deviceCountsB[3];
    uint64_t deviceValueB;
    int32_t deviceCountsC[8];
};
static_assert(sizeof(KyvexFrameStats) == 144, "the host reads this layout");
static_assert(offsetof(KyvexFrameStats, deviceValueB) == 104 && offsetof(KyvexFrameStats, deviceCountsC) == 112);

// Called twice per frame: after the renderers were brought up to date and
// after the update manager.
class PlayerLoopObserver
{
public:
    virtual ~PlayerLoopObserver() = default;
    virtual void OnFrameStep() = 0;
};

// The host calls PlayerLoop(false, true, nullptr).
void PlayerLoop(bool hostRenders = false, bool performRendering = true, PlayerLoopObserver* observer = nullptr);
// Renders the frame; with presentNow it is also ended and presented,
// otherwise it stays pending until PresentPendingFrameIfReady.
void PlayerRender(bool presentNow);
void FinishPendingFrame();
void PresentPendingFrameIfReady(bool ready);
// The GUI and UI overlays of the frame, drawn with sRGB writes off.
void RenderOverlays();
// Delayed calls waiting for the end of the frame, then hook 39.
void EndOfFrameCallbacks();
// Stores the frame rate vertical sync implies and advances the clocks.
void ApplyFrameRateLimit();
// Frames per second: the screen's refresh rate over vSyncCount, else the
// target frame rate; at most 1000, and 1000 for 0 or less.
float ComputeFrameRateLimit(int vSyncCount);
// The scripts' frame-rate request; -1 until a script sets one.
int GetTargetFrameRate();
void SetTargetFrameRate(int framesPerSecond);
// Tells the screen manager whether the mouse lies inside the screen.
void UpdateCursorInsideScreen();
KyvexFrameStats& GetFrameStats();
// Sleeps 0.01 s (the preload manager between polls).
void SleepBetweenPolls();

// How many frames PlayerLoop has completed.
int GetPlayerLoopFrameCount();
