#pragma once
// Engine-wide callback lists, numbered: subsystems register plain functions
// into a list and the player core runs the list at its fixed point of
// start-up, level loading or shutdown. A list's content is its listeners'
// business; only when each list runs is fixed:
//   0  after a single-mode scene activation;
//   1  before managed code would be reloaded (caches of managed classes go);
//      no step of the player runs it;
//   2  with the handle of each scene record a scene unload drops (typed: sceneDropped);
//   3  at the end of a scene unload;
//   4  on the loading thread, each time it wakes (the only list run off the main thread);
//   5  before a loaded scene's objects are woken (typed: beforeSceneAwake);
//   6  after they are woken (typed: afterSceneAwake);
//   7  first in AfterLevelLoaded (a loaded level was integrated);
//   9  at the end of PlayerInitEngineNoGraphics;
//   10 in InitializeGfxDevice, before the graphics device is created;
//   11 at the end of InitializeEngineGraphics;
//   12 first in CleanupAllObjects;
//   17 in PlayerCleanup, after the quit notification;
//   20 when play mode is left; no step of the player runs it.
// Lists without a named constant exist and stay empty.
//
// Threading: registered and run on the main thread, except list 4; no lock.
#include "Runtime/Foundation/Init/CallbackArray.h"

class Camera;
class ObjectAwakeQueue;

struct GlobalCallbacks
{
    enum List
    {
        kAfterSceneActivated = 0,
        kBeforeScriptReload = 1,
        kSceneUnloaded = 3,
        kLoadingThreadStep = 4,
        kAfterLevelLoaded = 7,
        kInitializedEngineNoGraphics = 9,
        kBeforeGfxDeviceCreation = 10,
        kInitializedEngineGraphics = 11,
        kBeforeCleanupAllObjects = 12,
        kPlayerQuit = 17,
        kExitPlayMode = 20,
        kListCount = 21,
    };

    CallbackArray lists[kListCount];
    // Lists 2, 5 and 6 take arguments; their untyped slots above stay empty.
    CallbackArrayWithArg<int> sceneDropped;  // 2: the dropped record's scene handle
    // 5 and 6: (scene handle, the scene's awake queue, load mode).
    CallbackArrayWithArgs<int, ObjectAwakeQueue*, int> beforeSceneAwake;
    CallbackArrayWithArgs<int, ObjectAwakeQueue*, int> afterSceneAwake;
    // Each camera render, once the camera is current and before its
    // OnPreRender; each manual render of a camera, before anything else.
    CallbackArrayWithArg<Camera*> beforeCameraRender;
    CallbackArrayWithArg<Camera*> beforeManualRender;
};

GlobalCallbacks& GetGlobalCallbacks();
// Runs every function of the list, in registration order.
void RunGlobalCallbacks(GlobalCallbacks::List list);
