#pragma once
// DataDispatcher: uploads the event blocks of a cloud service. It takes a
// block the queue flushed while no upload runs, and otherwise finds blocks
// in the archive folder (left there while it was busy, or by an earlier
// run), oldest first: in the order of the block IDs their folder names
// begin with (a block still being filled stops the search until it is
// flushed). Each block goes out as one or more POST requests of at most
// maxEventsPerRequest events:
//   {"<sessionKey>":<session header>,"<eventsKey>":[<event>,<event>,...]}
// (the session member only with a header; empty event texts are left out
// but counted), with the headers "Accept: */*", "Content-Type:
// application/json" and "data_block_id": 32 hex digits of a 128-bit hash
// of the body, the same for the same body. Status 200 removes the sent
// events from the block and the next part follows; the block's archive
// folder is deleted once the block is empty. A failure sends the same
// request again after the next retry wait, for ever; a request that cannot
// even be created counts as a failure. An archive folder that cannot be
// read is deleted; one that cannot be deleted is logged and skipped. With
// an empty upload URL (the default) no request is made at all: flushed
// blocks stay in the archive until a URL is configured.
//
// Threading: Init, Start, Pause, Stop, Shutdown, ResetNetworkRetryIndex,
// UpdateRetryTimer and OnDownloadFinished on the main thread; the block
// work (OnBlockOpened, OnBlockReady and the dispatcher's own jobs) on the
// service's worker. The worker hands each prepared request to the main
// thread (QueueMainThreadTask), which alone creates, polls and releases
// requests. Destroy the dispatcher only once its scheduler has stopped.
// Ownership: the client, the read buffer and the scheduler are not owned;
// a queue block taken for sending is reset (freed) when done.
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "Runtime/CloudWebServices/Dispatch/ServiceConfig.h"
#include "Runtime/CloudWebServices/Events/CloudEventQueue.h"
#include "Runtime/CloudWebServices/Rest/RestClient.h"

namespace KyvexEngine::CloudWebService
{
class DataDispatcher final : public IDataProducerListener, public IRestDownloaderListener
{
public:
    explicit DataDispatcher(IRestClient& client);
    ~DataDispatcher() override;
    DataDispatcher(const DataDispatcher&) = delete;
    DataDispatcher& operator=(const DataDispatcher&) = delete;

    // Off -> ready; the buffer reads archive files.
    bool Init(const std::string& archiveDir, char* buffer, size_t bufferSize, CloudJobScheduler* scheduler);
    // Takes a copy of the configuration. Ready or paused -> running: the
    // client gets the URL, and the archive is searched when no block is
    // being sent. Running: only the configuration and the fixed headers are
    // set again.
    bool Start(const ServiceConfig& config);
    bool Pause();    // running -> paused
    bool Stop();     // running or paused -> ready (a request in flight and its block stay)
    bool Shutdown(); // any -> off
    // The next failure waits the first entry again; a pending wait becomes
    // the first entry, counted from the failure.
    void ResetNetworkRetryIndex();
    // Once a frame: delivers a finished request and sends a due retry.
    void UpdateRetryTimer();

    void OnBlockOpened(CloudEventBlock* block) override;
    void OnBlockReady(CloudEventBlock* block) override;
    void OnDownloadFinished(RestDownloader* downloader) override;

    // The body for the block's first count events, and how many of those
    // written carry kCloudEventSendImmediately.
    static std::string BuildRequestBody(const CloudEventBlock& block, uint64_t count, const ServiceConfig& config,
                                        uint64_t* sendNowCount);

    int32_t GetState() const { return m_State.load(); }
    int32_t GetRetryWait() const { return m_RetryWait; } // seconds; 0: no retry pending
    uint64_t GetRetryIndex() const { return m_RetryIndex; }

private:
    static void PickNextArchivedBlockJob(void* dispatcher);
    static void ContinueAfterSuccessJob(void* dispatcher);

    bool IsActive() const { return IsCloudServiceActive(m_State.load()); }
    // Without an upload URL nothing is sent: blocks stay in the archive.
    bool HasEndpoint() const { return !m_Config.uploadUrl.empty(); }
    bool SendBlock(CloudEventBlock* block);
    uint64_t PostNextRequest(CloudEventBlock& block);
    void FinishBlock(CloudEventBlock* block);
    void PickNextArchivedBlock();
    CloudEventBlock* FindArchivedBlock();
    void ContinueAfterSuccess();
    // Deletes an archive folder; one that stays is logged and skipped from then on.
    void DeleteArchiveFolder(const std::string& name);
    // Main thread: the prepared request goes out.
    void StartPost(std::string body, const std::string& blockHash);
    void PostRequest();
    // A failure: the same request goes out again after the next wait.
    void ArmRetry();
    int32_t RetryDelay(uint64_t index) const;

    std::atomic<int32_t> m_State{kCloudServiceOff};
    ServiceConfig m_Config; // written under the scheduler's job lock
    bool m_HasConfig = false;
    std::string m_ArchiveDir;
    CloudJobScheduler* m_Scheduler = nullptr;
    IRestClient& m_Client;
    RestDownloader m_Receiver;

    // Worker side.
    std::string m_OpenBlockName; // a block the queue archived early and still fills
    bool m_Idle = true;          // no block is being sent
    char* m_Buffer = nullptr;
    size_t m_BufferSize = 0;
    uint64_t m_RequestEventCount = 0;    // events the request in flight covers
    uint64_t m_RequestSendNowCount = 0;  // of those written, the ones to be sent immediately
    std::atomic<CloudEventBlock*> m_CurrentBlock{nullptr};
    CloudEventBlock m_OwnBlock; // blocks read back from the archive
    std::set<std::string> m_UndeletableFolders;

    // Main-thread side.
    uint64_t m_RetryIndex = 0;
    double m_FailTime = 0; // seconds since start-up
    int32_t m_RetryWait = 0;
    std::string m_RequestBody; // the client points at its bytes
    // Tasks handed to the main thread reach the dispatcher only while it lives.
    std::shared_ptr<DataDispatcher*> m_Self;
};
}
