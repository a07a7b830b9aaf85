#pragma once
// PreloadManager: owns the preload thread "KyvexPreload" and the queue of
// asynchronous operations. The thread performs queued operations in order;
// the main thread integrates performed ones, oldest first, in UpdatePreloading
// each frame, and drops its reference when one is done.
//
// Threading: AddToQueue, UpdatePreloading and WaitForAllAsyncOperationsToComplete
// on the main thread; the queues are guarded by one lock.
// Ownership: holds one reference on each queued operation.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "Runtime/Assets/AsyncOperation.h"
#include "Runtime/Foundation/Threads/Thread.h"

class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager();  // stops the thread; queued operations are released
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference on the operation and wakes the thread.
    void AddToQueue(AsyncOperation* operation);
    // One frame's integration: the oldest performed operation within the
    // budget (everything at once when an operation asks to complete next frame).
    void UpdatePreloading(double budgetMs = 2.0);
    // Integrates until the queue is empty, sleeping 1 ms between rounds.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();

private:
    static void* ThreadEntry(void* manager);
    void Run();
    bool AnyCompleteNextFrame();
    // Integrates the oldest performed operation within the budget; true when
    // it finished (and was released).
    bool IntegrateOldest(double budgetMs);

    Thread m_Thread;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    bool m_Quit = false;
    std::deque<AsyncOperation*> m_ToPerform;    // waiting for the preload thread
    AsyncOperation* m_Performing = nullptr;     // on the preload thread right now
    std::deque<AsyncOperation*> m_ToIntegrate;  // performed, waiting for the main thread
};

// The process-wide manager, created on first use; destroyed with DestroyPreloadManager.
PreloadManager& GetPreloadManager();
void DestroyPreloadManager();
