#pragma once
// What the asset subsystem (the preload manager with its thread, the batch
// deleter) offers the player core, which sits below it. The subsystem's
// owner fills the table at start-up; an entry left null means that part is
// absent, and the player skips the step.
//
// Threading: installed on the main thread before InitializeEngine, read-only
// after; every entry is called on the main thread.

struct PlayerAssetServices
{
    // The batch-delete worker thread: started by InitializeEngine, stopped
    // by CleanupEngine.
    void (*startBatchDelete)() = nullptr;
    void (*stopBatchDelete)() = nullptr;
    // Once per frame: the preload manager integrates finished loads.
    void (*updatePreloading)() = nullptr;
    // NotifyApplicationQuit: the preload thread finishes what it holds and
    // ends (a manager that was never made is left unmade).
    void (*stopPreloadThread)() = nullptr;
    // PlayerCleanup: stops the preload thread and frees the manager.
    void (*destroyPreloadManager)() = nullptr;
};

void SetPlayerAssetServices(const PlayerAssetServices& services);
const PlayerAssetServices& GetPlayerAssetServices();
