#pragma once
// The task the kit runs when a simulation step has finished: it raises a
// done flag the main thread reads while it helps with queued jobs, and may
// block on once nothing is left to help with.
// Threading: run on a job thread (or the main thread); read and waited for
// on the main thread.
#include <atomic>

#include "Kits/Physics3D/Physics3DCallbacks.h"

class CompletionTask : public physics3d::Task
{
public:
    void run() override
    {
        m_Done.store(true, std::memory_order_release);
        m_Done.notify_all();
    }
    const char* getName() const override { return "Completion Task"; }
    void Reset() { m_Done.store(false, std::memory_order_relaxed); }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    void WaitUntilDone() const { m_Done.wait(false, std::memory_order_acquire); }

private:
    std::atomic<bool> m_Done{false};
};
