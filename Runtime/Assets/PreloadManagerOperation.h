#pragma once
// PreloadManagerOperation: an asynchronous operation the preload manager runs
// in two halves. Perform runs on the loading thread; integration runs on the
// main thread, a time slice per frame (IntegrateTimeSliced, which may
// overlap Perform), then once IntegrateMainThread when the operation
// completes.
//
// Status is the handshake between the halves: 0 queued, 1 performed (the
// loading thread's half is done), 2 done. Each change is published with a
// release store, so the main thread sees everything Perform wrote once it
// reads 1.
//
// Threading: Perform on the loading thread; everything else on the main
// thread; status, priority and progress readable from either.
// Ownership: see AsyncOperation; the preload manager's lists hold one
// reference each.
#include <atomic>

#include "Runtime/Assets/AsyncOperation.h"

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum Status
    {
        kQueued = 0,
        kPerformed = 1,
        kDone = 2,
    };

    // Done once integrated and no procedural material it loaded still generates.
    bool IsDone() const override;
    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }
    int GetPriority() const override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // The loading thread's half.
    virtual void Perform() = 0;
    // Main-thread work within the budget (milliseconds); true when the
    // operation may complete.
    virtual bool IntegrateTimeSliced(int /*budgetMs*/) { return true; }
    // The final main-thread work, run once when the operation completes.
    virtual void IntegrateMainThread() {}
    // True: the next frame's integration finishes every operation.
    virtual bool MustCompleteNextFrame() const { return false; }
    // False: the loading thread takes nothing else from the end of Perform
    // until IntegrateMainThread has run.
    virtual bool AllowParallelIntegration() const { return true; }

    Status GetStatus() const { return Status(m_Status.load(std::memory_order_acquire)); }
    void SetStatus(Status status) { m_Status.store(status, std::memory_order_release); }

protected:
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }

private:
    std::atomic<int> m_Status{kQueued};
    std::atomic<int> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};
