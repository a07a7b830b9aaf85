/*
 * Gives tests scoped control of engine-wide services: constructors install a log handler, job
 * scheduler or host clock, and destructors remove them. Log entries and host time are file-level
 * variables because the installed functions carry no object, so two logs or two clocks alive
 * together would share them.
 */
#include "Runtime/Animation/Tests/AnimationTestSupport.h"

#include <mutex>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Objects/Managers/ManagerContext.h"

namespace
{
std::mutex gLogMutex;
std::vector<AnimationLog::Entry> gLogEntries;
double gHostNow = 0.0;

void RecordLogEntry(const char* message, const char*, LogType type)
{
    std::lock_guard<std::mutex> guard(gLogMutex);
    gLogEntries.push_back({message, type});
}

int QuietConsole(int, const char*, va_list)
{
    return 0;
}
} // namespace

AnimationLog::AnimationLog()
{
    // The entries outlive any one AnimationLog, so those of an earlier test are dropped before
    // recording starts.
    Clear();
    SetLogEntryHandler(RecordLogEntry, true);
    SetConsolePrintfHook(QuietConsole);
}

AnimationLog::~AnimationLog()
{
    SetLogEntryHandler(nullptr);
    SetConsolePrintfHook(nullptr);
}

std::vector<AnimationLog::Entry> AnimationLog::Entries() const
{
    // The copy is made under the lock, so callers can loop over it without holding the mutex.
    std::lock_guard<std::mutex> guard(gLogMutex);
    return gLogEntries;
}

std::vector<std::string> AnimationLog::Texts(LogType type) const
{
    std::vector<std::string> texts;
    for (const Entry& entry : Entries())
        if (entry.type == type)
            texts.push_back(entry.text);
    return texts;
}

void AnimationLog::Clear()
{
    std::lock_guard<std::mutex> guard(gLogMutex);
    gLogEntries.clear();
}

WorkerScope::WorkerScope(int workers)
{
    CreateJobScheduler(workers);
}

WorkerScope::~WorkerScope()
{
    DestroyJobScheduler();
}

ManualClock::ManualClock() : m_Time(kMemBaseObject, 0)
{
    gHostNow = 100.0;
    TimeManager::SetHostClock([] { return gHostNow; });
    m_Time.ResetToDefaults();
    m_Time.ResetTime(true);
    GetManagerContext().SetManager(kTimeManagerSlot, &m_Time);
    // The first update keeps the clock at 0, the one after it a nominal frame.
    m_Time.Update();
    // Host time moves from 100.0 to 100.02 here.
    Tick(0.02);
}

ManualClock::~ManualClock()
{
    // Runs before m_Time is destroyed, so the slot never points to a dead manager.
    GetManagerContext().SetManager(kTimeManagerSlot, nullptr);
    TimeManager::SetHostClock(nullptr);
}

void ManualClock::Tick(double seconds)
{
    gHostNow += seconds;
    m_Time.Update();
}

int FindNode(const TypeTree& tree, const char* name)
{
    for (int i = 0; i < tree.NodeCount(); ++i)
        if (std::string(TypeTreeIterator(&tree, i).Name()) == name)
            return i;
    return -1;
}
