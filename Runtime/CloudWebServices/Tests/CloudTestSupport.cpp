/*
 * Gives the cloud tests a fake download platform, a fixture and ways to wait for the worker.
 * CloudTest::SetUp puts the hand-moved clock and the scripted platform in place before it starts
 * the scheduler. A request then reaches MakeScripted, which builds a ScriptedWWW that enters
 * itself in the static lists of ScriptedPlatform. A test finds it in live, ends it with Answer and
 * lets Settle carry the result between worker and main thread. The lists outlive a test, so
 * Install empties them.
 */
#include "Runtime/CloudWebServices/Tests/CloudTestSupport.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>

#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Threads/MainThreadTasks.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace cloud_test
{
namespace
{
void NoteThread()
{
    // The flag is raised here and lowered by Install alone, so one call on a wrong thread still
    // shows at the end of the test.
    if (!Thread::CurrentThreadIsMainThread())
        ScriptedPlatform::offMainThread = true;
}

WWW* MakeScripted(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool, CacheVersion,
                  uint32_t)
{
    NoteThread();
    // Counted before the refusal, so created includes refused requests while bodies, headers and
    // times do not: after RefuseNext(1) and two requests, created is 2 and bodies holds one entry.
    ++ScriptedPlatform::created;
    if (ScriptedPlatform::refusals > 0)
    {
        --ScriptedPlatform::refusals;
        return nullptr;
    }
    return new ScriptedWWW(url, postData, postLength, headers);
}
}

// A null postData gives an empty body. A negative length counts as 0, as the cast to size_t would
// make it huge.
ScriptedWWW::ScriptedWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers)
    : HandFedWWW(url, headers, false, CacheVersion(), 0),
      body(postData ? std::string(static_cast<const char*>(postData), size_t(std::max(postLength, 0))) : ""),
      createdAt(ScriptedPlatform::clock ? ScriptedPlatform::clock->SecondsSinceStartup() : 0)
{
    ScriptedPlatform::live.push_back(this);
    ScriptedPlatform::bodies.push_back(body);
    ScriptedPlatform::headers.push_back(headers);
    ScriptedPlatform::times.push_back(createdAt);
}

ScriptedWWW::~ScriptedWWW()
{
    NoteThread();
    std::erase(ScriptedPlatform::live, this);
}

bool ScriptedWWW::IsTransferDone()
{
    NoteThread();
    return HandFedWWW::IsTransferDone();
}

void ScriptedWWW::Answer(const std::string& headerText, const std::string& error, const std::string& answerBody)
{
    m_ResponseHeaders = headerText;
    m_Error = error;
    Arrive(std::vector<uint8_t>(answerBody.begin(), answerBody.end()), true);
}

void ScriptedPlatform::Install()
{
    live.clear();
    bodies.clear();
    headers.clear();
    times.clear();
    refusals = 0;
    created = 0;
    offMainThread = false;
    SetWWWPlatformFactory(&MakeScripted);
}

void ScriptedPlatform::Uninstall()
{
    SetWWWPlatformFactory(nullptr);
    clock = nullptr;
}

void ScriptedPlatform::RefuseNext(int count)
{
    refusals = count;
}

void CloudTest::SetUp()
{
    FilesTest::SetUp();
    SetCloudClock(&m_Clock);
    ScriptedPlatform::Install();
    ScriptedPlatform::clock = &m_Clock;
    ASSERT_TRUE(CreateDirectoryRecursive(ArchiveDir()));
    ASSERT_TRUE(m_Scheduler.Start());
}

void CloudTest::TearDown()
{
    // The worker stops first, so the tasks its last jobs left run while the scripted platform and
    // the clock are still in place.
    m_Scheduler.Stop();
    RunMainThreadTasks();
    ScriptedPlatform::Uninstall();
    SetCloudClock(nullptr);
    FilesTest::TearDown();
}

void DrainScheduler(CloudJobScheduler& scheduler)
{
    std::promise<void> done;
    ASSERT_TRUE(scheduler.Schedule([](void* promise) { static_cast<std::promise<void>*>(promise)->set_value(); },
                                   &done));
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the cloud worker did not come back";
}

void CloudTest::Drain()
{
    DrainScheduler(m_Scheduler);
}

void CloudTest::Settle()
{
    // Work may pass back and forth: a job posts a main-thread task, which schedules another job.
    // One call carries eight such rounds.
    for (int round = 0; round < 8; ++round)
    {
        Drain();
        RunMainThreadTasks();
    }
}

std::vector<std::string> CloudTest::ArchivedFolders() const
{
    // The set orders the paths as text, not by number: "1400000000000010" comes before
    // "150000000000000".
    std::set<std::string> paths;
    GetFolderContentsAtPath(ArchiveDir(), paths);
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(GetLastPathComponent(path));
    return names;
}

void CloudTest::WriteArchivedFolder(const std::string& name, const std::string& events, const std::string& session)
{
    const std::string folder = AppendPathComponent(ArchiveDir(), name);
    ASSERT_TRUE(CreateDirectoryRecursive(folder));
    WriteText(AppendPathComponent(folder, kEventsFileName), events);
    WriteText(AppendPathComponent(folder, kSessionFileName), session);
}

bool Queue(CloudEventQueue& queue, const std::string& text, uint32_t flags)
{
    CloudServiceEvent* event = CloudServiceEvent::Create(text, flags);
    const bool queued = queue.QueueEvent(event);
    // Drops the reference from Create whether or not the queue took the event.
    event->Release();
    return queued;
}
}
