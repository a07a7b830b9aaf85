#include "Runtime/Objects/Managers/DelayedCallManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Objects/ClassRegistration.h"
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
    if (m_Calls.empty() || m_Calls.back().time <= record.time)
    {
        m_Calls.push_back(record);
        return;
    }
    Container::iterator at = std::upper_bound(m_Calls.begin(), m_Calls.end(), record,
                                              [](const Record& a, const Record& b) { return a.time < b.time; });
    const size_t index = size_t(at - m_Calls.begin());
    m_Calls.insert(at, record);
    // A record slipped in at or before the walk's position moves it on by one.
    if (m_Walk != kNoWalk && index <= m_Walk)
        ++m_Walk;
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
    if (m_Walk == kNoWalk)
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

void DelayedCallManager::Update(int mask)
{
    Clock clock = ReadClock();
    ++m_TimeStamp;

    // Callbacks may insert before the walk's position (Insert moves it on)
    // and may grow the vector, so the walk holds an index, never a reference.
    for (m_Walk = 0; m_Walk < m_Calls.size() && m_Calls[m_Walk].time <= clock.curTime; ++m_Walk)
    {
        Record& current = m_Calls[m_Walk];
        if (current.spent || (current.mode & mask) == 0 || current.timeStamp == m_TimeStamp ||
            current.frame > clock.frameCount)
            continue;
        Record record = current;
        MarkSpent(current);
        Object* object = FindLoadedObject(record.object);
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
    m_Walk = kNoWalk;
    Squeeze();
}

void DelayedCallManager::Teardown()
{
    // Each record is spent before its functions run, and the walk holds an
    // index, so callbacks that cancel or add calls (a destroyed script
    // stopping its coroutines) cannot invalidate it.
    for (m_Walk = 0; m_Walk < m_Calls.size(); ++m_Walk)
    {
        Record& current = m_Calls[m_Walk];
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
    m_Walk = kNoWalk;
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
