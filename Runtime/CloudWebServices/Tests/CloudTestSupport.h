#pragma once
// Shared by the cloud tests: a clock the test moves by hand, a temporary
// archive folder with a started scheduler, waits for the worker, and a
// download platform whose answers the test scripts (header text, error
// text, body) and which records the thread of every creation, poll and
// release.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/CloudWebServices/Clock/CloudClock.h"
#include "Runtime/CloudWebServices/Events/CloudEventArchive.h"
#include "Runtime/CloudWebServices/Events/CloudEventQueue.h"
#include "Runtime/CloudWebServices/Scheduler/CloudJobScheduler.h"
#include "Runtime/Downloads/Tests/HandFedWWW.h"
#include "Runtime/Files/Tests/FilesTestSupport.h"

namespace cloud_test
{
using namespace KyvexEngine::CloudWebService;

class ManualCloudClock final : public CloudClock
{
public:
    double SecondsSinceStartup() const override { return sinceStartup.load(); }
    uint32_t SecondsSinceEpoch() const override { return epoch.load(); }
    // Both clocks move on (the epoch by whole seconds only).
    void Advance(double seconds)
    {
        const double before = sinceStartup.load();
        sinceStartup.store(before + seconds);
        epoch.store(epoch.load() + uint32_t(int64_t(before + seconds) - int64_t(before)));
    }

    std::atomic<double> sinceStartup{1000.0};
    std::atomic<uint32_t> epoch{1500000000};
};

// A download whose answer the test gives with Answer.
class ScriptedWWW final : public HandFedWWW
{
public:
    ScriptedWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers);
    ~ScriptedWWW() override;

    bool IsTransferDone() override;
    // Ends the transfer with this header text, error text ("" for none) and body.
    void Answer(const std::string& headerText, const std::string& error, const std::string& body = "");

    std::string body;  // the request's body
    double createdAt;  // on the cloud clock
};

// The downloads the scripted platform made, oldest first (main thread).
struct ScriptedPlatform
{
    static void Install();
    static void Uninstall();
    // Makes Create answer null for the next `count` requests.
    static void RefuseNext(int count);

    static inline std::vector<ScriptedWWW*> live;   // not yet released
    static inline std::vector<std::string> bodies;  // of every request made
    static inline std::vector<WWWHeaders> headers;
    static inline std::vector<double> times;        // cloud clock at each creation
    static inline int refusals = 0;
    static inline int created = 0;
    static inline bool offMainThread = false;       // a creation, poll or release ran elsewhere
    static inline ManualCloudClock* clock = nullptr;
};

class CloudTest : public FilesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs every job queued so far (and waits at most 10 s for them).
    void Drain();
    // Drain, then the main-thread tasks, as many rounds as work appears.
    void Settle();
    std::string ArchiveDir() const { return Temp("Kyvex/project/Analytics/ArchivedEvents"); }
    // The archive's block folders, sorted.
    std::vector<std::string> ArchivedFolders() const;
    // Writes a block folder as an earlier run would have left it.
    void WriteArchivedFolder(const std::string& name, const std::string& events, const std::string& session);

    ManualCloudClock m_Clock;
    CloudJobScheduler m_Scheduler;
};

// Records what the queue offers; keeps every ready block when asked to.
class RecordingListener : public IDataProducerListener
{
public:
    void OnBlockOpened(CloudEventBlock* block) override { opened.push_back(block->name); }
    void OnBlockReady(CloudEventBlock* block) override
    {
        ready.push_back(block->name);
        if (keepBlocks)
            block->sending = true;
    }

    bool keepBlocks = false;
    std::vector<std::string> opened;
    std::vector<std::string> ready;
};

// Runs every job the scheduler has queued so far (waiting at most 10 s).
void DrainScheduler(CloudJobScheduler& scheduler);

// Queues one event with the text and flags, dropping the caller's reference.
bool Queue(CloudEventQueue& queue, const std::string& text, uint32_t flags = 0);
}
