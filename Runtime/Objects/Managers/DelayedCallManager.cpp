#include "Runtime/Objects/Managers/DelayedCallManager.h"

#include <algorithm>
#include <cmath>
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

double BaseTime(const Clock& clock, int mode)
{
    if (mode & kDelayedCallFrame)
        return mode & kDelayedCallFixedStep ? std::min(clock.fixedTime, clock.frameTime) : clock.frameTime;
    if (mode & kDelayedCallFixedStep)
        return clock.fixedTime;
    return clock.curTime;
}
}

DelayedCallManager::DelayedCallManager(MemLabelIdentifier label, int mode) : GlobalGameManager(label, mode) {}

DelayedCallManager::~DelayedCallManager() = default;

bool DelayedCallManager::AddDelayedCall(DelayedCallFunction callback, int objectID, void* userData,
                                        DelayedCallCleanup cleanup, int mode, float delay, float repeatRate)
{
    if (!std::isfinite(delay) || !std::isfinite(repeatRate))
    {
        ObjectLogError("A delayed call needs a finite delay and repeat rate; the call is dropped.", objectID);
        if (cleanup)
            cleanup(userData);
        return false;
    }
    Clock clock = ReadClock();
    Record record;
    record.time = BaseTime(clock, mode) + double(delay);
    record.frame = mode & kDelayedCallWaitForNextFrame ? clock.frameCount + 1 : -1;
    record.repeatRate = repeatRate;
    record.userData = userData;
    record.callback = callback;
    record.cleanup = cleanup;
    record.object = objectID;
    record.mode = mode;
    record.timeStamp = m_TimeStamp;
    record.spent = false;
    Insert(record);
    return true;
}

void DelayedCallManager::Insert(const Record& record)
{
    // Appending is the common case: a call due no earlier than every pending one.
    size_t index = m_Calls.size();
    if (!m_Calls.empty() && record.time < m_Calls.back().time)
        index = size_t(std::upper_bound(m_Calls.begin(), m_Calls.end(), record,
                                        [](const Record& a, const Record& b) { return a.time < b.time; }) -
                       m_Calls.begin());
    m_Calls.insert(m_Calls.begin() + std::ptrdiff_t(index), record);
    // A record slipped in at or before the walk's position (the end
    // included) moves it on by one, so the walk neither visits it nor loses
    // its place.
    if (m_Next != kNoWalk && index <= m_Next)
        ++m_Next;
}

void DelayedCallManager::MarkSpent(Record& record)
{
    record.spent = true;
    ++m_SpentCount;
}

void DelayedCallManager::Squeeze()
{
    if (m_SpentCount == 0)
        return;
    m_Calls.erase(std::remove_if(m_Calls.begin(), m_Calls.end(), [](const Record& r) { return r.spent; }),
                  m_Calls.end());
    m_SpentCount = 0;
}

template<class Matches>
void DelayedCallManager::CancelMatching(Matches matches)
{
    // Every cancelled record is spent before any clean-up runs, so a
    // clean-up that cancels or adds calls finds the queue consistent.
    std::vector<Record> cancelled;
    for (Record& record : m_Calls)
    {
        if (!record.spent && matches(record))
        {
            cancelled.push_back(record);
            MarkSpent(record);
        }
    }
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

inline size_t DelayedCallManager::SkipSpent(size_t index) const
{
    while (index < m_Calls.size() && m_Calls[index].spent)
        ++index;
    return index;
}

void DelayedCallManager::Update(int mask)
{
    Clock clock = ReadClock();
    ++m_TimeStamp;

    // Callbacks may insert before the walk's position (Insert moves it on)
    // and may grow the vector, so the walk holds an index, never a reference.
    // The next position is fixed before a call runs or its repeat is queued:
    // a repeat that sorts before that position waits for a later pass, one
    // that sorts after it and is still due runs again in this pass.
    for (m_Next = SkipSpent(0); m_Next < m_Calls.size() && m_Calls[m_Next].time <= clock.curTime;)
    {
        Record& current = m_Calls[m_Next];
        m_Next = SkipSpent(m_Next + 1);
        if (current.spent || (current.mode & mask) == 0 || current.timeStamp == m_TimeStamp ||
            current.frame > clock.frameCount)
            continue;
        Record record = current;
        MarkSpent(current);
        Object* object = FindInInstanceIDMap(record.object);
        if (object && record.repeatRate != 0.0f)
        {
            Record again = record;
            again.time += record.repeatRate;
            if (again.mode & kDelayedCallWaitForNextFrame)
                again.frame = clock.frameCount + 1;
            Insert(again);
            record.callback(object, record.userData);
        }
        else
        {
            if (object)
                record.callback(object, record.userData);
            if (record.cleanup)
                record.cleanup(record.userData);
        }
    }
    m_Next = kNoWalk;
    Squeeze();
}

void DelayedCallManager::Teardown()
{
    // Each record is spent before its functions run, and the walk holds an
    // index, so callbacks that cancel or add calls (a destroyed script
    // stopping its coroutines) cannot invalidate it.
    for (m_Next = 0; m_Next < m_Calls.size(); ++m_Next)
    {
        Record& current = m_Calls[m_Next];
        if (current.spent)
            continue;
        Record record = current;
        MarkSpent(current);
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
        Record record = m_Calls.front();
        m_Calls.erase(m_Calls.begin());
        if (record.cleanup)
            record.cleanup(record.userData);
    }
    m_Calls.clear();
    m_SpentCount = 0;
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

DelayedCallManager& GetDelayedCallManager()
{
    return *static_cast<DelayedCallManager*>(GetManagerContext().GetManager(kDelayedCallManagerSlot));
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
