#pragma once
// DelayedCallManager: pending calls bound to objects by instance ID, ordered
// by due time, run at fixed points of the frame chosen by a mode mask
// (coroutine resumes, a script's start call, destruction after a delay).
// A call whose object is gone when it comes due only runs its clean-up.
// Delays and repeat rates must be finite numbers: anything else is refused
// (it would break the time order and block every later call).
//
// Threading: main thread only; nothing is locked. Callbacks may add and
// cancel calls, including the one running and the one after it.

#include <set>

#include "Runtime/Objects/Managers/GameManager.h"

typedef void (*DelayedCallFunction)(Object* object, void* userData);
typedef void (*DelayedCallCleanup)(void* userData);
typedef bool (*DelayedCallPredicate)(void* userData, void* predicateData);

enum DelayedCallMode
{
    kDelayedCallFixedStep = 1,         // fixed-step clock; runs in every fixed step
    kDelayedCallFrame = 2,             // frame clock; runs after Update and after LateUpdate
    kDelayedCallFrameStart = 4,        // runs at the start of each frame, after input
    kDelayedCallWaitForNextFrame = 8,  // not before the next frame (also after each repeat)
    kDelayedCallAfterSceneLoad = 16,   // runs after a scene load has completed
    kDelayedCallEndOfFrame = 32,       // runs at the end of the frame, after rendering
    kDelayedCallAtTeardown = 64,       // still runs when the manager is torn down
};

class DelayedCallManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = 98;

    DelayedCallManager(MemLabelIdentifier label, int mode);
    // Frees every record without calling anything.
    ~DelayedCallManager() override;
    // Runs the teardown (see the .cpp), then the manager clean-up.
    void CleanupBeforeDestroy() override;
    int GetClassID() const override { return kClassID; }

    // Schedules a call; false (after running `cleanup`) when the delay or
    // the repeat rate is not a finite number. A repeat rate of 0 runs once.
    bool AddDelayedCall(DelayedCallFunction callback, int objectID, void* userData, DelayedCallCleanup cleanup,
                        int mode, float delay, float repeatRate);
    // Cancels the object's calls of `callback` (those the predicate accepts,
    // when one is given); each cancelled call runs its clean-up only.
    void CancelDelayedCall(int objectID, DelayedCallFunction callback, DelayedCallPredicate predicate,
                           void* predicateData);
    void CancelDelayedCalls(int objectID, DelayedCallFunction callbackA, DelayedCallFunction callbackB);
    // One pass: runs the due calls whose mode shares a bit with `mask`.
    virtual void Update(int mask);

    size_t GetCallCount() const { return m_Calls.size(); }

    static void RegisterClass();

private:
    struct Record
    {
        double time;           // due time, seconds on the clock chosen at scheduling
        int frame;             // earliest frame count; -1 = any
        float repeatRate;      // seconds added after each run; 0 runs once
        void* userData;        // owned by the caller, released by cleanup
        DelayedCallFunction callback;
        DelayedCallCleanup cleanup;  // may be null
        int object;            // instance ID, 0 for none
        int mode;
        int timeStamp;         // m_TimeStamp when added
    };
    struct EarlierTime
    {
        bool operator()(const Record& a, const Record& b) const { return a.time < b.time; }
    };
    typedef std::multiset<Record, EarlierTime> Container;

    // Erases a record, first moving m_Next past it so a running walk stays valid.
    void RemoveRecord(Container::iterator record);
    template<class Matches> void CancelMatching(Matches matches);
    void Teardown();

    Container m_Calls;
    int m_TimeStamp = 0;
    Container::iterator m_Next;
};

// The manager of context slot 8.
DelayedCallManager& GetDelayedCallManager();

// Destroys the object once `delay` seconds have passed on the earlier of the
// two clocks, or when the manager is torn down.
void DestroyObjectDelayed(Object* object, float delay);
void DelayedDestroyCallback(Object* object, void* userData);
