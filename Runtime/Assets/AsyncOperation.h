#pragma once
// AsyncOperation: one unit of work of the preload thread. The preload thread
// runs Perform (reading objects under the persistent manager's lock); the
// main thread then integrates what was read, a little each frame, until
// IntegrateMainThread reports it done.
//
// Threading: Perform on the preload thread, everything else on the main
// thread; the progress value is read from either.
// Ownership: reference counted, the count starts at 1 (the creator's); the
// preload manager holds one more while the operation is queued. At zero the
// operation deletes itself.
#include <atomic>

class Object;

class AsyncOperation
{
public:
    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    void Retain() { m_References.fetch_add(1); }
    void Release()
    {
        if (m_References.fetch_sub(1) == 1)
            delete this;
    }

    virtual void Perform() = 0;
    // Integrates within the time budget (milliseconds; < 0 means no limit);
    // true once everything is integrated.
    virtual bool IntegrateMainThread(double budgetMs) = 0;

    float GetProgress() const { return m_Progress.load(); }
    bool IsDone() const { return m_Done.load(); }
    // The one waiter told when the operation completes (a yielding
    // coroutine): the callback gets the behaviour (kept by instance ID, 0 for
    // none) and the user data; the clean-up gets the user data. All null
    // clears it. Main thread only.
    using CompletionCallback = void (*)(Object* behaviour, void* userData);
    using CompletionCleanup = void (*)(void* userData);
    void SetCompletionCallback(CompletionCallback callback, Object* behaviour, void* userData, CompletionCleanup cleanup);
    bool HasCompletionCallback() const { return m_CompletionCallback != nullptr; }

    // The next update finishes every queued operation at once.
    bool GetCompleteNextFrame() const { return m_CompleteNextFrame; }
    void SetCompleteNextFrame(bool value) { m_CompleteNextFrame = value; }

protected:
    virtual ~AsyncOperation() = default;
    void SetProgress(float value) { m_Progress.store(value); }
    void SetDone() { m_Done.store(true); }

private:
    std::atomic<int> m_References{1};
    std::atomic<float> m_Progress{0.0f};
    std::atomic<bool> m_Done{false};
    bool m_CompleteNextFrame = false;
    CompletionCallback m_CompletionCallback = nullptr;
    int m_CompletionBehaviourID = 0;
    void* m_CompletionUserData = nullptr;
    CompletionCleanup m_CompletionCleanup = nullptr;
};
