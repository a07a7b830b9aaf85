#include "Runtime/Objects/Managers/DelayedCallManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <vector>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectLog.h"
#include "Runtime/Objects/ObjectServices.h"

namespace
{
struct Clock
{
    double fixedTime = 0.0;
    double frameTime = 0.0;
    double curTime = 0.0;
    int frameCount = 0;
};

Clock ReadClock()
{
    Clock clock;
    if (TimeManager* time = GetTimeManagerPtr())
    {
        clock.fixedTime = time->GetFixedTime();
        clock.frameTime = time->GetFrameTime();
        clock.curTime = time->GetCurTime();
        clock.frameCount = time->GetFrameCount();
    }
    return clock;
}

// The mode of the calls the next-frame list holds.
constexpr int kNextFrameListMode = kDelayedCallFrame | kDelayedCallWaitForNextFrame;

double BaseTime(const Clock& clock, int mode)
{
    if (mode & kDelayedCallFrame)
        return mode & kDelayedCallFixedStep ? std::min(clock.fixedTime, clock.frameTime) : clock.frameTime;
    if (mode & kDelayedCallFixedStep)
        return clock.fixedTime;
    return clock.curTime;
}

// Runs a call that does not repeat (a record or a waiter): the callback
// when its object lives, then the clean-up.
template<class Call>
[[gnu::always_inline]] inline void RunOnce(Object* object, const Call& call)
{
    // Copies first: the call may grow the list the record lies in, or queue its waiter again.
    const DelayedCallFunction callback = call.callback;
    const DelayedCallCleanup cleanup = call.cleanup;
    void* const userData = call.userData;
    if (object)
        callback(object, userData);
    if (cleanup)
        cleanup(userData);
}

// The object a call is bound to, or null when it is gone.
template<class Call>
[[gnu::always_inline]] inline Object* ObjectOf(const Call& call)
{
    // An object let go of has its pointer cleared, or its ID taken off when it is released.
    if (call.liveObject)
        if (Object* object = *call.liveObject; object && object->GetInstanceID() == call.object)
            return object;
    return FindInInstanceIDMap(call.object);
}
}

Object* NextFrameWaiterObject(const NextFrameWaiter& waiter)
{
    return ObjectOf(waiter);
}

void RunNextFrameWaiter(NextFrameWaiter& waiter, DelayedCallManager&)
{
    RunOnce(ObjectOf(waiter), waiter);
}

DelayedCallManager::DelayedCallManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}

DelayedCallManager::~DelayedCallManager() = default;

bool DelayedCallManager::AddDelayedCall(DelayedCallFunction callback, int objectID, void* userData,
                                        DelayedCallCleanup cleanup, int mode, float delay, float repeatRate,
                                        Object* const* liveObject)
{
    if (!std::isfinite(delay) || !std::isfinite(repeatRate))
    {
        ObjectLogError("A delayed call needs a finite delay and repeat rate; the call is dropped.", objectID);
        if (cleanup)
            cleanup(userData);
        return false;
    }
    if (mode == kNextFrameListMode && delay == 0.0f && repeatRate == 0.0f)
    {
        AddNextFrameCall(callback, objectID, userData, cleanup, liveObject);
        return true;
    }
    Clock clock = ReadClock();
    Record record;
    record.time = BaseTime(clock, mode) + double(delay);
    record.frame = mode & kDelayedCallWaitForNextFrame ? clock.frameCount + 1 : -1;
    record.repeatRate = repeatRate;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.liveObject = liveObject;
    record.object = objectID;
    record.mode = mode;
    record.timeStamp = m_TimeStamp;
    record.spent = false;
    record.order = TakeOrder();
    Insert(record);
    return true;
}

void DelayedCallManager::AddNextFrameCall(DelayedCallFunction callback, int objectID, void* userData,
                                          DelayedCallCleanup cleanup, Object* const* liveObject)
{
    const FrameSlot slot = NextFrameSlot();
    const uint64_t order = TakeOrder();
    // Built in place: the common case is an append.
    if (AppendsToFrameLists(slot.time))
    {
        m_FrameListsEnd = slot.time;
        m_FrameCalls.emplace_back(slot.time, order, slot.frame, 0.0f, userData, callback, cleanup, liveObject, objectID,
                                  kNextFrameListMode, m_TimeStamp, false);
    }
    else  // the frame clock went back: the sorted queue keeps the order
        Insert(Record{slot.time, order, slot.frame, 0.0f, userData, callback, cleanup, liveObject, objectID,
                      kNextFrameListMode, m_TimeStamp, false});
}

size_t DelayedCallManager::RunOf(const WaiterList& list, size_t index)
{
    const auto after = std::upper_bound(list.runs.begin(), list.runs.end(), index,
                                        [](size_t i, const WaiterRun& run) { return i < run.begin; });
    return size_t(after - list.runs.begin()) - 1;
}

inline size_t DelayedCallManager::RunEnd(const WaiterList& list, size_t run)
{
    return run + 1 < list.runs.size() ? list.runs[run + 1].begin : list.entries.size();
}

DelayedCallManager::WalkKey DelayedCallManager::WaiterKey(const WaiterList& list, size_t index)
{
    const WaiterRun& run = list.runs[RunOf(list, index)];
    return WalkKey{run.time, run.order + (index - run.begin)};
}

template<class Visit>
void DelayedCallManager::ForEachWaiter(WaiterList& list, size_t head, Visit visit)
{
    for (size_t r = head < list.entries.size() ? RunOf(list, head) : list.runs.size(); r < list.runs.size(); ++r)
    {
        const WaiterRun run = list.runs[r];
        for (size_t i = std::max(head, run.begin), end = RunEnd(list, r); i < end; ++i)
            if (list.entries[i])
                visit(list.entries[i], WalkKey{run.time, run.order + (i - run.begin)}, run.frame);
    }
}

void DelayedCallManager::CompactWaiters(WaiterList& list, size_t head)
{
    // Orders are numbered by position; dropping an entry moves the orders
    // after it in its run down by one, which no other call holds (a run's
    // orders are given one after another), so every comparison stays.
    size_t kept = 0;
    size_t keptRuns = 0;
    for (size_t r = head < list.entries.size() ? RunOf(list, head) : list.runs.size(); r < list.runs.size(); ++r)
    {
        const WaiterRun run = list.runs[r];
        const size_t end = RunEnd(list, r);  // read before runs[keptRuns] (at most r) is written
        const size_t begin = kept;
        uint64_t firstOrder = 0;
        for (size_t i = std::max(head, run.begin); i < end; ++i)
        {
            if (!list.entries[i])
                continue;
            if (kept == begin)
                firstOrder = run.order + (i - run.begin);
            list.entries[kept++] = list.entries[i];
        }
        if (kept != begin)
            list.runs[keptRuns++] = WaiterRun{run.time, firstOrder, begin, run.frame};
    }
    list.entries.resize(kept);
    list.runs.resize(keptRuns);
}

DelayedCallManager::Record DelayedCallManager::RecordOf(const NextFrameWaiter& waiter, const WalkKey& key, int frame)
{
    return Record{key.time,       key.order,         frame,         0.0f,          waiter.userData,  waiter.callback,
                  waiter.cleanup, waiter.liveObject, waiter.object, kNextFrameListMode, 0, false};
}

inline void DelayedCallManager::MarkWaiterSpent(NextFrameWaiter*& entry, size_t& spentCount)
{
    entry->queued = false;
    entry = nullptr;
    ++spentCount;
}

size_t DelayedCallManager::FirstWaiterAfter(const WaiterList& list, size_t begin, const WalkKey& last)
{
    // Keys grow with the index: search for the first one after `last`.
    size_t low = begin;
    size_t high = list.entries.size();
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        if (KeyBefore(last, WaiterKey(list, middle)))
            high = middle;
        else
            low = middle + 1;
    }
    while (low < list.entries.size() && !list.entries[low])
        ++low;
    return low;
}

inline void DelayedCallManager::SkipSpentWaiterHead()
{
    for (; m_WaiterHead < m_Waiters.entries.size() && !m_Waiters.entries[m_WaiterHead]; ++m_WaiterHead)
        --m_WaiterSpentCount;
}

void DelayedCallManager::MoveWaitersToQueue()
{
    if (m_Waiters.entries.empty() && m_NewWaiters.entries.empty())
        return;
    CloseOpenRun();  // the moved records keep their orders
    Container moved;
    moved.reserve(m_Waiters.entries.size() + m_NewWaiters.entries.size());
    for (WaiterList* list : {&m_Waiters, &m_NewWaiters})
    {
        // The run entries before the head are left as they were.
        ForEachWaiter(*list, list == &m_Waiters ? m_WaiterHead : 0,
                      [&](NextFrameWaiter*& entry, const WalkKey& key, int frame) {
                          moved.push_back(RecordOf(*entry, key, frame));
                          entry->queued = false;
                      });
        list->entries.clear();
        list->runs.clear();
    }
    m_WaiterSpentCount = 0;
    m_NewWaiterSpentCount = 0;
    m_WaiterHead = 0;
    FindFrameListsEnd();
    MergeIntoQueue(moved);
}

uint64_t DelayedCallManager::TakeOrder()
{
    CloseOpenRun();
    return m_AddCount++;
}

void DelayedCallManager::CloseOpenRun()
{
    if (m_OpenRun.frame == kNoOpenRun)
        return;
    const WaiterRun& run = m_NewWaiters.runs.back();
    m_AddCount = run.order + (m_NewWaiters.entries.size() - run.begin);
    m_OpenRun.frame = kNoOpenRun;
}

void DelayedCallManager::AppendWaiterInNewRun(NextFrameWaiter& waiter)
{
    const FrameSlot slot = NextFrameSlot();
    if (!AppendsToFrameLists(slot.time))
        return AddNextFrameCall(waiter.callback, waiter.object, waiter.userData, waiter.cleanup, waiter.liveObject);
    CloseOpenRun();
    m_FrameListsEnd = slot.time;
    m_NewWaiters.runs.push_back(WaiterRun{slot.time, m_AddCount, m_NewWaiters.entries.size(), slot.frame});
    m_OpenRun = OpenRun{slot.time, slot.frame};
    waiter.queued = true;
    m_NewWaiters.entries.push_back(&waiter);
}

void DelayedCallManager::JoinNewWaiters()
{
    if (m_NewWaiters.entries.empty())
        return;
    CloseOpenRun();  // the joined entries keep their orders
    if (m_Waiters.entries.size() == m_WaiterHead)  // nothing else is left to run: the new entries are the list
    {
        std::swap(m_Waiters, m_NewWaiters);
        m_WaiterHead = 0;
        m_WaiterSpentCount = m_NewWaiterSpentCount;
    }
    else
    {
        const size_t offset = m_Waiters.entries.size();
        m_Waiters.entries.insert(m_Waiters.entries.end(), m_NewWaiters.entries.begin(), m_NewWaiters.entries.end());
        for (WaiterRun run : m_NewWaiters.runs)
        {
            run.begin += offset;
            m_Waiters.runs.push_back(run);
        }
        m_WaiterSpentCount += m_NewWaiterSpentCount;
    }
    m_NewWaiters.entries.clear();
    m_NewWaiters.runs.clear();
    m_NewWaiterSpentCount = 0;
}

void DelayedCallManager::FindFrameListsEnd()
{
    m_FrameListsEnd = -std::numeric_limits<double>::infinity();
    if (m_FrameCalls.size() != m_FrameHead)
        m_FrameListsEnd = m_FrameCalls.back().time;
    if (m_Waiters.entries.size() != m_WaiterHead)
        m_FrameListsEnd = std::max(m_FrameListsEnd, m_Waiters.runs.back().time);
    if (!m_NewWaiters.entries.empty())
        m_FrameListsEnd = std::max(m_FrameListsEnd, m_NewWaiters.runs.back().time);
}

void DelayedCallManager::MergeIntoQueue(const Container& records)
{
    Container merged;
    merged.reserve(m_Calls.size() + records.size());
    std::merge(m_Calls.begin(), m_Calls.end(), records.begin(), records.end(), std::back_inserter(merged), Before);
    m_Calls.swap(merged);
}

void DelayedCallManager::Insert(const Record& record)
{
    // Appending is the common case: a call due no earlier than every pending one.
    size_t index = m_Calls.size();
    if (!m_Calls.empty() && record.time < m_Calls.back().time)
        index = size_t(std::upper_bound(m_Calls.begin(), m_Calls.end(), record,
                                        [](const Record& a, const Record& b) { return a.time < b.time; }) -
                       m_Calls.begin());
    const bool behind = m_Next != kNoWalk && InsertsBehindWalk(record, index);
    m_WaiterLimit = 0;  // a run of waiters looks again whether this one goes first
    m_Calls.insert(m_Calls.begin() + std::ptrdiff_t(index), record);
    // A record slipped in behind the walk's position moves it on by one, so
    // the walk neither visits it nor loses its place.
    if (behind)
        ++m_Next;
}

bool DelayedCallManager::InsertsBehindWalk(const Record& record, size_t index) const
{
    if (index > m_Next)
        return false;
    // In one sorted queue the walk's position would be the earlier of the
    // queue's next record and the next-frame lists' first call after the
    // one looked at last; the record lands behind it unless that is a
    // next-frame call due no later than the record.
    const WalkKey last = m_WalkInWaiters ? WaiterKey(m_Waiters, m_WaiterHead - 1) : WalkKey{m_WalkTime, m_WalkOrder};
    const auto keyBefore = [](const auto& a, const auto& b) { return KeyBefore(a, b); };
    const size_t begin = std::min(m_FrameNext, m_FrameCalls.size());
    const size_t frameNext = SkipSpent(
        m_FrameCalls,
        size_t(std::upper_bound(m_FrameCalls.begin() + std::ptrdiff_t(begin), m_FrameCalls.end(), last, keyBefore) -
               m_FrameCalls.begin()));
    // The waiters' next: in the pass's list, else among those queued since it began (which follow it).
    bool waiterLeft = true;
    WalkKey waiter{};
    if (const size_t index = FirstWaiterAfter(m_Waiters, m_WaiterHead, last); index < m_Waiters.entries.size())
        waiter = WaiterKey(m_Waiters, index);
    else if (const size_t index = FirstWaiterAfter(m_NewWaiters, 0, last); index < m_NewWaiters.entries.size())
        waiter = WaiterKey(m_NewWaiters, index);
    else
        waiterLeft = false;
    WalkKey next{};
    if (frameNext < m_FrameCalls.size() && (!waiterLeft || KeyBefore(m_FrameCalls[frameNext], waiter)))
        next = WalkKey{m_FrameCalls[frameNext].time, m_FrameCalls[frameNext].order};
    else if (waiterLeft)
        next = waiter;
    else
        return true;
    return !(next.time <= record.time && (m_Next >= m_Calls.size() || KeyBefore(next, m_Calls[m_Next])));
}

inline void DelayedCallManager::MarkSpent(Record& record, size_t& spentCount)
{
    record.spent = true;
    ++spentCount;
}

void DelayedCallManager::Squeeze()
{
    const auto isSpent = [](const Record& r) { return r.spent; };
    if (m_SpentCount != 0)
        m_Calls.erase(std::remove_if(m_Calls.begin(), m_Calls.end(), isSpent), m_Calls.end());
    if (m_FrameSpentCount != 0)
    {
        m_FrameCalls.erase(std::remove_if(m_FrameCalls.begin(), m_FrameCalls.end(), isSpent), m_FrameCalls.end());
        m_FrameHead = 0;  // the run records are spent too
    }
    if (m_WaiterSpentCount != 0)
    {
        CompactWaiters(m_Waiters, m_WaiterHead);  // with the run entries
        m_WaiterHead = 0;
    }
    m_SpentCount = 0;
    m_FrameSpentCount = 0;
    m_WaiterSpentCount = 0;
    FindFrameListsEnd();
}

template<class List>
void DelayedCallManager::DropRunEntries(List& list, size_t& head)
{
    const size_t rest = list.size() - head;
    if (rest == 0)
        list.clear();
    else if (head > 3 * rest)
        list.erase(list.begin(), list.begin() + std::ptrdiff_t(head));
    else
        return;
    head = 0;
}

void DelayedCallManager::DropRunEntries(WaiterList& list, size_t& head)
{
    const size_t rest = list.entries.size() - head;
    if (rest == 0)
    {
        list.entries.clear();
        list.runs.clear();
    }
    else if (head > 3 * rest)
        CompactWaiters(list, head);  // past the head, nothing is spent after a pass
    else
        return;
    head = 0;
}

template<class Matches>
void DelayedCallManager::CancelMatching(Matches matches)
{
    // Every cancelled record is spent before any clean-up runs, so a
    // clean-up that cancels or adds calls finds the queue consistent. The
    // clean-ups run in the order the calls would have run.
    std::vector<Record> cancelled;
    for (Record& record : m_Calls)
    {
        if (!record.spent && matches(record))
        {
            cancelled.push_back(record);
            MarkSpent(record, m_SpentCount);
        }
    }
    const size_t queued = cancelled.size();
    for (auto record = m_FrameCalls.begin() + std::ptrdiff_t(m_FrameHead); record != m_FrameCalls.end(); ++record)
    {
        if (!record->spent && matches(*record))
        {
            cancelled.push_back(*record);
            MarkSpent(*record, m_FrameSpentCount);
        }
    }
    const size_t framed = cancelled.size();
    // The new entries follow the waiter list: the two make one run.
    const auto cancelWaiters = [&](WaiterList& list, size_t head, size_t& spentCount) {
        ForEachWaiter(list, head, [&](NextFrameWaiter*& entry, const WalkKey& key, int frame) {
            if (Record record = RecordOf(*entry, key, frame); matches(record))
            {
                cancelled.push_back(record);
                MarkWaiterSpent(entry, spentCount);
            }
        });
    };
    cancelWaiters(m_Waiters, m_WaiterHead, m_WaiterSpentCount);
    cancelWaiters(m_NewWaiters, 0, m_NewWaiterSpentCount);
    // Each of the three runs is in run order; merged, so is the whole.
    std::inplace_merge(cancelled.begin(), cancelled.begin() + std::ptrdiff_t(queued),
                       cancelled.begin() + std::ptrdiff_t(framed), Before);
    std::inplace_merge(cancelled.begin(), cancelled.begin() + std::ptrdiff_t(framed), cancelled.end(), Before);
    if (m_Next == kNoWalk)
        Squeeze();
    for (const Record& record : cancelled)
    {
        if (record.cleanup)
            record.cleanup(record.userData);
    }
}

void DelayedCallManager::CancelDelayedCall(int objectID, DelayedCallFunction callback,
                                           DelayedCallPredicate predicate, void* predicateData)
{
    CancelMatching([&](const Record& record) {
        return record.object == objectID && record.callback == callback &&
               (!predicate || predicate(record.userData, predicateData));
    });
}

void DelayedCallManager::CancelDelayedCalls(int objectID, DelayedCallFunction callbackA,
                                            DelayedCallFunction callbackB)
{
    CancelMatching([&](const Record& record) {
        return record.object == objectID && (record.callback == callbackA || record.callback == callbackB);
    });
}

inline size_t DelayedCallManager::SkipSpent(const Container& calls, size_t index)
{
    while (index < calls.size() && calls[index].spent)
        ++index;
    return index;
}

void DelayedCallManager::RunInPass(const Record& record, int frameCount)
{
    Object* object = ObjectOf(record);
    if (!object || record.repeatRate == 0.0f)
        return RunOnce(object, record);
    Record again = record;
    again.time += record.repeatRate;
    if (again.mode & kDelayedCallWaitForNextFrame)
        again.frame = frameCount + 1;
    again.order = TakeOrder();
    Insert(again);
    record.callback(object, record.userData);
}

[[gnu::always_inline]] inline bool DelayedCallManager::RunWaiters(double curTime, int frameCount)
{
    // The run's end is found once: the entries run while they are due by
    // time and go before both the next-frame record and the queue's next
    // due record. Calls added meanwhile to either next-frame list sort after
    // every one of them; a record inserted into the queue ends the run
    // (Insert sets m_WaiterLimit to 0), and the walk looks again. The list
    // does not grow during the pass (waiters queue into m_NewWaiters).
    WalkKey bound{std::numeric_limits<double>::infinity(), 0};
    if (m_FrameNext < m_FrameCalls.size())
        bound = WalkKey{m_FrameCalls[m_FrameNext].time, m_FrameCalls[m_FrameNext].order};
    if (m_Next < m_Calls.size() && m_Calls[m_Next].time <= curTime && KeyBefore(m_Calls[m_Next], bound))
        bound = WalkKey{m_Calls[m_Next].time, m_Calls[m_Next].order};
    // This call runs one run of the list at most (they share one time and
    // frame and number their orders by position); the walk comes back for the next.
    const size_t runIndex = RunOf(m_Waiters, m_WaiterHead);
    const WaiterRun& run = m_Waiters.runs[runIndex];
    if (run.frame > frameCount)
        return true;
    size_t limit = m_WaiterHead;
    if (run.time <= curTime && run.time < bound.time)
        limit = RunEnd(m_Waiters, runIndex);
    else if (run.time <= curTime && run.time == bound.time && bound.order > run.order)
        limit = std::clamp(run.begin + size_t(bound.order - run.order), m_WaiterHead, RunEnd(m_Waiters, runIndex));
    m_WaiterLimit = limit;
    if (m_WaiterHead == m_WaiterLimit)
        return true;  // the walk chose it, so it is due later
    // Each resume may run the like waiters after its own (TakeNextWaiter),
    // so the loop goes on from wherever it left the head.
    m_WalkInWaiters = true;
    while (NextFrameWaiter* const waiter = TakeNextWaiter(nullptr))
        waiter->resume(*waiter, *this);
    m_WalkInWaiters = false;
    return false;
}

void DelayedCallManager::Update(int mask)
{
    ++m_TimeStamp;
    if (m_Calls.empty() && m_FrameCalls.empty() && m_Waiters.entries.empty() && m_NewWaiters.entries.empty())
        return;  // most passes of a frame: nothing to read the clock for
    Clock clock = ReadClock();

    // The walk merges the queue and the next-frame list by (time, order).
    // Callbacks may insert before the walk's position (Insert moves it on)
    // and may grow the vectors, so the walk holds indices, never references.
    // The next position is fixed before a call runs or its repeat is queued:
    // a repeat that sorts before that position waits for a later pass, one
    // that sorts after it and is still due runs again in this pass. Records
    // of the two next-frame lists, merged by (time, order), run in the order
    // added with nothing between them but queued records, so the first that
    // cannot run ends the walk of both.
    m_Next = SkipSpent(m_Calls, 0);
    m_FrameNext = SkipSpent(m_FrameCalls, m_FrameHead);
    JoinNewWaiters();
    SkipSpentWaiterHead();
    m_FrameWalkDone = (mask & kNextFrameListMode) == 0;
    for (;;)
    {
        const bool queueDue = m_Next < m_Calls.size() && m_Calls[m_Next].time <= clock.curTime;
        bool waiterNext = false;  // the waiter list's next call goes first
        bool frameNext = false;   // the next-frame list's next record goes first
        if (!m_FrameWalkDone)
        {
            const bool waiterLeft = m_WaiterHead < m_Waiters.entries.size();
            const bool frameLeft = m_FrameNext < m_FrameCalls.size();
            const WalkKey waiter = waiterLeft ? WaiterKey(m_Waiters, m_WaiterHead) : WalkKey{};
            if (waiterLeft && (!frameLeft || KeyBefore(waiter, m_FrameCalls[m_FrameNext])))
                waiterNext = !queueDue || KeyBefore(waiter, m_Calls[m_Next]);
            else if (frameLeft)
                frameNext = !queueDue || Before(m_FrameCalls[m_FrameNext], m_Calls[m_Next]);
        }
        if (waiterNext)
        {
            m_FrameWalkDone = RunWaiters(clock.curTime, clock.frameCount);
            continue;
        }
        if (frameNext)
        {
            Record& current = m_FrameCalls[m_FrameNext];
            if (current.spent)  // cancelled
            {
                ++m_FrameNext;
                continue;
            }
            if (current.time > clock.curTime || current.timeStamp == m_TimeStamp || current.frame > clock.frameCount)
            {
                m_FrameWalkDone = true;
                continue;
            }
            ++m_FrameNext;  // as for waiters
            m_WalkTime = current.time;
            m_WalkOrder = current.order;
            MarkSpent(current, m_FrameSpentCount);
            RunOnce(ObjectOf(current), current);  // a next-frame call never repeats
            continue;
        }
        if (!queueDue)
            break;
        Record& current = m_Calls[m_Next];
        m_Next = SkipSpent(m_Calls, m_Next + 1);
        m_WalkTime = current.time;
        m_WalkOrder = current.order;
        if (current.spent || (current.mode & mask) == 0 || current.timeStamp == m_TimeStamp ||
            current.frame > clock.frameCount)
            continue;
        Record record = current;
        MarkSpent(current, m_SpentCount);
        RunInPass(record, clock.frameCount);
    }
    // Every entry before a next-frame list's walk position is spent: they
    // join the run entries at its front.
    const size_t walked = std::min(m_FrameNext, m_FrameCalls.size());
    m_FrameSpentCount -= walked - m_FrameHead;
    m_FrameHead = walked;
    m_Next = kNoWalk;
    m_FrameNext = kNoWalk;
    Squeeze();
    DropRunEntries(m_FrameCalls, m_FrameHead);
    DropRunEntries(m_Waiters, m_WaiterHead);
}

void DelayedCallManager::Teardown()
{
    // The teardown releases the calls in their run order from one queue.
    MoveWaitersToQueue();
    m_FrameCalls.erase(m_FrameCalls.begin(), m_FrameCalls.begin() + std::ptrdiff_t(m_FrameHead));
    m_FrameHead = 0;
    if (!m_FrameCalls.empty())
    {
        MergeIntoQueue(m_FrameCalls);
        m_SpentCount += m_FrameSpentCount;
        m_FrameCalls.clear();
        m_FrameSpentCount = 0;
    }
    // Each record is spent before its functions run, and the walk holds an
    // index, so callbacks that cancel or add calls (a destroyed script
    // stopping its coroutines) cannot invalidate it.
    for (m_Next = 0; m_Next < m_Calls.size(); ++m_Next)
    {
        Record& current = m_Calls[m_Next];
        if (current.spent)
            continue;
        Record record = current;
        MarkSpent(current, m_SpentCount);
        if (record.mode & kDelayedCallAtTeardown)
        {
            if (Object* object = FindLoadedObject(record.object))
                record.callback(object, record.userData);
        }
        if (record.cleanup)
            record.cleanup(record.userData);
    }
    m_Next = kNoWalk;
    // Records that callbacks added behind the walk only release their data.
    while (GetCallCount() != 0)
    {
        Squeeze();
        MoveWaitersToQueue();
        Record record;
        if (m_FrameCalls.empty() || (!m_Calls.empty() && Before(m_Calls.front(), m_FrameCalls.front())))
        {
            record = m_Calls.front();
            m_Calls.erase(m_Calls.begin());
        }
        else
        {
            record = m_FrameCalls.front();
            m_FrameCalls.erase(m_FrameCalls.begin());
        }
        if (record.cleanup)
            record.cleanup(record.userData);
    }
    m_Calls.clear();
    m_FrameCalls.clear();
    m_SpentCount = 0;
    m_FrameSpentCount = 0;
    FindFrameListsEnd();
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    Teardown();
    GlobalGameManager::CleanupBeforeDestroy();
}

void DelayedCallManager::RegisterClass()
{
    RegisterClassAfterBase<DelayedCallManager, GlobalGameManager>("DelayedCallManager", false);
}

void DelayedDestroyCallback(Object* object, void* userData)
{
    // The player layer's checked destruction takes a game object's
    // components and children with it; the bare object model has none.
    if (ComponentRuleServices const& rules = GetComponentRuleServices(); rules.destroyWithChecks)
        rules.destroyWithChecks(*object);
    else
        DestroyObjectByInstanceID(object->GetInstanceID());
}

void DestroyObjectDelayed(Object* object, float delay)
{
    GetDelayedCallManager().AddDelayedCall(DelayedDestroyCallback, object ? object->GetInstanceID() : 0, nullptr,
                                           nullptr, kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallAtTeardown,
                                           delay, 0.0f);
}
