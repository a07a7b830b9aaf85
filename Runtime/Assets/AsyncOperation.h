#pragma once
// AsyncOperation: work that may take longer than a frame, which script code
// polls or yields on. Work on serialized files goes through the preload
// manager as a PreloadManagerOperation; other asynchronous requests derive
// from this class directly.
//
// A waiter (the coroutine that yielded the operation) leaves a completion
// callback with the instance ID of its behaviour and a clean-up callback;
// completion calls the first (only while the behaviour still exists), then
// the second; cancelling calls only the clean-up.
//
// Threading: reference counting from any thread; callbacks are set and run
// on the main thread.
// Ownership: reference counted, 1 at construction (the creator's). The last
// Release deletes the operation, on whichever thread drops it.
#include <atomic>

class Object;

class AsyncOperation
{
public:
    typedef void (*CompletionCallback)(Object* behaviour, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    void Retain() { m_References.fetch_add(1, std::memory_order_acq_rel); }
    void Release()
    {
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual int GetPriority() const { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() const { return true; }
    virtual void SetAllowSceneActivation(bool) {}

    // behaviourInstanceID: the waiting behaviour (0: none).
    void SetCoroutineCallback(CompletionCallback completion, int behaviourInstanceID, void* userData,
                              CleanupCallback cleanup);
    bool HasCompletionCallback() const { return m_Completion != nullptr; }
    // The completion callback (when its behaviour still exists), then the clean-up.
    void InvokeCompletion();
    // Only the clean-up callback; the completion callback is dropped.
    void CancelCompletionCallback();

protected:
    virtual ~AsyncOperation() = default;

private:
    std::atomic<int> m_References{1};
    CompletionCallback m_Completion = nullptr;
    CleanupCallback m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int m_BehaviourInstanceID = 0;
};
