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
//
// Calls run in the order of their due time, calls of equal time in the
// order added. They are kept in two vectors, each in that order: the
// next-frame list holds the calls that run once in the next frame's passes
// with no delay (a coroutine's resume after yielding, nearly every call) and
// that are due no earlier than the last one of the next-frame lists (this
// one and the waiter list below), so adding is an append
// and a pass runs a prefix of it; every other call goes to the sorted queue.
// A pass merges the two by (time, order added), so the run order is the one
// a single sorted queue would give. It walks both by index, marks the calls
// it runs as spent and drops them once at its end; the next-frame list's
// run records stay at its front until they outnumber the rest, so a pass
// does not move the calls added during it. No record is allocated on its
// own.
//
// A call may name where its object's pointer lives (a field the
// object's owner clears when it lets the object go): while that pointer is
// set and the object still carries the call's instance ID, the pass takes
// the object from there instead of looking the ID up.
//
// A caller that waits for the next frame over and over (a coroutine between
// its steps) may carry its call itself in a NextFrameWaiter: the waiter
// list then holds only a pointer to it, so waiting builds no record. The
// list is cut into runs of waiters queued one after another at one time and
// frame with nothing else queued between them; a run keeps that time, that
// frame and its first order, and its entries number their orders by
// position, so a waiter's entry is its pointer alone. The waiter list is a second next-frame list: the three
// vectors are merged by (time, one order count), so a waiter runs, is
// cancelled and is released exactly where the same next-frame call would.
// Waiters queued since a pass began wait apart, after the list, and the
// next pass takes them over, whole when it holds nothing else: a pass
// neither grows the list it walks nor moves entries. A waiter's resume may
// queue it again (a coroutine's plain yield) and go on with the waiters
// after it that it resumes the same way, in one call.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "Runtime/Objects/Managers/GameManager.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"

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

struct NextFrameWaiter;
class DelayedCallManager;
// What a pass calls to run a waiter: the same as calling its callback with
// NextFrameWaiterObject(waiter) and userData when that object is set, then
// its clean-up. The waiter is no longer queued; it may be queued again, or
// freed once the call is done. The resume finds the object itself, so one
// that knows where its object lives checks it once. It may queue the
// waiter again through calls.RequeueWaiter as its last act with it (a
// coroutine's plain yield), and then go on with the waiters after it that
// share its resume (calls.TakeNextWaiter), so that a run of like waiters
// costs one call.
typedef void (*NextFrameResume)(NextFrameWaiter& waiter, DelayedCallManager& calls);
// The resume that calls the waiter's callback and clean-up.
void RunNextFrameWaiter(NextFrameWaiter& waiter, DelayedCallManager& calls);
// The object a queued waiter's call goes to: the one at `liveObject` while
// it carries the waiter's instance ID, else the one the ID names; null
// when it is gone.
Object* NextFrameWaiterObject(const NextFrameWaiter& waiter);

// A next-frame call carried by its caller. The caller sets the fields
// marked "once" and keeps the waiter alive while it is queued; the manager
// writes the rest. It is queued at most once at a time. A pass runs it
// through `resume`, in one call; cancels and the teardown use the callback
// and the clean-up, as for any call.
// The fields a pass reads come first, so that a caller can keep them on
// one cache line with its own and leave the rest on the next.
struct NextFrameWaiter
{
    NextFrameResume resume = RunNextFrameWaiter;  // once; must do what the callback and clean-up do
    int object = 0;                          // instance ID when queued
    bool queued = false;                     // in the waiter list
    DelayedCallFunction callback = nullptr;  // once; run with (object, userData)
    DelayedCallCleanup cleanup = nullptr;    // once; may be null
    void* userData = nullptr;                // once
    Object* const* liveObject = nullptr;     // once; where the object's pointer lives, or null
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
    // `liveObject`, when given, points at the object's pointer (see above);
    // it must outlive the call.
    bool AddDelayedCall(DelayedCallFunction callback, int objectID, void* userData, DelayedCallCleanup cleanup,
                        int mode, float delay, float repeatRate, Object* const* liveObject = nullptr);
    // AddDelayedCall(callback, objectID, userData, cleanup,
    // kDelayedCallFrame | kDelayedCallWaitForNextFrame, 0, 0): runs once in
    // the next frame's passes.
    void AddNextFrameCall(DelayedCallFunction callback, int objectID, void* userData, DelayedCallCleanup cleanup,
                          Object* const* liveObject = nullptr);
    // The same next-frame call carried by `waiter` (see NextFrameWaiter),
    // bound to `objectID`; a waiter already queued gets a record instead.
    void AddNextFrameWaiter(NextFrameWaiter& waiter, int objectID);  // inline: on every coroutine step
    // Cancels the object's calls of `callback` (those the predicate accepts,
    // when one is given); each cancelled call runs its clean-up only.
    void CancelDelayedCall(int objectID, DelayedCallFunction callback, DelayedCallPredicate predicate,
                           void* predicateData);
    void CancelDelayedCalls(int objectID, DelayedCallFunction callbackA, DelayedCallFunction callbackB);
    // One pass: runs the due calls whose mode shares a bit with `mask`.
    virtual void Update(int mask);

    // Inside a waiter's resume only (see NextFrameResume). RequeueWaiter is
    // AddNextFrameWaiter(waiter, waiter.object) for the waiter being resumed
    // (it is not queued). TakeNextWaiter: the pass's next waiter when it is
    // due now, goes before every other call and has `resume`; it is then no
    // longer queued and the pass is past it. Null otherwise: the resume
    // returns and the pass goes on.
    void RequeueWaiter(NextFrameWaiter& waiter);
    NextFrameWaiter* TakeNextWaiter(NextFrameResume resume);

    size_t GetCallCount() const
    {
        return m_Calls.size() - m_SpentCount + m_FrameCalls.size() - m_FrameHead - m_FrameSpentCount +
               m_Waiters.entries.size() - m_WaiterHead - m_WaiterSpentCount + m_NewWaiters.entries.size() -
               m_NewWaiterSpentCount;
    }

    static void RegisterClass();

private:
    struct Record
    {
        double time;           // due time, seconds on the clock chosen at scheduling
        uint64_t order;        // m_AddCount when added: breaks ties of equal time
        int frame;             // earliest frame count; -1 = any
        float repeatRate;      // seconds added after each run; 0 runs once
        void* userData;        // owned by the caller, released by cleanup
        DelayedCallFunction callback;
        DelayedCallCleanup cleanup;  // may be null
        Object* const* liveObject;  // where the object's pointer lives, or null: look `object` up
        int object;            // instance ID, 0 for none
        int mode;
        int timeStamp;         // m_TimeStamp when added
        bool spent;            // ran or cancelled; dropped at the next squeeze
    };
    typedef std::vector<Record> Container;
    // Waiters queued one after another at one time and frame, with no other
    // call queued between them: the entry `begin + i` has order `order + i`.
    struct WaiterRun
    {
        double time;     // as Record::time
        uint64_t order;  // the order of its first entry
        size_t begin;    // its first entry's index; it ends where the next run begins
        int frame;       // as Record::frame
    };
    // A waiter list: its entries (past the head, a null one is spent:
    // cancelled) and their runs, which cover them all, none empty.
    struct WaiterList
    {
        std::vector<NextFrameWaiter*> entries;
        std::vector<WaiterRun> runs;
    };
    static constexpr size_t kNoWalk = size_t(-1);
    // The (time, order) key of a call, for comparing with KeyBefore.
    struct WalkKey
    {
        double time;
        uint64_t order;
    };

    static bool Before(const Record& a, const Record& b) { return KeyBefore(a, b); }
    // Before for any two of Record, WaiterEntry and a walk key.
    template<class A, class B> static bool KeyBefore(const A& a, const B& b)
    {
        return a.time < b.time || (a.time == b.time && a.order < b.order);
    }
    // Where a next-frame call added now goes: the frame clock's time and
    // the frame it runs in.
    struct FrameSlot
    {
        double time;
        int frame;
    };
    static FrameSlot NextFrameSlot();
    // Whether a next-frame call due at `time` keeps both next-frame lists
    // in the order added when appended.
    bool AppendsToFrameLists(double time) const;
    // The index of the run that holds entry `index` of `list`.
    static size_t RunOf(const WaiterList& list, size_t index);
    static size_t RunEnd(const WaiterList& list, size_t run);
    // The (time, order) key of entry `index` of `list`.
    static WalkKey WaiterKey(const WaiterList& list, size_t index);
    // Calls visit(entry, key, frame) for each live entry of `list` from `head` on, in order.
    template<class Visit> static void ForEachWaiter(WaiterList& list, size_t head, Visit visit);
    // Drops the entries before `head` and the spent ones; the others keep their order.
    static void CompactWaiters(WaiterList& list, size_t head);
    // The record a queued waiter stands for (queued before any pass to come).
    static Record RecordOf(const NextFrameWaiter& waiter, const WalkKey& key, int frame);
    // Marks a waiter entry spent and lets go of its waiter; spentCount as for MarkSpent.
    static void MarkWaiterSpent(NextFrameWaiter*& entry, size_t& spentCount);
    // The first live entry of `list` at or after `begin` whose key comes after `last`.
    static size_t FirstWaiterAfter(const WaiterList& list, size_t begin, const WalkKey& last);
    // Moves m_WaiterHead past the spent entries there.
    void SkipSpentWaiterHead();
    // Teardown: moves the waiter list's entries into the queue as records.
    void MoveWaitersToQueue();
    // Merges records sorted by (time, order) into the queue.
    void MergeIntoQueue(const Container& records);
    // Inserts into the queue after every record of the same or an earlier time.
    void Insert(const Record& record);
    // Marks a record spent (it stays in place until Squeeze); spentCount:
    // the spent count of the vector that holds it.
    static void MarkSpent(Record& record, size_t& spentCount);
    // The first record at or after `index` that is not spent.
    static size_t SkipSpent(const Container& calls, size_t index);
    // Drops the spent records of both vectors, keeping the order of the others.
    void Squeeze();
    // After a pass: drops a next-frame list's run entries (its first `head`)
    // once they are all of it or outnumber the rest three to one.
    template<class List> static void DropRunEntries(List& list, size_t& head);
    static void DropRunEntries(WaiterList& list, size_t& head);
    // Runs one record of a pass (already marked spent): its repeat is queued
    // first, then the call when its object lives, then the clean-up.
    void RunInPass(const Record& record, int frameCount);
    // Whether an insert during a pass at `index` of m_Calls lands behind the
    // position a single sorted queue's walk would have (so the walk skips it).
    bool InsertsBehindWalk(const Record& record, size_t index) const;
    // Runs the waiter list's entries from m_WaiterHead, the first of which
    // the walk chose, for as long as they go first, within the run of the
    // first (the walk comes back for the next run). True when one is not
    // due yet, which ends the next-frame walk.
    bool RunWaiters(double curTime, int frameCount);
    // Both adds' end: the waiter, due at `slot` and bound to its `object`,
    // joins the entries queued since the pass began; a slot before the
    // lists' end (the frame clock went back) queues a record instead.
    void AppendWaiter(NextFrameWaiter& waiter, FrameSlot slot);
    // AppendWaiter when the waiter cannot join the open run (it reads the
    // slot again, so the common path keeps no copy of it for this call).
    void AppendWaiterInNewRun(NextFrameWaiter& waiter);
    // The order of a call added now (m_AddCount, after the open run's
    // entries): every call but a waiter joining the open run takes one,
    // which ends the open run.
    uint64_t TakeOrder();
    // m_AddCount passes the open run's entries, which no longer take orders.
    void CloseOpenRun();
    // At the start of a pass: the entries queued since the last one join the waiter list.
    void JoinNewWaiters();
    // The time of the last entry past the head of either next-frame list,
    // -infinity when neither has one: after anything but an append.
    void FindFrameListsEnd();
    template<class Matches> void CancelMatching(Matches matches);
    void Teardown();

    Container m_Calls;       // sorted by (time, order)
    Container m_FrameCalls;  // the next-frame list, sorted by (time, order)
    size_t m_SpentCount = 0;       // spent records in m_Calls
    size_t m_FrameSpentCount = 0;  // spent records in m_FrameCalls, past m_FrameHead
    size_t m_FrameHead = 0;        // m_FrameCalls' front records that ran in an earlier pass
    WaiterList m_Waiters;                // the waiter list, sorted by (time, order)
    size_t m_WaiterSpentCount = 0;       // spent entries in m_Waiters, past m_WaiterHead
    // m_Waiters' front entries that ran, in an earlier pass or in this one:
    // in a pass it is the walk's position in m_Waiters. Run entries keep
    // their key and a waiter pointer that nothing follows (the waiter may
    // be gone), so running one writes only the head.
    size_t m_WaiterHead = 0;
    // The entries queued since the last pass began, which sort after all of
    // m_Waiters: a pass walks only m_Waiters, so the list it walks does not
    // grow, and it takes these over whole when it holds nothing else (no
    // entry is moved).
    WaiterList m_NewWaiters;
    size_t m_NewWaiterSpentCount = 0;   // spent entries in m_NewWaiters
    static constexpr int kNoOpenRun = std::numeric_limits<int>::min();  // as OpenRun::frame: none is open
    // The last run of m_NewWaiters, which a waiter appended at its time and
    // frame joins while no other call has taken an order since (TakeOrder
    // closes it). Its entries number their orders by position, so joining
    // it takes none: m_AddCount passes them when it closes.
    struct OpenRun
    {
        double time = 0.0;
        int frame = kNoOpenRun;
    };
    OpenRun m_OpenRun;
    uint64_t m_AddCount = 0;
    int m_TimeStamp = 0;
    // The walk's position: in a pass, the record it looks at next in each
    // vector (fixed before each call runs; m_WaiterHead for the waiter
    // list); in the teardown, the record of m_Calls being released.
    size_t m_Next = kNoWalk;
    size_t m_FrameNext = kNoWalk;
    bool m_FrameWalkDone = false;  // the pass runs no more next-frame calls (of either list)
    // In a run of waiters: the key of the walk is the running entry's (the
    // one before m_WaiterHead), and the run stops before m_WaiterLimit,
    // which an insert into the queue sets to 0 (the walk then looks again).
    bool m_WalkInWaiters = false;
    size_t m_WaiterLimit = 0;
    double m_WalkTime = 0.0;       // else the key of the record the pass looked at last
    uint64_t m_WalkOrder = 0;
    // The latest time of both next-frame lists' entries past their heads
    // (see FindFrameListsEnd); a next-frame call due no earlier appends.
    double m_FrameListsEnd = -std::numeric_limits<double>::infinity();
};

inline bool DelayedCallManager::AppendsToFrameLists(double time) const
{
    // Both lists stay sorted by time in the order added (a clock that went
    // back sends the call to the queue), so together they run in that order.
    return !(time < m_FrameListsEnd);
}

inline DelayedCallManager::FrameSlot DelayedCallManager::NextFrameSlot()
{
    TimeManager* time = GetTimeManagerPtr();
    return time ? FrameSlot{time->GetFrameTime(), time->GetFrameCount() + 1} : FrameSlot{0.0, 1};
}

[[gnu::always_inline]] inline void DelayedCallManager::AddNextFrameWaiter(NextFrameWaiter& waiter, int objectID)
{
    const FrameSlot slot = NextFrameSlot();
    if (waiter.queued)
        return AddNextFrameCall(waiter.callback, objectID, waiter.userData, waiter.cleanup, waiter.liveObject);
    waiter.object = objectID;
    AppendWaiter(waiter, slot);
}

[[gnu::always_inline]] inline void DelayedCallManager::RequeueWaiter(NextFrameWaiter& waiter)
{
    AppendWaiter(waiter, NextFrameSlot());
}

[[gnu::always_inline]] inline void DelayedCallManager::AppendWaiter(NextFrameWaiter& waiter, FrameSlot slot)
{
    // The open run's waiters are the last next-frame calls queued, so one
    // joining it keeps both next-frame lists in the order added.
    if (slot.frame != m_OpenRun.frame || slot.time != m_OpenRun.time) [[unlikely]]
        return AppendWaiterInNewRun(waiter);
    waiter.queued = true;
    m_NewWaiters.entries.push_back(&waiter);
}

[[gnu::always_inline]] inline NextFrameWaiter* DelayedCallManager::TakeNextWaiter(NextFrameResume resume)
{
    // The list does not grow during a pass; a cancel only clears entries.
    NextFrameWaiter* const* const entries = m_Waiters.entries.data();
    for (size_t next = m_WaiterHead; next < m_WaiterLimit; m_WaiterHead = ++next)
    {
        NextFrameWaiter* const waiter = entries[next];
        if (!waiter)  // cancelled: passed over
        {
            --m_WaiterSpentCount;
            continue;
        }
        if (resume && waiter->resume != resume)  // null: any resume (the pass's own walk)
            return nullptr;
        // Past the head, the entry is a run entry: it stays as it is.
        waiter->queued = false;
        m_WaiterHead = next + 1;
        return waiter;
    }
    return nullptr;
}

// The manager of context slot 8. Inline: every coroutine step schedules through it.
inline DelayedCallManager& GetDelayedCallManager()
{
    return *static_cast<DelayedCallManager*>(GetManagerContext().GetManager(kDelayedCallManagerSlot));
}

// Destroys the object once `delay` seconds have passed on the earlier of the
// two clocks, or when the manager is torn down.
void DestroyObjectDelayed(Object* object, float delay);
void DelayedDestroyCallback(Object* object, void* userData);
