/*
 * Tests when the event queue closes a block, what it archives and which blocks it offers to its
 * listener. Queue hands an event to the worker, which puts it into the current block; a full
 * block, a flagged event or the flush timer closes that block, archives it and offers it. Settle
 * has to run before a test looks at the folders or the listener, since the work is done in jobs
 * and main-thread tasks. The timer moves with UpdateFlushTimer and the manual clock, so a test
 * decides when it fires.
 */
#include <regex>
#include <utility>

#include "Runtime/CloudWebServices/Tests/CloudTestSupport.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Hash/SpookyHash.h"

namespace
{
using namespace cloud_test;

class CloudEventQueueTest : public CloudTest
{
protected:
    void SetUp() override
    {
        CloudTest::SetUp();
        ASSERT_TRUE(m_Queue.Init(ArchiveDir(), &m_Scheduler));
        // Set before any test starts the queue, so no block can become ready without being
        // recorded.
        m_Queue.SetListener(&m_Listener);
    }
    void TearDown() override
    {
        // The queue goes down while the scheduler it uses is still running; the base class stops
        // that one next.
        m_Queue.Shutdown();
        CloudTest::TearDown();
    }
    std::string Events(const std::string& folder) const
    {
        return ReadText(AppendPathComponent(AppendPathComponent(ArchiveDir(), folder), kEventsFileName));
    }
    std::string Session(const std::string& folder) const
    {
        return ReadText(AppendPathComponent(AppendPathComponent(ArchiveDir(), folder), kSessionFileName));
    }

    CloudEventQueue m_Queue;
    RecordingListener m_Listener;
};

TEST_F(CloudEventQueueTest, FlushesByCountFlagsAndArchivesAsLines)
{
    struct Case
    {
        const char* name;
        int32_t maxEventsPerBlock;
        std::vector<std::pair<std::string, uint32_t>> events;
        std::vector<std::string> archived; // "e" of each folder, in order
        size_t ready;                      // blocks offered to the listener
        size_t opened;
    };
    const Case cases[] = {
        {"three events fill a block of three",
         3,
         {{"{\"n\":1}", 0}, {"{\"n\":2}", 0}, {"{\"n\":3}", 0}},
         {"{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n"},
         1,
         0},
        {"a limit of 0 flushes every event", 0, {{"{\"n\":1}", 0}, {"{\"n\":2}", 0}},
         {"{\"n\":1}\n", "{\"n\":2}\n"}, 2, 0},
        {"flags 1 flushes the first event at once", 10, {{"{\"n\":1}", 1}}, {"(1){\"n\":1}\n"}, 1, 0},
        {"flags are written before the text", 10, {{"{\"a\":1}", 0}, {"{\"b\":2}", 1}},
         {"{\"a\":1}\n(1){\"b\":2}\n"}, 1, 0},
        {"flags 2 archives while the block fills", 10, {{"{\"n\":1}", 2}, {"{\"n\":2}", 2}},
         {"(2){\"n\":1}\n(2){\"n\":2}\n"}, 0, 1},
        {"a negative limit never flushes by count", -1, {{"{\"n\":1}", 0}, {"{\"n\":2}", 0}}, {}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has its own queue and listener, so counts start at 0; the fixture's queue is
        // never started here.
        CloudEventQueue queue;
        RecordingListener listener;
        ASSERT_TRUE(queue.Init(ArchiveDir(), &m_Scheduler));
        queue.SetListener(&listener);
        ASSERT_TRUE(queue.StartEventHandler("{\"session\":1}", c.maxEventsPerBlock, 300));
        for (const auto& [text, flags] : c.events)
            EXPECT_TRUE(Queue(queue, text, flags));
        Settle();
        const std::vector<std::string> folders = ArchivedFolders();
        ASSERT_EQ(folders.size(), c.archived.size());
        // Comparing by position works because the clock stands still and the block counter rises,
        // so sorted names are in order of creation.
        for (size_t i = 0; i < folders.size(); ++i)
        {
            EXPECT_EQ(Events(folders[i]), c.archived[i]);
            EXPECT_EQ(Session(folders[i]), "{\"session\":1}");
        }
        EXPECT_EQ(listener.ready.size(), c.ready);
        ASSERT_EQ(listener.opened.size(), c.opened);
        // Flags 2 archive the block while it still takes events: it is reported as opened, under
        // the name of its folder, but not as ready.
        if (c.opened == 1)
        {
            EXPECT_EQ(listener.opened[0], folders[0]);
        }
        // Shut down and settled before the archive is removed, so no late job writes into the
        // folder of the next case.
        queue.Shutdown();
        Settle();
        ASSERT_TRUE(DeleteIfExists(ArchiveDir(), true));
        ASSERT_TRUE(CreateDirectory(ArchiveDir()));
    }
}

TEST_F(CloudEventQueueTest, BlockIdIsCreationTimeAndCounter)
{
    // Time and counter are fixed before the first event, as the ID is made when the block is
    // created. 1450000000 followed by the counter as five digits, 00007, gives 145000000000007.
    m_Clock.epoch = 1450000000;
    SetNextBlockCounter(7);
    const std::string header = "{\"s\":1}";
    ASSERT_TRUE(m_Queue.StartEventHandler(header, 10, 300));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}", kCloudEventSendImmediately));
    Settle();
    const std::vector<std::string> folders = ArchivedFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(std::regex_match(folders[0], std::regex("145000000000007\\.[0-9a-f]{8}"))) << folders[0];
    // Hash128 reads its seeds from these two variables and writes the hash over them. The name
    // takes the low 32 bits of the first half as eight hex digits, which makes it depend on the
    // session header.
    uint64_t first = 0x12345678, second = 0x12345678;
    SpookyHash::Hash128(header.data(), header.size(), &first, &second);
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", uint32_t(first));
    EXPECT_EQ(folders[0], std::string("145000000000007.") + digits);
}

TEST_F(CloudEventQueueTest, TimedFlushWaitsTheIntervalAndNotWhilePaused)
{
    ASSERT_TRUE(m_Queue.StartEventHandler("{}", 100, 300));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
    Settle();
    m_Queue.UpdateFlushTimer(); // the timer starts with the first frame that sees the block
    // Stops half a second short of the 300 s; the next step of 0.5 reaches them exactly, and both
    // numbers are exact as doubles.
    m_Clock.Advance(299.5);
    m_Queue.UpdateFlushTimer();
    Settle();
    EXPECT_TRUE(ArchivedFolders().empty());
    m_Clock.Advance(0.5);
    m_Queue.UpdateFlushTimer();
    Settle();
    EXPECT_EQ(ArchivedFolders().size(), 1u);
    EXPECT_EQ(m_Listener.ready.size(), 1u);

    // Paused: the timer waits, a flagged event still flushes.
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":2}"));
    Settle();
    m_Queue.UpdateFlushTimer();
    ASSERT_TRUE(m_Queue.PauseEventHandler(false));
    m_Clock.Advance(1000);
    m_Queue.UpdateFlushTimer();
    Settle();
    EXPECT_EQ(ArchivedFolders().size(), 1u);
    // The flagged event closes the block that already holds event 2, so the second folder contains
    // both.
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":3}", kCloudEventSendImmediately));
    Settle();
    EXPECT_EQ(ArchivedFolders().size(), 2u);
    EXPECT_EQ(m_Listener.ready.size(), 2u);
}

TEST_F(CloudEventQueueTest, AFullBlockStillFlushesWhilePaused)
{
    ASSERT_TRUE(m_Queue.StartEventHandler("{}", 2, 10));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
    Settle();
    m_Queue.UpdateFlushTimer(); // the timer is armed
    ASSERT_TRUE(m_Queue.PauseEventHandler(false));
    // Twice the interval passes with the timer armed, so the pause alone holds the flush back. The
    // second event then reaches the limit of 2 and closes the block.
    m_Clock.Advance(20);
    m_Queue.UpdateFlushTimer();
    Settle();
    EXPECT_TRUE(ArchivedFolders().empty()) << "no timed flush while paused";
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":2}"));
    Settle();
    const std::vector<std::string> folders = ArchivedFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(Events(folders[0]), "{\"e\":1}\n{\"e\":2}\n");
    EXPECT_EQ(m_Listener.ready.size(), 1u);
}

TEST_F(CloudEventQueueTest, StopArchivesTheOpenBlockWithoutOfferingIt)
{
    ASSERT_TRUE(m_Queue.StartEventHandler("{}", 100, 300));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
    // With no event job pending, the stop itself has to archive the block, which is why no Settle
    // follows it.
    Settle();
    ASSERT_TRUE(m_Queue.StopEventHandler());
    // At once, on the calling thread.
    const std::vector<std::string> folders = ArchivedFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(Events(folders[0]), "{\"e\":1}\n");
    EXPECT_TRUE(m_Listener.ready.empty());
    // After the stop the queue is ready, no longer running, so a second stop and a new event are
    // both refused.
    EXPECT_FALSE(m_Queue.StopEventHandler());
    EXPECT_FALSE(Queue(m_Queue, "{\"e\":2}"));
}

TEST_F(CloudEventQueueTest, StopWhileEventJobsRunArchivesEveryEventOnce)
{
    // Whether the stop or the last pending job archives the block depends on
    // the worker's pace; either way the block is archived whole, once, and
    // not offered.
    ASSERT_TRUE(m_Queue.StartEventHandler("{}", 100, 300));
    std::string expected;
    // Fifty events stay below the limit of 100, so the count cannot close the block and the stop
    // is what ends it.
    for (int i = 0; i < 50; ++i)
    {
        const std::string text = "{\"e\":" + std::to_string(i) + "}";
        ASSERT_TRUE(Queue(m_Queue, text));
        expected += text + "\n";
    }
    ASSERT_TRUE(m_Queue.StopEventHandler());
    Settle();
    const std::vector<std::string> folders = ArchivedFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(Events(folders[0]), expected);
    EXPECT_TRUE(m_Listener.ready.empty());
    // The block has been given up as well, so a later start would begin with a new one.
    EXPECT_EQ(m_Queue.GetCurrentBlockIndex(), CloudEventQueue::kNoBlock);
}

TEST_F(CloudEventQueueTest, ACurrentBlockKeepsTheHeaderItWasClaimedWith)
{
    ASSERT_TRUE(m_Queue.StartEventHandler("{\"session\":1}", 100, 300));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":1}"));
    Settle();
    ASSERT_TRUE(m_Queue.PauseEventHandler(false));
    // Resumes the paused queue with another header. The open block keeps the first one: event 2
    // joins event 1 there and closes it, and event 3 opens a block with the second header.
    ASSERT_TRUE(m_Queue.StartEventHandler("{\"session\":2}", 100, 300));
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":2}", kCloudEventSendImmediately));
    Settle();
    ASSERT_TRUE(Queue(m_Queue, "{\"e\":3}", kCloudEventSendImmediately));
    Settle();
    const std::vector<std::string> folders = ArchivedFolders();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(Session(folders[0]), "{\"session\":1}");
    EXPECT_EQ(Events(folders[0]), "{\"e\":1}\n(1){\"e\":2}\n");
    EXPECT_EQ(Session(folders[1]), "{\"session\":2}");
}

TEST_F(CloudEventQueueTest, OnlySingleLineTextsAreQueued)
{
    ASSERT_TRUE(m_Queue.StartEventHandler("{}", 1, 300));
    // The archive holds one event per line, so a text with a line break would come back as two
    // events.
    EXPECT_FALSE(Queue(m_Queue, "{\"a\":1}\n{\"b\":2}"));
    EXPECT_TRUE(LoggedContains("line break"));
    Settle();
    EXPECT_TRUE(ArchivedFolders().empty());
    // A text that looks like a flags prefix keeps its meaning on reload.
    ASSERT_TRUE(Queue(m_Queue, "(5)x"));
    Settle();
    const std::vector<std::string> folders = ArchivedFolders();
    ASSERT_EQ(folders.size(), 1u);
    // Flags of 0 normally have no prefix. Here (0) is written all the same, as a load would
    // otherwise take (5) for the flags and leave "x" as the text.
    EXPECT_EQ(Events(folders[0]), "(0)(5)x\n");
    CloudEventBlock block;
    block.archiveDir = ArchiveDir();
    char buffer[64];
    ASSERT_TRUE(LoadBlock(block, folders[0], buffer, sizeof buffer));
    ASSERT_EQ(block.events.size(), 1u);
    EXPECT_EQ(block.events[0]->text, "(5)x");
    EXPECT_EQ(block.events[0]->flags, 0u);
}

TEST_F(CloudEventQueueTest, EventsFindingNoFreeBlockAreCountedAndLoggedOnce)
{
    m_Listener.keepBlocks = true; // the listener holds every block it is offered
    // A limit of 0 closes a block after each event, so the four events use up all four blocks, and
    // the listener marks each as being sent.
    ASSERT_TRUE(m_Queue.StartEventHandler("{}", 0, 300));
    for (int i = 0; i < CloudEventQueue::kBlockCount; ++i)
        ASSERT_TRUE(Queue(m_Queue, "{\"kept\":" + std::to_string(i) + "}"));
    Settle();
    EXPECT_EQ(m_Listener.ready.size(), 4u);
    EXPECT_EQ(m_Queue.GetDroppedEventCount(), 0u);
    // Queue still returns true: the event is accepted first, and the lack of a free block shows
    // when its job runs. The count therefore reads 2 after Settle.
    EXPECT_TRUE(Queue(m_Queue, "{\"lost\":1}"));
    EXPECT_TRUE(Queue(m_Queue, "{\"lost\":2}"));
    Settle();
    EXPECT_EQ(m_Queue.GetDroppedEventCount(), 2u);
    int reports = 0;
    for (const std::string& message : Logged())
        reports += message.find("Cloud event dropped") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST_F(CloudEventQueueTest, StatesGateTheOperations)
{
    // Starts from a queue that has not been initialized and takes it through off, ready, running,
    // paused and back, trying in each state a call that it refuses or allows.
    CloudEventQueue queue;
    EXPECT_FALSE(queue.StartEventHandler("{}", 1, 1)); // off
    EXPECT_FALSE(Queue(queue, "{}"));
    ASSERT_TRUE(queue.Init(ArchiveDir(), &m_Scheduler));
    // A second Init is refused and leaves the queue ready.
    EXPECT_FALSE(queue.Init(ArchiveDir(), &m_Scheduler));
    EXPECT_FALSE(Queue(queue, "{}")); // ready
    EXPECT_FALSE(queue.PauseEventHandler(false));
    EXPECT_FALSE(queue.StopEventHandler());
    EXPECT_TRUE(queue.StartEventHandler("{}", 1, 1));
    EXPECT_TRUE(queue.StartEventHandler("{}", 1, 1)); // running stays running
    EXPECT_TRUE(queue.PauseEventHandler(false));
    EXPECT_FALSE(queue.PauseEventHandler(false));
    EXPECT_TRUE(Queue(queue, "{}")); // paused still takes events
    // Stopping works from the paused state too and leads back to ready, not off.
    EXPECT_TRUE(queue.StopEventHandler());
    EXPECT_EQ(queue.GetState(), kCloudServiceReady);
    queue.Shutdown();
    EXPECT_EQ(queue.GetState(), kCloudServiceOff);
    // Lets the jobs and tasks still under way finish before the local queue is destroyed.
    Settle();
}
}
