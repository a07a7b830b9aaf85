// The upload road over the host's real connections: blocks archived by the
// event queue are posted to a recording server on 127.0.0.1, retried after
// a failure and deleted once accepted, also when an earlier run left them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <regex>

#include "Classes/Kyvex/WWWConnection.h"
#include "Kits/HostOS/Core/RunLoop.h"
#include "Kits/HostOS/Network/UrlConnection.h"
#include "Kits/HostOS/Tests/Support/LoopbackServer.h"
#include "Runtime/CloudWebServices/Clock/CloudClock.h"
#include "Runtime/CloudWebServices/Dispatch/DataDispatcher.h"
#include "Runtime/CloudWebServices/Events/CloudEventQueue.h"
#include "Runtime/CloudWebServices/Rest/WWWRestClient.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Threads/MainThreadTasks.h"
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"

namespace
{
using namespace KyvexEngine::CloudWebService;
using hostos_test::HttpRequest;
using hostos_test::httpResponse;
using hostos_test::LoopbackServer;

// Real time for the downloads; the cloud timers' time moves by hand.
class SteppedClock final : public CloudClock
{
public:
    double SecondsSinceStartup() const override { return seconds.load(); }
    uint32_t SecondsSinceEpoch() const override { return 1500000000; }
    // Starts at 100 and moves only when a test stores a new value, so a wait of 10 is over at 110
    // however long the test really takes. It is atomic so that a thread other than the test's may
    // read it.
    std::atomic<double> seconds{100.0};
};

// Gives up the reference from Create whether or not the queue took the event, so a refused event
// does not leak. The result is kept first because it is what the tests assert.
bool Queue(CloudEventQueue& queue, const std::string& text)
{
    CloudServiceEvent* event = CloudServiceEvent::Create(text, 0);
    const bool queued = queue.QueueEvent(event);
    event->Release();
    return queued;
}

class DispatcherLoopbackTest : public FilesTest
{
protected:
    // The base set-up comes first because ArchiveDir lies in its temporary folder. The stepped
    // clock is in place before any queue or dispatcher starts a timer.
    void SetUp() override
    {
        FilesTest::SetUp();
        InstallWWWConnections();
        RegisterIPhoneWWW();
        SetCloudClock(&m_Clock);
        ASSERT_TRUE(CreateDirectoryRecursive(ArchiveDir()));
    }
    // The order matters: queue and dispatcher shut down while the scheduler still works, Stop then
    // finishes the queued jobs, and the main-thread tasks run after that to take in what those
    // jobs posted. The run loop then turns until no connection is active, for 10 s at most. The
    // clock is unset because m_Clock ends with the fixture.
    void TearDown() override
    {
        m_Queue.Shutdown();
        m_Dispatcher.Shutdown();
        m_Scheduler.Stop();
        RunMainThreadTasks();
        m_Client.Abort();
        hostos::RunLoop::main().runUntil([] { return hostos::UrlLoader::main().activeCount() == 0; }, 10);
        SetCloudClock(nullptr);
        FilesTest::TearDown();
    }

    std::string ArchiveDir() const { return Temp("Kyvex/project/Analytics/ArchivedEvents"); }
    // One path for each block folder, sorted because the set orders them. An empty result is how
    // the tests see that an upload was accepted.
    std::vector<std::string> ArchivedFolders() const
    {
        std::set<std::string> paths;
        GetFolderContentsAtPath(ArchiveDir(), paths);
        return std::vector<std::string>(paths.begin(), paths.end());
    }
    void StartUpload(const std::string& url, int32_t maxEventsPerRequest)
    {
        ASSERT_TRUE(m_Scheduler.Start());
        ASSERT_TRUE(m_Queue.Init(ArchiveDir(), &m_Scheduler));
        ASSERT_TRUE(m_Dispatcher.Init(ArchiveDir(), m_Buffer, sizeof m_Buffer, &m_Scheduler));
        // The dispatcher has to listen before the first event is queued, or it would not hear of
        // the block that event completes.
        m_Queue.SetListener(&m_Dispatcher);
        ServiceConfig config;
        config.uploadUrl = url;
        config.maxEventsPerRequest = maxEventsPerRequest;
        config.retryDelaysSeconds = {5, 10, 30};
        ASSERT_TRUE(m_Dispatcher.Start(config));
    }
    // The main loop's frames (run loop, main-thread tasks, cloud timers)
    // until `done`, at most 10 s.
    bool RunFramesUntil(const std::function<bool()>& done)
    {
        // Measured in real time, since the stepped clock stands still and would not end the loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            hostos::RunLoop::main().runOnce(0.005);
            RunMainThreadTasks();
            m_Queue.UpdateFlushTimer();
            m_Dispatcher.UpdateRetryTimer();
            // Asked after the frame's work, so at least one whole frame runs even if the condition
            // holds from the start.
            if (done())
                return true;
        }
        return false;
    }
    static void ExpectUpload(const HttpRequest& request, const std::string& body)
    {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/events");
        EXPECT_EQ(request.body, body);
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("Accept"), "*/*");
        EXPECT_EQ(request.header("X-Kyvex-Version"), "5.2.1f1");
        // regex_match covers the whole value: exactly 32 lower-case hex digits, and a missing
        // header fails too.
        EXPECT_TRUE(std::regex_match(request.header("data_block_id"), std::regex("[0-9a-f]{32}")));
    }

    SteppedClock m_Clock;
    CloudJobScheduler m_Scheduler;
    WWWRestClient m_Client;
    CloudEventQueue m_Queue;
    // Keeps a reference to m_Client, which must therefore be declared before it and destroyed
    // after it.
    DataDispatcher m_Dispatcher{m_Client};
    char m_Buffer[2048];
};

TEST_F(DispatcherLoopbackTest, AFolderLeftByAnEarlierRunIsUploadedOnTheNextStart)
{
    // The earlier run archived a full block and ended before any upload.
    {
        // A scheduler and queue of their own, so the later start shares nothing with this run but
        // the folder on disk.
        CloudJobScheduler scheduler;
        CloudEventQueue queue;
        ASSERT_TRUE(scheduler.Start());
        ASSERT_TRUE(queue.Init(ArchiveDir(), &scheduler));
        ASSERT_TRUE(queue.StartEventHandler("{\"a\":1}", 3, 300));
        // The third event fills the block of 3, so it is archived without the 300 flush time
        // having to pass.
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(Queue(queue, "{\"e\":" + std::to_string(i) + "}"));
        // Stop runs the jobs still queued before it returns, so the folder count below sees
        // finished work.
        scheduler.Stop();
    }
    ASSERT_EQ(ArchivedFolders().size(), 1u);

    LoopbackServer server([](const HttpRequest&) { return httpResponse(200, "{}"); });
    // No event is queued in this run, so the one request can only come from the folder found in
    // the archive.
    StartUpload(server.url("/events"), 3);
    EXPECT_TRUE(RunFramesUntil([&] { return ArchivedFolders().empty(); }));
    const std::vector<HttpRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    ExpectUpload(seen[0], "{\"header\":{\"a\":1},\"events\":[{\"e\":1},{\"e\":2},{\"e\":3}]}");
}

TEST_F(DispatcherLoopbackTest, AFailedUploadIsPostedAgainAfterTheRetryWait)
{
    std::atomic<int> answered{0};
    LoopbackServer server([&](const HttpRequest&) {
        // fetch_add returns the count before the addition: 0 for the first request, which gets a
        // 500, and 1 or more afterwards, which gets a 200.
        return httpResponse(answered.fetch_add(1) == 0 ? 500 : 200, "{}");
    });
    StartUpload(server.url("/events"), 2);
    ASSERT_TRUE(m_Queue.StartEventHandler("{\"a\":1}", 2, 300));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":2}"));
    ASSERT_TRUE(RunFramesUntil([&] { return m_Dispatcher.GetRetryWait() != 0; }));
    // Of the delays 5, 10 and 30 the first failure leads to a wait of 10. The block folder must
    // still be there, as it is the source of the second post.
    EXPECT_EQ(m_Dispatcher.GetRetryWait(), 10);
    EXPECT_EQ(ArchivedFolders().size(), 1u);
    // Moves the time from 100 to 110, exactly the wait. Without this step the retry timer would
    // not run out, however many frames pass.
    m_Clock.seconds.store(m_Clock.seconds.load() + 10);
    EXPECT_TRUE(RunFramesUntil([&] { return ArchivedFolders().empty(); }));
    const std::vector<HttpRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    const std::string body = "{\"header\":{\"a\":1},\"events\":[{\"e\":1},{\"e\":2}]}";
    ExpectUpload(seen[0], body);
    ExpectUpload(seen[1], body);
    // The id belongs to the block and not to the request, so both posts can be recognised as the
    // same data.
    EXPECT_EQ(seen[1].header("data_block_id"), seen[0].header("data_block_id"));
}
}
