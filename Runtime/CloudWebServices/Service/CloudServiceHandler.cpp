#include "Runtime/CloudWebServices/Service/CloudServiceHandler.h"

#include "Runtime/CloudWebServices/FileStore/ServiceFileName.h"
#include "Runtime/CloudWebServices/Service/CloudWebServicesManager.h"
#include "Runtime/CloudWebServices/Service/ManagedServiceArguments.h"
#include "Runtime/Files/CommandLine/CommandLine.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileAccessor.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Foundation/Logging/Log.h"

using namespace KyvexEngine::CloudWebService;

namespace
{
const char* const kServiceTypeNames[] = {"UnknownType", "Analytics", "EditorAnalytics"};

// The whole file; false when it cannot be opened, is empty or a read fails.
bool ReadWholeFile(const std::string& path, std::string& content)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileModeRead, 0))
        return false;
    const uint64_t size = file.Size();
    if (size == 0)
        return false;
    std::string bytes(size_t(size), '\0');
    uint64_t read = 0;
    const bool complete = file.Read(size, bytes.data(), &read) && read == size;
    file.Close();
    if (complete)
        content = std::move(bytes);
    return complete;
}
}

const char* CloudServiceTypeName(int32_t type)
{
    return type >= 0 && type < int32_t(std::size(kServiceTypeNames)) ? kServiceTypeNames[type] : nullptr;
}

struct CloudServiceHandler::RestoreRequest
{
    CloudServiceHandler* handler;
    std::string fileName;
    std::string path;
};

CloudServiceHandler::CloudServiceHandler() = default;

CloudServiceHandler::~CloudServiceHandler()
{
    Shutdown();
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerPtr())
        manager->EraseHandler(this);
}

void CloudServiceHandler::Release()
{
    if (m_RefCount.fetch_sub(1) != 1)
        return;
    Shutdown();
    delete this;
}

void CloudServiceHandler::SetServiceType(int32_t type)
{
    const char* name = CloudServiceTypeName(type);
    m_ServiceName = name ? name : "";
    m_ServiceType = type;
}

bool CloudServiceHandler::Initialize(const std::string& projectId)
{
    if (m_Initialized)
        return false;
    if (!IsPlainServiceName(projectId))
    {
        // The text is cut at a NUL byte when logged.
        ErrorString(FormatString("Cloud service not initialized: the project ID '%s' must be a plain folder name "
                                 "(not empty, \".\" or \"..\", without '/', '\\' or NUL)",
                                 projectId.c_str()));
        return false;
    }
    m_ProjectId = projectId;
    if (!BuildServicePaths())
        return false;
    m_Scheduler.Start();
    m_ReadBuffer = std::make_unique<char[]>(kReadBufferSize);
    m_Queue.Init(m_ArchiveFolder, &m_Scheduler);
    m_Dispatcher.Init(m_ArchiveFolder, m_ReadBuffer.get(), kReadBufferSize, &m_Scheduler);
    m_Queue.SetListener(&m_Dispatcher);
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerPtr())
        manager->AddToUpdateList(this);
    m_Initialized = true;
    return true;
}

bool CloudServiceHandler::BuildServicePaths()
{
    const std::string persistent = GetPersistentDataPath();
    if (persistent.empty())
    {
        // The folders would otherwise start at the root of the file system.
        ErrorString("Cloud service not initialized: there is no persistent data folder");
        return false;
    }
    m_ServiceFolder = FormatString("%s%c%s%c%s%c%s", persistent.c_str(), '/', "Kyvex", '/', m_ProjectId.c_str(), '/',
                                   m_ServiceName.c_str());
    m_ArchiveFolder = AppendPathComponent(m_ServiceFolder, kArchiveFolderName);
    if (FileOrDirectoryExists(m_ArchiveFolder))
        return true;
    if (m_ServiceType == kCloudServiceAnalytics)
    {
        const std::string legacy = FormatString("%s%c%s%c%s%c%s%c%s", persistent.c_str(), '/', "Kyvex", '/',
                                                m_ProjectId.c_str(), '/', "Cloud", '/', m_ServiceName.c_str());
        if (FileOrDirectoryExists(legacy))
            MoveReplaceFile(legacy, m_ServiceFolder);
    }
    // A failure here shows in the queue's and the downloads' own results.
    CreateDirectoryRecursive(m_ArchiveFolder);
    return true;
}

bool CloudServiceHandler::Shutdown()
{
    if (!m_Initialized)
        return false;
    m_Initialized = false;
    if (CloudWebServicesManager* manager = GetCloudWebServicesManagerPtr())
        manager->RemoveFromUpdateList(this);
    m_Queue.Shutdown();
    m_Dispatcher.Shutdown();
    m_Scheduler.Stop();
    m_ReadBuffer.reset();
    m_Downloads.clear();
    return true;
}

bool CloudServiceHandler::StartEventHandler(const std::string& sessionHeader, int32_t maxEventsPerBlock,
                                            int32_t flushIntervalSeconds)
{
    return m_Queue.StartEventHandler(sessionHeader, maxEventsPerBlock, flushIntervalSeconds);
}

bool CloudServiceHandler::PauseEventHandler(bool flush)
{
    return m_Queue.PauseEventHandler(flush);
}

bool CloudServiceHandler::StopEventHandler()
{
    return m_Queue.StopEventHandler();
}

bool CloudServiceHandler::StartEventDispatcher(const ServiceConfig& config, const HeaderMap& headers)
{
    m_Config = config;
    if (&headers != &m_Client.RequestHeaders())
        m_Client.RequestHeaders() = headers;
    return m_Dispatcher.Start(m_Config);
}

bool CloudServiceHandler::StartEventDispatcher(ScriptingObjectPtr config, ScriptingArrayPtr headers)
{
    ConfigFromManaged(config, m_Config);
    HeadersFromManaged(headers, m_Client.RequestHeaders());
    return m_Dispatcher.Start(m_Config);
}

bool CloudServiceHandler::PauseEventDispatcher()
{
    return m_Dispatcher.Pause();
}

bool CloudServiceHandler::StopEventDispatcher()
{
    return m_Dispatcher.Stop();
}

void CloudServiceHandler::ResetNetworkRetryIndex()
{
    m_Dispatcher.ResetNetworkRetryIndex();
}

bool CloudServiceHandler::QueueEvent(CloudServiceEvent* event)
{
    return m_Queue.QueueEvent(event);
}

std::string CloudServiceHandler::ServiceFilePath(const std::string& fileName) const
{
    return AppendPathComponent(m_ServiceFolder, fileName);
}

bool CloudServiceHandler::SaveFileFromServer(const std::string& fileName, const std::string& url,
                                             ScriptingArrayPtr headers, ScriptingObjectPtr callbackObject,
                                             const std::string& callbackMethod)
{
    if (!m_Initialized || !CheckServiceFileName(fileName) || url.empty())
        return false;
    auto download = std::make_unique<WebFileDownloader>();
    download->SetCallback(callbackObject, callbackMethod);
    HeadersFromManaged(headers, download->GetClient().RequestHeaders());
    return QueueDownload(std::move(download), fileName, url);
}

bool CloudServiceHandler::SaveFileFromServer(const std::string& fileName, const std::string& url,
                                             const HeaderMap& headers)
{
    if (!m_Initialized || !CheckServiceFileName(fileName) || url.empty())
        return false;
    auto download = std::make_unique<WebFileDownloader>();
    download->GetClient().RequestHeaders() = headers;
    return QueueDownload(std::move(download), fileName, url);
}

bool CloudServiceHandler::QueueDownload(std::unique_ptr<WebFileDownloader> download, const std::string& fileName,
                                        const std::string& url)
{
    download->GetClient().SetUrl(url);
    download->fileName = fileName;
    // A target that cannot be set still downloads and reports; nothing is written then.
    download->SetFilePath(ServiceFilePath(fileName));
    m_Downloads.push_back(std::move(download));
    if (m_Downloads.size() == 1)
        m_Downloads.front()->Start();
    return true;
}

void CloudServiceHandler::UpdateDownloads()
{
    if (m_Downloads.empty())
        return;
    WebFileDownloader& first = *m_Downloads.front();
    first.FailUnstarted();
    first.GetClient().Poll();
    if (!first.IsDone())
        return;
    // Out of the queue before its callback runs, which may queue another
    // download or shut the service down.
    std::unique_ptr<WebFileDownloader> done = std::move(m_Downloads.front());
    m_Downloads.erase(m_Downloads.begin());
    done->CheckETag();
    done->InvokeDownloadCallback();
    if (ICloudServiceListener* listener = m_Listener.load())
        listener->OnFileDownloaded(done->fileName, done->GetETag(), done->IsChanged(),
                                     done->GetClient().GetResponseCode());
    done.reset();
    if (m_Initialized && !m_Downloads.empty() && !m_Downloads.front()->HasStarted())
        m_Downloads.front()->Start();
}

void CloudServiceHandler::Update()
{
    UpdateDownloads();
    if (!m_Initialized)
        return;
    m_Queue.UpdateFlushTimer();
    m_Dispatcher.UpdateRetryTimer();
}

bool CloudServiceHandler::SaveFile(const std::string& fileName, const std::string& data)
{
    return SaveFile(fileName, data.data(), data.size());
}

bool CloudServiceHandler::SaveFile(const std::string& fileName, const void* data, size_t length)
{
    if (!m_Initialized || !CheckServiceFileName(fileName))
        return false;
    RestFileDownloader file;
    if (!file.SetFilePath(ServiceFilePath(fileName)))
        return false;
    const bool written = file.OnData(data, length) == length;
    return file.CloseFile(written) && written;
}

bool CloudServiceHandler::RestoreFile(const std::string& fileName, std::string& content)
{
    if (!m_Initialized || !CheckServiceFileName(fileName))
        return false;
    return ReadWholeFile(ServiceFilePath(fileName), content);
}

bool CloudServiceHandler::RestoreFileAsync(const std::string& fileName)
{
    if (!m_Initialized || !CheckServiceFileName(fileName))
        return false;
    auto* request = new RestoreRequest{this, fileName, ServiceFilePath(fileName)};
    if (m_Scheduler.Schedule(&CloudServiceHandler::RestoreFileJob, request))
        return true;
    delete request;
    return false;
}

void CloudServiceHandler::RestoreFileJob(void* record)
{
    std::unique_ptr<RestoreRequest> request(static_cast<RestoreRequest*>(record));
    std::string content;
    const bool restored = ReadWholeFile(request->path, content);
    // The service outlives its jobs: Shutdown waits for them.
    if (ICloudServiceListener* listener = request->handler->m_Listener.load())
        listener->OnFileRestored(request->fileName, content, restored);
}
