#pragma once
// Engine-wide callback lists, numbered: subsystems register plain functions
// into a list and the player core runs the list at its fixed point of
// start-up, level loading or shutdown. A list's content is its listeners'
// business; only when each list runs is fixed:
//   7  first in AfterLevelLoaded (a loaded level was integrated);
//   9  at the end of PlayerInitEngineNoGraphics;
//   10 in InitializeGfxDevice, before the graphics device is created;
//   11 at the end of InitializeEngineGraphics;
//   12 first in CleanupAllObjects;
//   17 in PlayerCleanup, after the quit notification.
// Lists without a named constant exist and stay empty.
//
// Threading: registered and run on the main thread; no lock.
#include "Runtime/Foundation/Init/CallbackArray.h"

struct GlobalCallbacks
{
    enum List
    {
        kAfterLevelLoaded = 7,
        kInitializedEngineNoGraphics = 9,
        kBeforeGfxDeviceCreation = 10,
        kInitializedEngineGraphics = 11,
        kBeforeCleanupAllObjects = 12,
        kPlayerQuit = 17,
        kListCount = 18,
    };

    CallbackArray lists[kListCount];
};

GlobalCallbacks& GetGlobalCallbacks();
// Runs every function of the list, in registration order.
void RunGlobalCallbacks(GlobalCallbacks::List list);
