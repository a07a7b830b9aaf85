/*
 * Drives the real queue, dispatcher and REST client against the scripted platform and checks what
 * is posted, when, and what stays in the archive. A test queues events until a block is full; the
 * queue archives the block and offers it to the dispatcher, which posts it in parts of at most
 * maxEventsPerRequest events. Frame plays one turn of the main loop, and Answer ends the single
 * request in flight and plays another. The archive folder is the measure of delivery: it stays
 * until the last part is accepted. Time moves only when a test advances the clock.
 */
#include <cstring>
#include <future>
#include <regex>

#include "Runtime/CloudWebServices/Dispatch/DataDispatcher.h"
#include "Runtime/CloudWebServices/Rest/WWWRestClient.h"
#include "Runtime/CloudWebServices/Tests/CloudTestSupport.h"
#include "Runtime/Files/Local/LocalFileSystemPosix.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"

namespace
{
using namespace cloud_test;

// Goes with an empty error text to make a success; the length of 2 matches the "{}" body that is
// sent with it.
constexpr const char* kOk = "Status: HTTP/1.1 200 OK\nContent-Length: 2\n";

class DataDispatcherTest : public CloudTest
{
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        // Queue and dispatcher share the archive folder and the scheduler: the queue writes the
        // block folders there that the dispatcher sends and removes.
        ASSERT_TRUE(m_Queue.Init(ArchiveDir(), &m_Scheduler));
        ASSERT_TRUE(m_Dispatcher.Init(ArchiveDir(), m_Buffer, sizeof m_Buffer, &m_Scheduler));
        m_Queue.SetListener(&m_Dispatcher);
        m_Config.uploadUrl = "http://127.0.0.1/events";
    }
    void TearDown() override
    {
        // Both are shut down before the base class stops the scheduler and takes the clock away.
        m_Queue.Shutdown();
        m_Dispatcher.Shutdown();
        // Requests are made, polled and released on the main thread only.
        EXPECT_FALSE(ScriptedPlatform::offMainThread);
        CloudTest::TearDown();
    }

    void Start(const std::string& header, int32_t maxEventsPerBlock)
    {
        // The dispatcher starts first, so it is already running when the queue offers its first
        // block. The tests fill their blocks by count or flags and do not need the 300 s flush
        // interval.
        ASSERT_TRUE(m_Dispatcher.Start(m_Config));
        ASSERT_TRUE(m_Queue.StartEventHandler(header, maxEventsPerBlock, 300));
    }
    // One frame: the worker's work, then the main thread's update.
    void Frame()
    {
        Settle();
        m_Queue.UpdateFlushTimer();
        m_Dispatcher.UpdateRetryTimer();
        // Carries out what the two timers set going, so a request that fell due in this frame is
        // already in ScriptedPlatform::live when Frame returns.
        Settle();
    }
    // Answers the request in flight with the status and delivers it.
    void Answer(int status)
    {
        // Exactly one request may be in flight, as the dispatcher sends the next part or block
        // after the answer to the one before.
        ASSERT_EQ(ScriptedPlatform::live.size(), 1u);
        if (status == 200)
            ScriptedPlatform::live[0]->Answer(kOk, "", "{}");
        else
            ScriptedPlatform::live[0]->Answer("", std::to_string(status) + ": Server Error");
        // The frame may also post the next request, so after Answer the live list can hold a new
        // download.
        Frame();
    }

    WWWRestClient m_Client;
    CloudEventQueue m_Queue;
    // Built from m_Client, which therefore has to be declared above it: members are constructed in
    // the order of declaration.
    DataDispatcher m_Dispatcher{m_Client};
    char m_Buffer[2048];
    ServiceConfig m_Config;
};

TEST_F(DataDispatcherTest, PostsTheHeaderAndEventsAsOneBody)
{
    // The request limit equals the block size, so the whole block fits one body.
    m_Config.maxEventsPerRequest = 2;
    Start("{\"a\":1}", 2);
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":2}"));
    Frame();
    ASSERT_EQ(ScriptedPlatform::bodies.size(), 1u);
    EXPECT_EQ(ScriptedPlatform::bodies[0], "{\"header\":{\"a\":1},\"events\":[{\"e\":1},{\"e\":2}]}");
    // A copy, not a reference: the second request below appends to ScriptedPlatform::headers, and
    // a growing vector moves its elements.
    const WWWHeaders headers = ScriptedPlatform::headers[0];
    EXPECT_TRUE(std::regex_match(headers.at("data_block_id"), std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(headers.at("Accept"), "*/*");
    EXPECT_EQ(headers.at("Content-Type"), "application/json");
    EXPECT_EQ(ScriptedPlatform::live[0]->GetUrl(), "http://127.0.0.1/events");
    // The folder is there while the request is in flight and goes with the 200, so an interrupted
    // upload loses no events.
    EXPECT_EQ(ArchivedFolders().size(), 1u);
    Answer(200);
    EXPECT_TRUE(ArchivedFolders().empty());
    EXPECT_TRUE(ScriptedPlatform::live.empty());

    // The same body again carries the same id.
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":2}"));
    Frame();
    ASSERT_EQ(ScriptedPlatform::bodies.size(), 2u);
    EXPECT_EQ(ScriptedPlatform::bodies[1], ScriptedPlatform::bodies[0]);
    EXPECT_EQ(ScriptedPlatform::headers[1].at("data_block_id"), headers.at("data_block_id"));
    Answer(200);
}

// Calls BuildRequestBody directly with the first c.count events of one block. Of the three events
// the second has no text and the third is flagged. With a count of 3 the body lists two events and
// sendNow is 1; with a count of 2 it lists one and sendNow is 0, as the flagged event is outside
// the range.
TEST_F(DataDispatcherTest, BodiesForHeadersKeysAndEmptyTexts)
{
    CloudEventBlock block;
    block.Append(CloudServiceEvent::Create("{\"e\":1}", 0));
    block.Append(CloudServiceEvent::Create("", 0));
    block.Append(CloudServiceEvent::Create("{\"e\":2}", kCloudEventSendImmediately));
    ServiceConfig keys;
    keys.sessionKey = "session";
    keys.eventsKey = "list";
    struct Case
    {
        const char* name;
        std::string header;
        uint64_t count;
        // A reference, so m_Config and keys have to outlive the table.
        const ServiceConfig& config;
        std::string body;
        uint64_t sendNow;
    };
    const Case cases[] = {
        {"no header leaves the member out", "", 3, m_Config, "{\"events\":[{\"e\":1},{\"e\":2}]}", 1},
        {"an empty text is left out", "{\"a\":1}", 2, m_Config, "{\"header\":{\"a\":1},\"events\":[{\"e\":1}]}", 0},
        {"the configured keys", "{}", 1, keys, "{\"session\":{},\"list\":[{\"e\":1}]}", 0},
        {"only an empty text", "", 0, m_Config, "{\"events\":[]}", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        block.sessionHeader = c.header;
        // A start value that no case expects shows that the count is written even when it is 0.
        uint64_t sendNow = 99;
        EXPECT_EQ(DataDispatcher::BuildRequestBody(block, c.count, c.config, &sendNow), c.body);
        EXPECT_EQ(sendNow, c.sendNow);
    }
}

// The empty text takes one of the three places in the block and in the request but adds nothing to
// the body. One answer therefore finishes the block, and created stays at 1.
TEST_F(DataDispatcherTest, AnEmptyTextCountsTowardTheRequest)
{
    m_Config.maxEventsPerRequest = 3;
    Start("", 3);
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
    ASSERT_TRUE(Queue(m_Queue, ""));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":2}"));
    Frame();
    ASSERT_EQ(ScriptedPlatform::bodies.size(), 1u);
    EXPECT_EQ(ScriptedPlatform::bodies[0], "{\"events\":[{\"e\":1},{\"e\":2}]}");
    Answer(200);
    EXPECT_EQ(ScriptedPlatform::created, 1);
    EXPECT_TRUE(ArchivedFolders().empty());
}

TEST_F(DataDispatcherTest, ABlockGoesOutInPartsOfTheRequestLimit)
{
    struct Case
    {
        int32_t limit;
        std::vector<std::string> bodies; // the event array of each request in turn
    };
    // 0 counts as 1; a negative limit bounds nothing.
    const Case cases[] = {
        {1, {"{\"e\":1}", "{\"e\":2}", "{\"e\":3}"}},
        {0, {"{\"e\":1}", "{\"e\":2}", "{\"e\":3}"}},
        {2, {"{\"e\":1},{\"e\":2}", "{\"e\":3}"}},
        {-5, {"{\"e\":1},{\"e\":2},{\"e\":3}"}},
    };
    // The dispatcher keeps running from case to case, so Start on a running one has to return true
    // and take over the new limit. The queue is stopped at the end of each round.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.limit);
        ScriptedPlatform::bodies.clear();
        m_Config.maxEventsPerRequest = c.limit;
        Start("{}", 3);
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(Queue(m_Queue, "{\"e\":" + std::to_string(i) + "}"));
        Frame();
        for (size_t i = 0; i < c.bodies.size(); ++i)
        {
            // The exact count shows both sides: part i + 1 is posted within the frame that
            // delivers the answer to part i, and not before that answer. With a limit of 2 the
            // bodies hold events 1 and 2, then event 3.
            ASSERT_EQ(ScriptedPlatform::bodies.size(), i + 1);
            EXPECT_EQ(ScriptedPlatform::bodies.back(), "{\"header\":{},\"events\":[" + c.bodies[i] + "]}");
            EXPECT_EQ(ArchivedFolders().size(), 1u);
            Answer(200);
        }
        EXPECT_EQ(ScriptedPlatform::bodies.size(), c.bodies.size());
        EXPECT_TRUE(ArchivedFolders().empty());
        EXPECT_TRUE(m_Queue.StopEventHandler());
    }
}

// A failure first moves the index on and then waits. With waits of 5, 10 and 30, the failure at 0
// s selects 10 and the one at 10 s selects 30, which gives posts at 0, 10 and 40. The first wait
// is used after a reset: at 12 s it replaces the 30 by 5, counted from the failure at 10 s, so the
// post comes at 15.
TEST_F(DataDispatcherTest, FailedRequestsAreRetriedAfterTheConfiguredWaits)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> delays;
        std::vector<int> replies; // status of each request in turn
        std::vector<double> posts; // seconds after the first post
        double resetAt;            // ResetNetworkRetryIndex then; < 0: never
    };
    const Case cases[] = {
        {"each failure moves one wait on", {5, 10, 30}, {500, 500, 200}, {0, 10, 40}, -1},
        {"the last wait repeats", {5, 10, 30}, {500, 500, 500, 200}, {0, 10, 40, 70}, -1},
        {"no waits configured: 60 s", {}, {500, 500, 200}, {0, 60, 120}, -1},
        {"a reset shortens the pending wait to the first, from the failure", {5, 10, 30}, {500, 500, 200},
         {0, 10, 15}, 12},
        {"waits below 1 s become 1 s", {0, -3}, {404, 500, 200}, {0, 1, 2}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptedPlatform::times.clear();
        m_Config.retryDelaysSeconds = c.delays;
        Start("{}", 1);
        ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
        Frame();
        const double start = m_Clock.SecondsSinceStartup();
        size_t answered = 0;
        // Each reply is given in the second its request was posted, so failure time and post time
        // are equal. The bound of 200 ends the loop if a retry never comes; the longest case needs
        // 120.
        for (int second = 0; second <= 200 && answered < c.replies.size(); ++second)
        {
            // The reset comes before the frame, so the shortened wait already holds for this
            // second. A resetAt of -1 matches no second.
            if (second == c.resetAt)
                m_Dispatcher.ResetNetworkRetryIndex();
            Frame();
            if (ScriptedPlatform::times.size() > answered)
                Answer(c.replies[answered++]);
            m_Clock.Advance(1);
        }
        ASSERT_EQ(ScriptedPlatform::times.size(), c.posts.size());
        // The clock starts at a whole number and moves in steps of 1, so the doubles compare
        // exactly.
        for (size_t i = 0; i < c.posts.size(); ++i)
            EXPECT_EQ(ScriptedPlatform::times[i] - start, c.posts[i]) << "post " << i;
        EXPECT_TRUE(ArchivedFolders().empty());
        // A success clears the wait and puts the index back to 0, so the next failure starts again
        // from the front of the list.
        EXPECT_EQ(m_Dispatcher.GetRetryWait(), 0);
        EXPECT_EQ(m_Dispatcher.GetRetryIndex(), 0u);
        EXPECT_TRUE(m_Queue.StopEventHandler());
    }
}

// A null download counts as a failed request. No waits are configured here, so the 60 s default
// applies; the second creation succeeds and delivers the event.
TEST_F(DataDispatcherTest, ARequestThatCannotBeMadeIsRetried)
{
    ScriptedPlatform::RefuseNext(1);
    Start("{}", 1);
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
    Frame();
    EXPECT_EQ(ScriptedPlatform::created, 1);
    EXPECT_TRUE(ScriptedPlatform::live.empty());
    EXPECT_EQ(m_Dispatcher.GetRetryWait(), 60);
    m_Clock.Advance(60);
    Frame();
    EXPECT_EQ(ScriptedPlatform::created, 2);
    Answer(200);
    EXPECT_TRUE(ArchivedFolders().empty());
}

// The transfer ends while the dispatcher is stopped. The result is kept and delivered after the
// next Start; created staying at 1 shows that the events were not posted twice.
TEST_F(DataDispatcherTest, AFinishedRequestWaitsForTheNextStart)
{
    Start("{}", 1);
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
    Frame();
    ASSERT_TRUE(m_Dispatcher.Stop());
    ScriptedPlatform::live[0]->Answer(kOk, "", "{}");
    Frame();
    EXPECT_EQ(ArchivedFolders().size(), 1u); // not delivered while stopped
    ASSERT_TRUE(m_Dispatcher.Start(m_Config));
    Frame();
    EXPECT_TRUE(ArchivedFolders().empty());
    EXPECT_EQ(ScriptedPlatform::created, 1);
}

TEST_F(DataDispatcherTest, StoppedAfterASuccessTheArchiveKeepsTheUnsentEvents)
{
    // m_Config keeps its default request limit, which is one event: the first request covers event
    // 1 and leaves 2 and 3 unsent.
    Start("{}", 3);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(Queue(m_Queue, "{\"e\":" + std::to_string(i) + "}"));
    Frame();
    ASSERT_EQ(ScriptedPlatform::live.size(), 1u);
    ScriptedPlatform::live[0]->Answer(kOk, "", "{}");
    // The worker is held while the success is delivered, so the dispatcher
    // has stopped when the continuation runs.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The job blocks the worker until release is set. Until then nothing may call Drain, Settle or
    // Frame, as they would wait for the blocked worker.
    ASSERT_TRUE(m_Scheduler.Schedule([](void* wait) { static_cast<std::shared_future<void>*>(wait)->wait(); },
                                     &released));
    // Delivers the success; its follow-up job lines up behind the blocked one, and Stop comes
    // before it can run.
    m_Dispatcher.UpdateRetryTimer();
    ASSERT_TRUE(m_Dispatcher.Stop());
    release.set_value();
    Settle();
    const std::vector<std::string> folders = ArchivedFolders();
    ASSERT_EQ(folders.size(), 1u);
    // The accepted event has left the file and the other two remain, so a restart does not send
    // event 1 again.
    EXPECT_EQ(ReadText(AppendPathComponent(AppendPathComponent(ArchiveDir(), folders[0]), kEventsFileName)),
              "{\"e\":2}\n{\"e\":3}\n");
    // Started again, the rest comes from the archive.
    ASSERT_TRUE(m_Dispatcher.Start(m_Config));
    Frame();
    ASSERT_EQ(ScriptedPlatform::bodies.size(), 2u);
    EXPECT_EQ(ScriptedPlatform::bodies[1], "{\"header\":{},\"events\":[{\"e\":2}]}");
    // One answer for event 2 and one for event 3, each in a request of its own.
    Answer(200);
    Answer(200);
    EXPECT_TRUE(ArchivedFolders().empty());
}

// Refuses to delete anything whose path holds "stuck".
class StuckFolders final : public LocalFileSystemPosix
{
public:
    // Takes over the paths with "stuck" in them. Apart from Delete, everything behaves as in the
    // local file system, so such a folder can still be written, listed and read.
    bool HandlesPath(const char* path) override { return std::strstr(path, "stuck") != nullptr; }
    bool Delete(FileEntry&, bool) override { return false; }
};

TEST_F(DataDispatcherTest, ArchivedFoldersAreSentOrDeletedAndUndeletableOnesSkipped)
{
    StuckFolders stuck;
    GetFileSystem()->Mount(&stuck);
    WriteArchivedFolder("1400000000000001.0000abcd", "{\"old\":1}\n(1){\"old\":2}\n", "{\"h\":0}");
    WriteArchivedFolder("1400000000000002.00000000", "", "");       // cannot be read: deleted
    WriteArchivedFolder("1400000000000003.stuck000", "", "");       // cannot be read nor deleted
    WriteArchivedFolder("1400000000000004.00000000", "", "{\"h\":1}"); // no events: deleted unsent
    m_Config.maxEventsPerRequest = 10;
    Start("{}", 1);
    Frame();
    ASSERT_EQ(ScriptedPlatform::bodies.size(), 1u);
    // The second line was stored with the prefix (1); flags belong to the archive format and do
    // not appear in the body.
    EXPECT_EQ(ScriptedPlatform::bodies[0], "{\"header\":{\"h\":0},\"events\":[{\"old\":1},{\"old\":2}]}");
    Answer(200);
    Frame();
    EXPECT_EQ(ArchivedFolders(), std::vector<std::string>{"1400000000000003.stuck000"});
    // One request for four folders: the unreadable one and the one without events went without a
    // post.
    EXPECT_EQ(ScriptedPlatform::created, 1);
    // Several frames have passed with the folder still there, yet the failed deletion is reported
    // once.
    int reports = 0;
    for (const std::string& message : Logged())
        reports += message.find("could not be deleted") != std::string::npos;
    EXPECT_EQ(reports, 1);
    GetFileSystem()->Unmount(&stuck);
}
}

// Archived blocks go out oldest first, by the block ID their folder names
// begin with (whatever order the file system lists them in); a name without
// an ID comes last.
TEST_F(DataDispatcherTest, ArchivedBlocksGoOutOldestFirst)
{
    // The IDs compare as numbers: 150000000000000 has 15 digits and is below 1400000000000009 with
    // 16, though as text it would sort after it. The two folders with the same ID go by the rest
    // of the name, 00000000 before 0000000a.
    const char* const written[] = {"1400000000000010.00000000", "odd", "1400000000000009.00000000",
                                   "150000000000000.00000000", "1400000000000009.0000000a"};
    for (const char* name : written)
        WriteArchivedFolder(name, std::string("{\"from\":\"") + name + "\"}\n", "");
    m_Config.maxEventsPerRequest = 10;
    Start("{}", 1);
    for (int sent = 0; sent < 5; ++sent)
    {
        Frame();
        Answer(200);
    }
    ASSERT_EQ(ScriptedPlatform::bodies.size(), 5u);
    const char* const expected[] = {"150000000000000.00000000", "1400000000000009.00000000", "1400000000000009.0000000a",
                                    "1400000000000010.00000000", "odd"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ScriptedPlatform::bodies[i], std::string("{\"events\":[{\"from\":\"") + expected[i] + "\"}]}") << i;
    EXPECT_TRUE(ArchivedFolders().empty());
}
