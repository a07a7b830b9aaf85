#include "Runtime/Objects/Managers/DelayedCallManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/Managers/ManagerContext.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Objects/ObjectLog.h"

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

DelayedCallManager::DelayedCallManager(MemLabelIdentifier label, int mode)
    : GlobalGameManager(label, mode), m_Next(m_Calls.end())
{
}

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
    // After existing records of the same time; hinted at the end, where a
    // call due no earlier than every pending one goes in constant time.
    m_Calls.insert(m_Calls.end(), record);
    return true;
}

void DelayedCallManager::RemoveRecord(Container::iterator record)
{
    if (m_Next == record)
        ++m_Next;
    m_Calls.erase(record);
}

template<class Matches>
void DelayedCallManager::CancelMatching(Matches matches)
{
    // Every cancelled record leaves the set before any clean-up runs, so a
    // clean-up that cancels or adds calls finds the set consistent.
    std::vector<Record> cancelled;
    for (Container::iterator it = m_Calls.begin(); it != m_Calls.end();)
    {
        Container::iterator next = std::next(it);
        if (matches(*it))
        {
            cancelled.push_back(*it);
            RemoveRecord(it);
        }
        it = next;
    }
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

    Container::iterator it = m_Calls.begin();
    while (it != m_Calls.end() && it->time <= clock.curTime)
    {
        m_Next = std::next(it);
        const Record& current = *it;
        bool runs = (current.mode & mask) != 0 && current.timeStamp != m_TimeStamp && current.frame <= clock.frameCount;
        if (runs)
        {
            Record record = current;
            Object* object = FindLoadedObject(record.object);
            if (object && record.repeatRate != 0.0f)
            {
                Record again = record;
                again.time += record.repeatRate;
                if (again.mode & kDelayedCallWaitForNextFrame)
                    again.frame = clock.frameCount + 1;
                m_Calls.insert(again);
                RemoveRecord(it);
                record.callback(object, record.userData);
            }
            else
            {
                RemoveRecord(it);
                if (object)
                    record.callback(object, record.userData);
                if (record.cleanup)
                    record.cleanup(record.userData);
            }
        }
        it = m_Next;
    }
    m_Next = m_Calls.end();
}

void DelayedCallManager::Teardown()
{
    // Each record leaves the set before its functions run, and the walk
    // follows m_Next, so callbacks that cancel other calls (a destroyed
    // script stopping its coroutines) cannot invalidate it.
    m_Next = m_Calls.begin();
    while (m_Next != m_Calls.end())
    {
        Container::iterator it = m_Next;
        Record record = *it;
        RemoveRecord(it);
        if (record.mode & kDelayedCallAtTeardown)
        {
            if (Object* object = FindLoadedObject(record.object))
                record.callback(object, record.userData);
        }
        if (record.cleanup)
            record.cleanup(record.userData);
    }
    // Records that callbacks added behind the walk only release their data.
    while (!m_Calls.empty())
    {
        Record record = *m_Calls.begin();
        m_Calls.erase(m_Calls.begin());
        if (record.cleanup)
            record.cleanup(record.userData);
    }
    m_Next = m_Calls.end();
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
    DestroyObjectByInstanceID(object->GetInstanceID());
}

void DestroyObjectDelayed(Object* object, float delay)
{
    GetDelayedCallManager().AddDelayedCall(DelayedDestroyCallback, object ? object->GetInstanceID() : 0, nullptr,
                                           nullptr, kDelayedCallFixedStep | kDelayedCallFrame | kDelayedCallAtTeardown,
                                           delay, 0.0f);
}
