/*
 * Uploads blocks of events, one request at a time, and deletes a block's archive folder when the
 * block is finished. Blocks come from OnBlockReady or, oldest first, from the archive; SendBlock
 * makes one current and PostNextRequest hands its first events to the main thread for posting. A
 * successful answer schedules ContinueAfterSuccess, which removes those events and goes on to the
 * next request or block. A failure arms a wait that UpdateRetryTimer must be called regularly to
 * end.
 */
#include "Runtime/CloudWebServices/Dispatch/DataDispatcher.h"

#include <algorithm>

#include "Runtime/CloudWebServices/Clock/CloudClock.h"
#include "Runtime/CloudWebServices/Events/CloudEventArchive.h"
#include "Runtime/Files/Paths/PathNameUtility.h"
#include "Runtime/Files/VFS/FileFunctions.h"
#include "Runtime/Files/VFS/FileSystem.h"
#include "Runtime/Foundation/Hash/Hash128.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Threads/MainThreadTasks.h"

namespace KyvexEngine::CloudWebService
{
namespace
{
constexpr int32_t kDefaultRetrySeconds = 60;
// Sub-folders only: files (hidden or not) are left out of the listing.
constexpr int kListFoldersOnly = kListDropHiddenFiles | kListDropVisibleFiles;

// The block ID a folder's name begins with ("<id>.<hash>"); names without
// one sort after every block.
unsigned long long BlockIdOfFolder(const std::string& name)
{
    char* end = nullptr;
    const unsigned long long id = std::strtoull(name.c_str(), &end, 10);
    // "12.ab" gives 12; "12" without a dot and "tmp" give the largest value and so sort last.
    return end != name.c_str() && *end == '.' ? id : ~0ull;
}

// Oldest block first: IDs grow with the block's creation time.
void SortOldestFirst(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const unsigned long long idA = BlockIdOfFolder(a), idB = BlockIdOfFolder(b);
        // IDs are compared as numbers, since as text "10." would come before "9."; equal IDs fall
        // back to the name, which keeps the order fixed.
        return idA != idB ? idA < idB : a < b;
    });
}
}

DataDispatcher::DataDispatcher(IRestClient& client)
    : m_Client(client), m_Receiver(this), m_Self(std::make_shared<DataDispatcher*>(this))
{
}

DataDispatcher::~DataDispatcher()
{
    // Drops the token that tasks queued by PostNextRequest hold weakly, so a task that runs later
    // finds it gone and does nothing.
    m_Self.reset();
}

// Works only from the off state, so a second call fails until Shutdown. The buffer and scheduler
// are kept as pointers and must outlive their use here.
bool DataDispatcher::Init(const std::string& archiveDir, char* buffer, size_t bufferSize,
                          CloudJobScheduler* scheduler)
{
    if (m_State.load() != kCloudServiceOff)
        return false;
    m_Buffer = buffer;
    m_BufferSize = bufferSize;
    m_Scheduler = scheduler;
    m_CurrentBlock.store(nullptr);
    m_OwnBlock.Reset();
    m_OpenBlockName.clear();
    m_ArchiveDir = archiveDir;
    m_OwnBlock.archiveDir = archiveDir;
    m_Client.SetDownloader(&m_Receiver);
    m_State.store(kCloudServiceReady);
    return true;
}

bool DataDispatcher::Start(const ServiceConfig& config)
{
    const int32_t state = m_State.load();
    if (state == kCloudServiceOff)
        return false;
    // Jobs read the configuration while building requests, so it is replaced only while none of
    // them runs.
    m_Scheduler->RunExclusive([&] {
        m_Config = config;
        m_HasConfig = true;
    });
    // A start while already running replaces the configuration and headers but leaves the client's
    // URL as it is.
    if (state != kCloudServiceRunning)
        m_Client.SetUrl(m_Config.uploadUrl);
    m_Client.SetRequestHeader("Accept", "*/*");
    m_Client.SetRequestHeader("Content-Type", "application/json");
    if (state == kCloudServiceRunning)
        return true;
    m_State.store(kCloudServiceRunning);
    // A block still current from before a pause or stop is not replaced; the archive is searched
    // only when there is none.
    if (m_CurrentBlock.load() == nullptr)
        m_Scheduler->Schedule(&DataDispatcher::PickNextArchivedBlockJob, this);
    return true;
}

bool DataDispatcher::Pause()
{
    int32_t running = kCloudServiceRunning;
    // Only running turns into paused. A paused dispatcher still counts as active, but
    // UpdateRetryTimer neither polls nor resends for it.
    return m_State.compare_exchange_strong(running, kCloudServicePaused);
}

bool DataDispatcher::Stop()
{
    if (!IsActive())
        return false;
    m_State.store(kCloudServiceReady);
    return true;
}

bool DataDispatcher::Shutdown()
{
    // Reads the old state and sets the new one in a single step, so of two calls only the first
    // answers true.
    return m_State.exchange(kCloudServiceOff) != kCloudServiceOff;
}

int32_t DataDispatcher::RetryDelay(uint64_t index) const
{
    const std::vector<int32_t>& delays = m_Config.retryDelaysSeconds;
    if (delays.empty())
        return kDefaultRetrySeconds;
    // With delays {5, 10, 30}, index 1 gives 10 and index 7 is held to the last entry, 30. The
    // result is at least 1, because a wait of 0 means that no retry is pending.
    return std::max(delays[std::min<size_t>(index, delays.size() - 1)], 1);
}

void DataDispatcher::ResetNetworkRetryIndex()
{
    m_RetryIndex = 0;
    // A pending wait is still counted from the old failure: if 20 seconds have passed and the
    // first delay is 5, the next timer update while running posts at once.
    if (m_RetryWait != 0)
        m_RetryWait = RetryDelay(0);
}

void DataDispatcher::UpdateRetryTimer()
{
    if (m_State.load() != kCloudServiceRunning)
        return;
    if (m_Client.IsReady())
        m_Client.Poll();
    if (m_RetryWait != 0 && static_cast<int32_t>(CloudTimeSinceStartup() - m_FailTime) >= m_RetryWait)
    {
        // Cleared before posting, because PostRequest arms a new wait when the client refuses the
        // request.
        m_RetryWait = 0;
        PostRequest();
    }
}

void DataDispatcher::OnDownloadFinished(RestDownloader* downloader)
{
    if (!IsActive())
        return;
    if (!downloader->HasFailed())
    {
        m_RetryWait = 0;
        m_RetryIndex = 0;
        m_Scheduler->Schedule(&DataDispatcher::ContinueAfterSuccessJob, this);
        return;
    }
    ArmRetry();
}

void DataDispatcher::ArmRetry()
{
    if (!m_HasConfig)
        return;
    // The index moves before the wait is read: from index 0 with delays {5, 10, 30}, failures in a
    // row wait 10, 30 and 30 seconds.
    if (m_RetryIndex + 1 < m_Config.retryDelaysSeconds.size())
        ++m_RetryIndex;
    m_FailTime = CloudTimeSinceStartup();
    m_RetryWait = RetryDelay(m_RetryIndex);
}

void DataDispatcher::StartPost(std::string body, const std::string& blockHash)
{
    if (m_State.load() == kCloudServiceOff)
        return;
    // The body is kept in a member because the client is given its address, and a retry posts
    // again without rebuilding it.
    m_RequestBody = std::move(body);
    m_Client.SetPostData(m_RequestBody.data(), m_RequestBody.size());
    m_Client.SetRequestHeader("data_block_id", blockHash);
    PostRequest();
}

void DataDispatcher::PostRequest()
{
    // A request that cannot be made is retried like a failed one (one
    // prepared while the dispatcher is stopped goes out again once it runs).
    if (!m_Client.Post())
        ArmRetry();
}

void DataDispatcher::OnBlockOpened(CloudEventBlock* block)
{
    m_OpenBlockName = block->name;
}

void DataDispatcher::OnBlockReady(CloudEventBlock* block)
{
    m_OpenBlockName.clear();
    // A busy dispatcher leaves the block alone here; archived blocks are looked for once the
    // current one is done.
    if (m_Idle)
        SendBlock(block);
}

bool DataDispatcher::SendBlock(CloudEventBlock* block)
{
    if (!IsActive() || !HasEndpoint())
        return false;
    m_Idle = false;
    block->inUse = true;
    block->sending = true;
    m_CurrentBlock.store(block);
    // A block without events has nothing to post, so it is finished at once and the answer is
    // false.
    if (PostNextRequest(*block) != 0)
        return true;
    FinishBlock(block);
    return false;
}

// With session key "s", header {"a":1}, events key "e" and texts {"b":1} and {"b":2}, the body is
// {"s":{"a":1},"e":[{"b":1},{"b":2}]}. Nothing is escaped, so header and texts must already be
// JSON.
std::string DataDispatcher::BuildRequestBody(const CloudEventBlock& block, uint64_t count,
                                             const ServiceConfig& config, uint64_t* sendNowCount)
{
    // Keys, header and texts are copied up to their first NUL byte.
    std::string body = "{";
    if (!block.sessionHeader.empty())
    {
        body += '"';
        body += config.sessionKey.c_str();
        body += "\":";
        body += block.sessionHeader.c_str();
        body += ',';
    }
    body += '"';
    body += config.eventsKey.c_str();
    body += "\":[";
    uint64_t written = 0;
    uint64_t sendNow = 0;
    const uint64_t available = std::min<uint64_t>(count, block.events.size());
    for (uint64_t i = 0; i < available; ++i)
    {
        const CloudServiceEvent& event = *block.events[i];
        if (event.text.empty())
            continue;
        // Counts written texts, not positions, so a skipped empty text leaves no stray comma.
        if (written++ > 0)
            body += ',';
        body += event.text.c_str();
        if (event.SendsImmediately())
            ++sendNow;
    }
    body += "]}";
    if (sendNowCount)
        *sendNowCount = sendNow;
    return body;
}

uint64_t DataDispatcher::PostNextRequest(CloudEventBlock& block)
{
    // A negative limit read as unsigned bounds nothing; 0 would send no
    // event at all and stall the upload, so it counts as 1.
    const uint64_t limit = m_Config.maxEventsPerRequest == 0 ? 1 : uint32_t(m_Config.maxEventsPerRequest);
    // With a limit of 10, a block of 25 events goes out as 10, 10 and 5; the next call returns 0,
    // which tells the caller to finish the block. The count is kept so that ContinueAfterSuccess
    // removes just the events of this request, skipped empty ones included.
    const uint64_t count = std::min<uint64_t>(limit, block.events.size());
    m_RequestEventCount = count;
    if (count == 0)
        return 0;
    std::string body = BuildRequestBody(block, count, m_Config, &m_RequestSendNowCount);
    Hash128 hash;
    ComputeHash128(body.data(), body.size(), hash);
    std::weak_ptr<DataDispatcher*> self = m_Self;
    QueueMainThreadTask([self, body = std::move(body), id = Hash128ToString(hash)]() mutable {
        if (std::shared_ptr<DataDispatcher*> alive = self.lock())
            (*alive)->StartPost(std::move(body), id);
    });
    return count;
}

void DataDispatcher::DeleteArchiveFolder(const std::string& name)
{
    // An empty name would be the archive folder itself.
    if (name.empty())
        return;
    const std::string folder = AppendPathComponent(m_ArchiveDir, name);
    // A folder that is already gone counts as deleted.
    if (DeleteIfExists(folder, true) || !FileOrDirectoryExists(folder))
        return;
    ErrorString(FormatString("Cloud archive folder '%s' could not be deleted; it is skipped from now on",
                             folder.c_str()));
    // Without this entry FindArchivedBlock would load the same folder again and its events would
    // be sent repeatedly.
    m_UndeletableFolders.insert(name);
}

void DataDispatcher::FinishBlock(CloudEventBlock* block)
{
    // The folder is deleted first, while the block still has its name.
    DeleteArchiveFolder(block->name);
    block->Reset();
    m_CurrentBlock.store(nullptr);
    m_Idle = true;
}

void DataDispatcher::PickNextArchivedBlockJob(void* dispatcher)
{
    static_cast<DataDispatcher*>(dispatcher)->PickNextArchivedBlock();
}

void DataDispatcher::PickNextArchivedBlock()
{
    // Goes round again when a block turned out empty and was finished at once; it ends as soon as
    // a block stays current.
    while (m_CurrentBlock.load() == nullptr && IsActive() && HasEndpoint())
    {
        CloudEventBlock* block = FindArchivedBlock();
        if (block == nullptr)
            break;
        SendBlock(block);
    }
    if (m_CurrentBlock.load() == nullptr)
        m_Idle = true;
}

CloudEventBlock* DataDispatcher::FindArchivedBlock()
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return nullptr;
    FileEntryInfoList entries;
    fileSystem->Enumerate(m_ArchiveDir.c_str(), &entries, false, kListFoldersOnly);
    std::vector<std::string> names;
    for (const FileEntryInfo& entry : entries)
        names.push_back(GetLastPathComponent(entry.path));
    SortOldestFirst(names);
    for (const std::string& name : names)
    {
        if (m_UndeletableFolders.count(name) != 0)
            continue;
        // The open block is still being filled, so the search stops at it instead of passing on to
        // later names.
        if (!IsActive() || name == m_OpenBlockName)
            return nullptr;
        m_OwnBlock.Reset();
        if (LoadBlock(m_OwnBlock, name, m_Buffer, m_BufferSize))
            return &m_OwnBlock;
        m_OwnBlock.Reset();
        // A folder that cannot be loaded is removed, so that it does not hold up the blocks after
        // it.
        DeleteArchiveFolder(name);
    }
    return nullptr;
}

void DataDispatcher::ContinueAfterSuccessJob(void* dispatcher)
{
    static_cast<DataDispatcher*>(dispatcher)->ContinueAfterSuccess();
}

void DataDispatcher::ContinueAfterSuccess()
{
    CloudEventBlock* block = m_CurrentBlock.load();
    // Events leave the block only after the server's answer, so a failed request can be sent again
    // in full. The dirty mark says that the archived copy still holds events already sent.
    if (block && block->RemoveFirst(m_RequestEventCount) > 0)
        block->dirty = true;
    // The dispatcher may have been stopped between the answer and this job; what is left is then
    // saved for a later start.
    if (!IsActive())
    {
        if (block && block->dirty)
        {
            if (block->events.empty())
                FinishBlock(block);
            else
            {
                // The archive keeps only the events not sent yet.
                SaveBlock(*block);
                block->Reset();
                m_CurrentBlock.store(nullptr);
                m_Idle = true;
            }
        }
        return;
    }
    if (block && PostNextRequest(*block) == 0)
        FinishBlock(block);
    // Does nothing to a block that is still current, since the search loop runs only when there is
    // none.
    PickNextArchivedBlock();
}
}
