#pragma once
// CloudServiceHandler: one cloud service of the project, one per service
// type. It puts together the event queue, the dispatcher with its REST
// client, the queue of file downloads and the private worker, all under
// the service's folder:
//   <persistent data>/Kyvex/<project ID>/<service name>/
//       ArchivedEvents/   the event archive (a folder per block)
//       <file>            downloaded and saved files
// Initialize builds the folders; an analytics service whose folder is
// missing takes over the folder an older layout kept under
// ".../Kyvex/<project ID>/Cloud/Analytics". The project ID and every file
// name must be plain names (ServiceFileName.h): others are refused with a
// logged error.
//
// While not initialized (before Initialize, after Shutdown) the file and
// download operations answer false, and the queue and dispatcher refuse
// their operations (they are off). Initialize may run again after a
// Shutdown.
//
// Downloads run one at a time, oldest first: the next request starts once
// the previous one ended, its callback ran and it was removed. A request
// that cannot be made ends as a failure (response code 0). A download to an
// empty URL is refused: no request leaves without an endpoint.
//
// Threading: main thread; jobs of the queue and dispatcher, and the file
// reads of RestoreFileAsync (whose listener call happens there), run on
// the worker.
// Ownership: reference counted (AddRef/Release, atomic); the manager's map
// holds the first reference and each managed CloudService one. The last
// Release shuts the service down and deletes it.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/CloudWebServices/Dispatch/DataDispatcher.h"
#include "Runtime/CloudWebServices/Events/CloudEventQueue.h"
#include "Runtime/CloudWebServices/FileStore/WebFileDownloader.h"
#include "Runtime/CloudWebServices/Rest/WWWRestClient.h"
#include "Runtime/CloudWebServices/Scheduler/CloudJobScheduler.h"
#include "Runtime/CloudWebServices/Service/ICloudServiceHandler.h"

// The service types (KyvexEngine.Cloud.Service.CloudServiceType).
enum CloudServiceType : int32_t
{
    kCloudServiceUnknownType = 0,
    kCloudServiceAnalytics = 1,
    kCloudServiceEditorAnalytics = 2,
};

// The service name of a type: "UnknownType", "Analytics", "EditorAnalytics";
// null outside 0-2.
const char* CloudServiceTypeName(int32_t type);

class CloudServiceHandler final : public ICloudServiceHandler
{
public:
    static constexpr size_t kReadBufferSize = 2048;
    static constexpr const char* kArchiveFolderName = "ArchivedEvents";

    CloudServiceHandler();
    ~CloudServiceHandler() override;
    CloudServiceHandler(const CloudServiceHandler&) = delete;
    CloudServiceHandler& operator=(const CloudServiceHandler&) = delete;

    void AddRef() { m_RefCount.fetch_add(1); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(); }

    void SetServiceType(int32_t type) override;
    void SetListener(ICloudServiceListener* listener) override { m_Listener.store(listener); }
    bool Initialize(const std::string& projectId) override;
    bool Shutdown() override;
    bool StartEventHandler(const std::string& sessionHeader, int32_t maxEventsPerBlock,
                           int32_t flushIntervalSeconds) override;
    bool PauseEventHandler(bool flush) override;
    bool StopEventHandler() override;
    // The configuration and headers are taken whatever the dispatcher does then.
    bool StartEventDispatcher(const ServiceConfig& config, const HeaderMap& headers) override;
    bool StartEventDispatcher(ScriptingObjectPtr config, ScriptingArrayPtr headers) override;
    bool PauseEventDispatcher() override;
    bool StopEventDispatcher() override;
    void ResetNetworkRetryIndex() override;
    bool QueueEvent(CloudServiceEvent* event) override;
    bool SaveFileFromServer(const std::string& fileName, const std::string& url, ScriptingArrayPtr headers,
                            ScriptingObjectPtr callbackObject, const std::string& callbackMethod) override;
    bool SaveFileFromServer(const std::string& fileName, const std::string& url, const HeaderMap& headers) override;
    bool SaveFile(const std::string& fileName, const std::string& data) override;
    // The file holds exactly the bytes afterwards (none: an empty file), or,
    // on failure, what it held before.
    bool SaveFile(const std::string& fileName, const void* data, size_t length) override;
    // False for a missing or empty file.
    bool RestoreFile(const std::string& fileName, std::string& content) override;
    bool RestoreFileAsync(const std::string& fileName) override;

    // Once a frame (main thread): delivers the first download when it ended
    // and starts the next.
    void UpdateDownloads();
    // The per-frame step: downloads, the queue's flush timer, the
    // dispatcher's retry timer.
    void Update();

    bool IsInitialized() const { return m_Initialized; }
    int32_t GetServiceType() const { return m_ServiceType; }
    const std::string& GetServiceName() const { return m_ServiceName; }
    const std::string& GetProjectId() const { return m_ProjectId; }
    const std::string& GetServiceFolder() const { return m_ServiceFolder; }
    const std::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    size_t GetDownloadCount() const { return m_Downloads.size(); }
    KyvexEngine::CloudWebService::CloudEventQueue& GetQueue() { return m_Queue; }
    KyvexEngine::CloudWebService::DataDispatcher& GetDispatcher() { return m_Dispatcher; }
    KyvexEngine::CloudWebService::CloudJobScheduler& GetScheduler() { return m_Scheduler; }

private:
    struct RestoreRequest;
    static void RestoreFileJob(void* request);

    bool BuildServicePaths();
    std::string ServiceFilePath(const std::string& fileName) const;
    bool QueueDownload(std::unique_ptr<KyvexEngine::CloudWebService::WebFileDownloader> download,
                       const std::string& fileName, const std::string& url);

    int32_t m_ServiceType = kCloudServiceUnknownType;
    std::string m_ProjectId;
    std::string m_ServiceName;
    std::string m_ServiceFolder;
    std::string m_ArchiveFolder;
    ServiceConfig m_Config;
    KyvexEngine::CloudWebService::CloudJobScheduler m_Scheduler;
    KyvexEngine::CloudWebService::CloudEventQueue m_Queue;
    KyvexEngine::CloudWebService::WWWRestClient m_Client;
    KyvexEngine::CloudWebService::DataDispatcher m_Dispatcher{m_Client};
    std::unique_ptr<char[]> m_ReadBuffer;
    bool m_Initialized = false;
    std::atomic<int32_t> m_RefCount{1};
    std::vector<std::unique_ptr<KyvexEngine::CloudWebService::WebFileDownloader>> m_Downloads;
    std::atomic<ICloudServiceListener*> m_Listener{nullptr}; // read by restore jobs
};
