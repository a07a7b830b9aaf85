#pragma once
// PreloadManager: runs PreloadManagerOperations. The loading thread
// "KyvexPreload" performs them; the main thread integrates them a few
// milliseconds per frame (IntegrateQueuedOperations, from the player loop).
//
// Two lists: the queue (not yet started, in enqueue order) and the
// integration list (taken by the thread, being performed or waiting for the
// main thread, in the order taken). The thread takes the queued operation of
// the highest priority, the earliest among equals; operations complete
// strictly in the order taken, so one held back by its scene-activation gate
// holds back all later ones.
//
// The thread starts lazily, at the first integration step that finds work,
// with a 128 KB stack, attached to the scripting domain captured on the main
// thread at that moment (see PreloadScriptingHooks).
//
// Threading: Enqueue, integration, waiting and Stop on the main thread;
// Perform on the loading thread. A recursive mutex guards both lists; no
// operation callback runs under it except MustCompleteNextFrame.
// Ownership: each list holds one reference on each operation it contains.
#include <climits>
#include <memory>
#include <mutex>
#include <vector>

#include "Runtime/Assets/PreloadManagerOperation.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

// What the loading thread needs of the scripting layer, installed by the
// layer that starts scripting. Without hooks the thread runs unattached.
struct PreloadScriptingHooks
{
    // Main thread: the domain the loading thread attaches to (null: none).
    void* (*captureDomain)() = nullptr;
    // Loading thread: attach to the captured domain; detach before it ends.
    void (*attachThread)(void* domain) = nullptr;
    void (*detachThread)() = nullptr;
};
void SetPreloadScriptingHooks(const PreloadScriptingHooks& hooks);

// What loading needs of the procedural-texture system, installed by its
// module: a load is done only once the materials it loaded have generated
// their textures, and the integration step keeps the system going meanwhile.
// A load by path (Resources.Load) instead waits on the spot until the system
// has no pending work, so that what it returns is generated.
// Without hooks there is nothing to wait for.
struct PreloadProceduralHooks
{
    bool (*isProcessing)() = nullptr;
    void (*update)(int skipAnimation) = nullptr;
    void (*waitForCompletion)() = nullptr;  // blocks until nothing is pending
};
void SetPreloadProceduralHooks(const PreloadProceduralHooks& hooks);
bool IsProceduralProcessing();
// Blocks until the procedural-texture system has generated everything asked
// of it, so that a material handed to a caller has its textures. Main thread.
void WaitForProceduralCompletion();

// The texture library's upload of the textures whose data the loading thread
// has read, installed by that library: run before each integration step and
// when a load operation finishes, so that textures reach the device while the
// rest is still being read. Without it textures upload when they are woken.
void SetPreloadTextureUpload(void (*uploadPendingTextures)());
void UploadTexturesReadByLoading();

class PreloadManager
{
public:
    enum IntegrateFlags
    {
        kStopping = 1,
        kWaitingForAll = 2,
    };
    static constexpr int kUnlimitedBudgetMs = INT_MAX;
    static constexpr uint32_t kThreadStackBytes = 128 * 1024;
    static constexpr size_t kThreadTempAllocatorBytes = 256 * 1024;

    PreloadManager();
    ~PreloadManager();  // Stop
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference and queues the operation; does not start the thread.
    void Enqueue(PreloadManagerOperation* operation);
    // One frame's integration within the budget of the thread's priority.
    void IntegrateQueuedOperations();
    // One integration step (flags: IntegrateFlags); true when an operation completed.
    bool IntegrateOneOperation(int flags, int budgetMs);
    // Integrates, ignoring activation gates, until every operation queued
    // or integrating when it was called is done (those queued meanwhile wait
    // for the next frame).
    void WaitForAllOperations();
    bool HasPendingOperations();
    // Lets the thread finish what it performs, integrates what it took,
    // joins it and cancels what never started (clean-up callbacks only).
    void Stop();

    // Queues an unused-asset collection; the caller owns the returned reference.
    PreloadManagerOperation* QueueUnloadUnusedAssets();

    ThreadPriority GetThreadPriority() const { return m_Thread.GetPriority(); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // Per-frame integration budget in milliseconds for a thread priority.
    static int GetBudgetForPriority(int priority);

private:
    static void* ThreadEntry(void* manager);
    void ThreadMain();
    void PerformNextOperation();
    PreloadManagerOperation* TakeNextOperation();
    void StartThreadIfNeeded();
    bool AnyMustCompleteNextFrame();

    Thread m_Thread;
    std::unique_ptr<Semaphore> m_QueueSemaphore;  // one signal per enqueue, one at stop
    Semaphore m_IntegrationSemaphore;              // releases the thread after a serial integration
    std::recursive_mutex m_Mutex;
    std::vector<PreloadManagerOperation*> m_Queue;            // not yet started, enqueue order
    std::vector<PreloadManagerOperation*> m_IntegrationList;  // taken by the thread, in order
    void* m_ScriptingDomain = nullptr;  // handed from the main thread to the thread at start
};

// The process-wide manager, created on first use.
PreloadManager& GetPreloadManager();
// Stops its thread, when the manager exists (the application quits).
void StopPreloadThread();
// Stops and deletes it (player clean-up).
void DestroyPreloadManager();
