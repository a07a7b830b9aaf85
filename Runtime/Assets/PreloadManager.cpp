/*
 * Moves operations through two lists guarded by one mutex. Enqueue appends to m_Queue, the loading
 * thread moves the operation of highest priority to m_IntegrationList and performs it, and the
 * main thread integrates and completes the head of that list. m_QueueSemaphore wakes the loading
 * thread for queued work, and m_IntegrationSemaphore holds it back after an operation that does
 * not allow parallel integration. The status passes an operation between the threads: kPerformed
 * ends the loading half, kDone the whole. The queue's reference is dropped after completion or
 * when Stop discards the operation.
 */
#include "Runtime/Assets/PreloadManager.h"

#include <algorithm>
#include <chrono>

#include "Runtime/Assets/UnloadUnusedAssetsOperation.h"
#include "Runtime/Foundation/Init/GlobalCallbacks.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
PreloadManager* s_PreloadManager = nullptr;
// Each hook pointer is tested before it is called, so the manager also runs with none installed.
PreloadScriptingHooks s_ScriptingHooks;
PreloadProceduralHooks s_ProceduralHooks;
void (*s_UploadPendingTextures)() = nullptr;
}

void SetPreloadTextureUpload(void (*uploadPendingTextures)())
{
    s_UploadPendingTextures = uploadPendingTextures;
}

void UploadTexturesReadByLoading()
{
    if (s_UploadPendingTextures != nullptr)
        s_UploadPendingTextures();
}

void SetPreloadProceduralHooks(const PreloadProceduralHooks& hooks)
{
    s_ProceduralHooks = hooks;
}

bool IsProceduralProcessing()
{
    return s_ProceduralHooks.isProcessing != nullptr && s_ProceduralHooks.isProcessing();
}

void WaitForProceduralCompletion()
{
    if (s_ProceduralHooks.waitForCompletion != nullptr)
        s_ProceduralHooks.waitForCompletion();
}

void SetPreloadScriptingHooks(const PreloadScriptingHooks& hooks)
{
    s_ScriptingHooks = hooks;
}

PreloadManager& GetPreloadManager()
{
    if (!s_PreloadManager)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

void StopPreloadThread()
{
    if (s_PreloadManager)
        s_PreloadManager->Stop();
}

// The destructor runs Stop while s_PreloadManager is still set, so code called by the last
// integrations can still reach the manager.
void DestroyPreloadManager()
{
    delete s_PreloadManager;
    s_PreloadManager = nullptr;
}

PreloadManager::PreloadManager() : m_QueueSemaphore(std::make_unique<Semaphore>())
{
    m_Thread.SetName("KyvexPreload");
    m_Thread.SetPriority(kBelowNormalPriority);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::Enqueue(PreloadManagerOperation* operation)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    operation->Retain();
    m_Queue.push_back(operation);
    // The signal follows the push, so the woken thread finds the operation in the queue.
    m_QueueSemaphore->Signal();
}

PreloadManagerOperation* PreloadManager::QueueUnloadUnusedAssets()
{
    auto* operation = new UnloadUnusedAssetsOperation(true);
    Enqueue(operation);
    return operation;
}

bool PreloadManager::HasPendingOperations()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // An operation leaves the integration list just before its IntegrateMainThread runs, so it no
    // longer counts as pending during its own activation.
    return !m_Queue.empty() || !m_IntegrationList.empty();
}

// Loading thread.

void* PreloadManager::ThreadEntry(void* manager)
{
    static_cast<PreloadManager*>(manager)->ThreadMain();
    return nullptr;
}

void PreloadManager::ThreadMain()
{
    GetMemoryManager().SetTempAllocatorSize(kThreadTempAllocatorBytes);
    if (s_ScriptingHooks.attachThread && m_ScriptingDomain)
        s_ScriptingHooks.attachThread(m_ScriptingDomain);
    m_ScriptingDomain = nullptr;
    for (;;)
    {
        m_QueueSemaphore->WaitForSignal();
        RunGlobalCallbacks(GlobalCallbacks::kLoadingThreadStep);
        // The quit flag is tested after the wait because Stop sets it first and then signals the
        // semaphore to wake an idle thread. Operations still queued are left for Stop to discard.
        if (m_Thread.IsQuitSignaled())
        {
            if (s_ScriptingHooks.detachThread)
                s_ScriptingHooks.detachThread();
            return;
        }
        PerformNextOperation();
        GetMemoryManager().ThreadFrameMaintenance();
    }
}

PreloadManagerOperation* PreloadManager::TakeNextOperation()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_Queue.empty())
        return nullptr;
    // Strictly greater wins: equal priorities keep their enqueue order.
    auto best = m_Queue.begin();
    for (auto it = m_Queue.begin() + 1; it != m_Queue.end(); ++it)
    {
        if ((*it)->GetPriority() > (*best)->GetPriority())
            best = it;
    }
    PreloadManagerOperation* operation = *best;
    m_Queue.erase(best);
    // The operation changes lists under one lock, so HasPendingOperations cannot miss it in
    // between. It is listed before Perform starts, which lets the main thread integrate its
    // objects while it still loads.
    m_IntegrationList.push_back(operation);
    return operation;
}

void PreloadManager::PerformNextOperation()
{
    PreloadManagerOperation* operation = TakeNextOperation();
    if (!operation)
        return;
    operation->Perform();
    // Read before the status is set, because SetStatus has to be this thread's last use of the
    // operation.
    const bool parallel = operation->AllowParallelIntegration();
    operation->SetStatus(PreloadManagerOperation::kPerformed);
    // The operation may be completed and released from here on.
    if (!parallel)
        m_IntegrationSemaphore.WaitForSignal();
}

// Main thread.

void PreloadManager::StartThreadIfNeeded()
{
    if (m_Thread.IsRunning())
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (m_Queue.empty())
            return;
    }
    // The domain is captured on the starting thread and kept in the member until ThreadMain
    // attaches to it.
    m_ScriptingDomain = s_ScriptingHooks.captureDomain ? s_ScriptingHooks.captureDomain() : nullptr;
    m_Thread.Run(ThreadEntry, this, kThreadStackBytes, 1);
}

bool PreloadManager::IntegrateOneOperation(int flags, int budgetMs)
{
    // While stopping, the thread must not be started again for operations that are still queued.
    if (!(flags & kStopping))
        StartThreadIfNeeded();
    UploadTexturesReadByLoading();
    // Procedural materials loaded by earlier operations generate meanwhile
    // (without animating "$time" while everything is waited for).
    if (IsProceduralProcessing() && s_ProceduralHooks.update)
        s_ProceduralHooks.update((flags & kWaitingForAll) != 0 ? 1 : 0);
    PreloadManagerOperation* operation;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        if (m_IntegrationList.empty())
            return false;
        // Only this thread removes the head, so it stays the same below.
        operation = m_IntegrationList.front();
    }
    // The status is sampled before the slice. If the slice finds the queue empty and the loading
    // thread then pushes three more IDs and sets kPerformed, the older status still answers false,
    // and the next call integrates those three.
    const PreloadManagerOperation::Status status = operation->GetStatus();
    if (!operation->IntegrateTimeSliced(budgetMs))
        return false;
    if (status != PreloadManagerOperation::kPerformed)
        return false;
    // A closed activation gate is ignored while stopping or waiting for all, since those loops
    // would otherwise never end.
    if (!(flags & (kStopping | kWaitingForAll)) && !operation->GetAllowSceneActivation())
        return false;

    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // Removed before its activation, so that scene code which waits for operations from within
        // Awake does not meet this one again.
        m_IntegrationList.erase(m_IntegrationList.begin());
    }
    operation->IntegrateMainThread();
    // Releases the loading thread waiting in PerformNextOperation. AllowParallelIntegration has to
    // give the same answer in both places, or the semaphore's count goes wrong.
    if (!operation->AllowParallelIntegration())
        m_IntegrationSemaphore.Signal();
    // The status is set first so that completion callbacks see a finished operation; the release
    // comes last because it may destroy it.
    operation->SetStatus(PreloadManagerOperation::kDone);
    operation->InvokeCompletion();
    operation->Release();
    return true;
}

// Gives the milliseconds per frame for the loading thread's own priority, so changing that
// priority also changes the main thread's share: 2 gives 10 ms, 4 gives 50 ms.
int PreloadManager::GetBudgetForPriority(int priority)
{
    switch (priority)
    {
    case 0: return 2;
    case 1: return 4;
    case 2: return 10;
    case 3: return 4;
    case 4: return 50;
    default: return 4;
    }
}

bool PreloadManager::AnyMustCompleteNextFrame()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (const auto* list : {&m_Queue, &m_IntegrationList})
    {
        for (PreloadManagerOperation* operation : *list)
        {
            if (operation->MustCompleteNextFrame())
                return true;
        }
    }
    return false;
}

void PreloadManager::IntegrateQueuedOperations()
{
    // The wait runs with the mutex released: the loading thread needs it to
    // take the operations waited for.
    if (AnyMustCompleteNextFrame())
    {
        WaitForAllOperations();
        return;
    }
    const int budgetMs = GetBudgetForPriority(m_Thread.GetPriority());
    const auto start = std::chrono::steady_clock::now();
    int remainingMs = budgetMs;
    // The first call is made whatever the time. With a budget of 4 ms, 1.5 ms spent counts as 1
    // and leaves 3 for the next operation; after 4 ms nothing is left and the loop ends.
    while (IntegrateOneOperation(0, remainingMs))
    {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        remainingMs = budgetMs - int(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1000000);
        if (remainingMs < 1)
            break;
    }
}

void PreloadManager::WaitForAllOperations()
{
    // The operations queued while it waits (a scene whose Awake or
    // OnLevelWasLoaded asks for another load) are left to the next frame's
    // integration: waiting for them as well would never end for a scene
    // that loads a scene, itself say, as it wakes.
    std::vector<PreloadManagerOperation*> waited;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        for (const auto* list : {&m_Queue, &m_IntegrationList})
            for (PreloadManagerOperation* operation : *list)
            {
                // The extra reference keeps the operation alive after its completion, so its
                // status can still be read.
                operation->Retain();
                waited.push_back(operation);
            }
    }
    const auto pending = [&] {
        return std::any_of(waited.begin(), waited.end(), [](const PreloadManagerOperation* operation) {
            return operation->GetStatus() != PreloadManagerOperation::kDone;
        });
    };
    const ThreadPriority previous = m_Thread.GetPriority();
    // The loading thread runs at the highest priority while the main thread depends on it, and
    // gets its old priority back afterwards.
    m_Thread.SetPriority(kHighestPriority);
    while (pending())
    {
        // An operation queued meanwhile can still be completed here if its priority puts it ahead
        // of the awaited ones.
        IntegrateOneOperation(kWaitingForAll, kUnlimitedBudgetMs);
        Thread::Sleep(0.01);
        Thread::Sleep(0.001);
    }
    m_Thread.SetPriority(previous);
    for (PreloadManagerOperation* operation : waited)
        operation->Release();
}

void PreloadManager::Stop()
{
    m_Thread.SignalQuit();
    m_QueueSemaphore->Signal();
    for (;;)
    {
        bool hasHead;
        {
            std::lock_guard<std::recursive_mutex> lock(m_Mutex);
            hasHead = !m_IntegrationList.empty();
        }
        // Integration goes on until the thread has ended and the list is empty. The thread may be
        // blocked until its operation is integrated, so waiting for its exit straight away could
        // hang.
        if (!m_Thread.IsRunning() && !hasHead)
            break;
        IntegrateOneOperation(kStopping, kUnlimitedBudgetMs);
        Thread::Sleep(0.01);
    }
    m_Thread.WaitForExit();
    // A new semaphore drops the quit signal and those of operations never taken, so a thread
    // started later does not wake for them.
    m_QueueSemaphore = std::make_unique<Semaphore>();

    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    for (PreloadManagerOperation* operation : m_Queue)
    {
        // These operations were never performed, so their callbacks are cancelled before the
        // queue's reference is dropped.
        operation->CancelCompletionCallback();
        operation->Release();
    }
    m_Queue.clear();
    m_ScriptingDomain = nullptr;
}

bool PreloadManagerOperation::IsDone() const
{
    // An integrated operation still counts as unfinished while procedural materials are being
    // generated.
    return GetStatus() == kDone && !IsProceduralProcessing();
}
