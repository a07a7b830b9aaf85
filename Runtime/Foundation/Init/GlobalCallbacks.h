#pragma once
// The engine-wide record of callback lists: modules register plain
// functions into a numbered list (usually from their class or module
// registration, removing them at clean-up) and the engine step that owns
// the list runs them, in registration order, at its fixed point of
// start-up, scene loading, rendering or shutdown. A list's content is its
// listeners' business; only when each list runs is fixed:
//   0  after a single-mode scene activation;
//   1  before managed code would be reloaded (caches of managed classes go);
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
//   20 when play mode is left;
//   21 at the start of each camera render (typed: beforeCameraRender);
//   22 before each manually requested camera render culls (typed: beforeManualRender);
//   23 after each scene cull and each light's shadow-caster cull, with the
//      cull's result lists and node lists (typed: afterCulling);
//   24 + t after each scene cull, with the camera's visible renderers of
//      renderer type t (0-10); the camera gathers them only when the list
//      has a function (typed: afterCullingOfType[t]);
//   35 kept for the graphics plug-ins' device events.
// Lists 1, 8, 13-16, 18-20 and 35 exist and no step runs them. A typed list
// takes the place of its number: the untyped list of that number stays empty.
//
// Threading: changed on the main thread during registration and clean-up,
// never while they run; all run on the main thread except list 4. No lock.
#include <cstdint>

#include "Runtime/Foundation/Init/CallbackArray.h"

class BaseRenderer;
class Camera;
class ObjectAwakeQueue;
struct IndexList;
struct SceneNodeList;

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
        kGraphicsDeviceEvents = 35,
        kListCount = 36,
    };
    static constexpr int kFirstRendererTypeList = 24;
    static constexpr int kRendererTypeCount = 11; // lists 24-34

    // The record (never null; it lives for the whole process).
    static GlobalCallbacks& Get();

    CallbackArray lists[kListCount];
    CallbackArrayWithArgs<int> sceneDropped; // 2: the dropped record's scene handle
    // 5 and 6: (scene handle, the scene's awake queue, load mode).
    CallbackArrayWithArgs<int, ObjectAwakeQueue*, int> beforeSceneAwake;
    CallbackArrayWithArgs<int, ObjectAwakeQueue*, int> afterSceneAwake;
    // 21: once the camera is current and before its OnPreRender.
    CallbackArrayWithArgs<Camera*> beforeCameraRender;
    // 22: before anything else of a manual render.
    CallbackArrayWithArgs<Camera*> beforeManualRender;
    // 23: the cull's five result lists and its five node lists (index i of
    // result list n names node i of node list n).
    CallbackArrayWithArgs<IndexList*, const SceneNodeList*> afterCulling;
    // 24 + t: the visible renderers of type t (array, count) and the camera.
    CallbackArrayWithArgs<BaseRenderer* const*, uint32_t, Camera*> afterCullingOfType[kRendererTypeCount];
};

// Runs every function of an untyped list, in registration order.
void RunGlobalCallbacks(GlobalCallbacks::List list);
