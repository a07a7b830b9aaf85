/*
 * Runs a download through the table of host functions and keeps its state from the reports the
 * host sends back. Construction enters the object in a global list under a fresh id and starts the
 * connection; each report carries that id, is looked up in the list, and is passed to the matching
 * Handle method while the list lock is held. Received bytes stay with the host connection and are
 * read through it, while progress, errors and headers are kept here. The host table has to be set
 * before a download is created.
 */
#include "Runtime/PlatformEngine/Downloads/iPhoneWWW.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Platform/PlatformTime.h"

namespace
{
WWWConnectionEntries g_Entries;

// The live downloads in creation order, with their lock. Made on first use
// and kept for the life of the process.
struct LiveDownloads
{
    Mutex mutex;
    std::vector<iPhoneWWW*> downloads;
};

LiveDownloads& Live()
{
    // Allocated and never deleted, so a download destroyed while the process exits still finds a
    // valid list and mutex.
    static LiveDownloads* live = new LiveDownloads();
    return *live;
}

// Starts at 1 and only counts up; the atomic increment gives downloads created on different
// threads different ids.
std::atomic<WWWDownloadId> g_NextId{1};

// Finds the live download of an id and holds the live-list lock until the
// report that asked is over.
class FindLiveWWW
{
public:
    // The lock is a member, so it lasts as long as this object. In the On functions that is the
    // whole if statement, and a destructor on another thread waits at the list until the handler
    // has returned. An id that is not in the list leaves m_Found null, and the report is dropped.
    explicit FindLiveWWW(WWWDownloadId id) : m_Lock(Live().mutex)
    {
        for (iPhoneWWW* download : Live().downloads)
            if (download->GetDownloadId() == id)
            {
                m_Found = download;
                break;
            }
    }
    iPhoneWWW* operator->() const { return m_Found; }
    explicit operator bool() const { return m_Found != nullptr; }

private:
    Mutex::AutoLock m_Lock;
    iPhoneWWW* m_Found = nullptr;
};

hostos::HeaderList WWWHeadersToDictionary(const WWWHeaders& headers)
{
    hostos::HeaderList fields;
    fields.reserve(headers.size());
    for (const auto& [name, value] : headers)
        fields.push_back({name, value});
    return fields;
}

WWW* CreateIPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                     bool cacheRequested, CacheVersion cacheVersion, uint32_t crc)
{
    return new iPhoneWWW(url, postData, postLength, headers, cacheRequested, cacheVersion, crc);
}
}

void SetWWWConnectionEntries(const WWWConnectionEntries& entries)
{
    g_Entries = entries;
}

const WWWConnectionEntries& GetWWWConnectionEntries()
{
    return g_Entries;
}

void RegisterIPhoneWWW()
{
    SetWWWPlatformFactory(CreateIPhoneWWW);
}

size_t iPhoneWWW::GetLiveCount()
{
    Mutex::AutoLock lock(Live().mutex);
    return Live().downloads.size();
}

iPhoneWWW::iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                     bool cacheRequested, CacheVersion cacheVersion, uint32_t crc)
    : WWW(cacheRequested, cacheVersion, crc), m_Id(g_NextId.fetch_add(1))
{
    {
        // Entered before the connection starts, so that a report arriving during the start already
        // finds its download. The braces release the lock before the host is called.
        Mutex::AutoLock lock(Live().mutex);
        Live().downloads.push_back(this);
    }
    StartConnection(url, postData, postLength, headers);
}

iPhoneWWW::~iPhoneWWW()
{
    {
        // Leaves the list first: from here on no report can reach this object, and only then is
        // the connection given back, without the list lock held.
        Mutex::AutoLock lock(Live().mutex);
        std::erase(Live().downloads, this);
    }
    if (m_Connection && g_Entries.destroy)
        g_Entries.destroy(m_Connection);
}

void iPhoneWWW::StartConnection(const char* url, const void* postData, int postLength, const WWWHeaders& headers)
{
    // Taken before the request goes out, because the time-left estimate is measured from here.
    m_StartTime = GetTimeSinceStartup();
    // Both start entries are required, even though one download uses only one of them. Without
    // them the download is finished at once with an error and m_Connection stays null, which the
    // accessors below check for.
    if (!g_Entries.startGet || !g_Entries.startPost)
    {
        m_ErrorText = "WWW: the host offers no connections";
        ErrorString(m_ErrorText);
        m_Done = true;
        return;
    }
    const hostos::HeaderList fields = WWWHeadersToDictionary(headers);
    // A body pointer with length 0 or less becomes a GET; the test also makes the conversion to
    // size_t safe from negative values.
    if (postData && postLength > 0)
        m_Connection = g_Entries.startPost(m_Id, fields, url, postData, size_t(postLength));
    else
        m_Connection = g_Entries.startGet(m_Id, fields, url);
}

const uint8_t* iPhoneWWW::GetData()
{
    // Only the connection is checked here, so a host that provides the start entries must fill in
    // getData too; the same holds for the length, URL and abort entries.
    return m_Connection ? g_Entries.getData(m_Connection) : nullptr;
}

const uint8_t* iPhoneWWW::GetPartialData()
{
    return GetData();
}

size_t iPhoneWWW::GetSize()
{
    return m_Connection ? g_Entries.getDataLength(m_Connection) : 0;
}

size_t iPhoneWWW::GetPartialSize()
{
    return GetSize();
}

void iPhoneWWW::LockPartialData()
{
    if (m_Connection && g_Entries.lockData)
        g_Entries.lockData(m_Connection);
}

void iPhoneWWW::UnlockPartialData()
{
    if (m_Connection && g_Entries.unlockData)
        g_Entries.unlockData(m_Connection);
}

double iPhoneWWW::GetETA()
{
    return m_Done ? 0.0 : m_TimeLeft;
}

void iPhoneWWW::Cancel()
{
    // Does not mark the download done itself; m_Done changes when the host's reports arrive.
    if (!m_Done && m_Connection)
        g_Entries.abort(m_Connection);
}

float iPhoneWWW::GetProgress()
{
    if (m_Done)
        return 1.0f;
    // A length of 0 means it is not known, so progress stays 0 until the end and the division is
    // avoided. With 1000 expected and 250 received the result is 0.25.
    if (m_ExpectedLength == 0)
        return 0.0f;
    return float(GetSize()) / float(m_ExpectedLength);
}

float iPhoneWWW::GetUploadProgress()
{
    // A response counts as proof that the upload is over, whatever fraction was last reported.
    return m_ResponseReceived ? 1.0f : float(m_UploadProgress);
}

const char* iPhoneWWW::GetError()
{
    // The text set here takes precedence over the base class's error. The pointer refers to
    // m_ErrorText and is valid only until that string changes.
    return m_ErrorText.empty() ? WWW::GetError() : m_ErrorText.c_str();
}

std::string iPhoneWWW::GetUrl()
{
    return m_Connection ? g_Entries.getURL(m_Connection) : std::string();
}

std::string iPhoneWWW::GetResponseHeaders()
{
    return m_ResponseHeaderText;
}

void iPhoneWWW::WaitForArchive()
{
    if (m_Archive)
        m_Archive->WaitForCompletion();
}

uint64_t iPhoneWWW::GetExpectedSize()
{
    // Falls back to the archive's file size when the response gave no length.
    return m_ExpectedLength != 0 ? m_ExpectedLength : GetArchiveFileSize();
}

void iPhoneWWW::OnHTTPErrorStatus(WWWDownloadId id, int status, const char* reason)
{
    if (FindLiveWWW www(id); www)
        www->HandleHTTPErrorStatus(status, reason);
}

void iPhoneWWW::OnResponse(WWWDownloadId id, int, uint64_t expectedLength, const char* headerText)
{
    if (FindLiveWWW www(id); www)
        www->HandleResponse(expectedLength, headerText);
}

void iPhoneWWW::OnReceivedData(WWWDownloadId id, uint64_t received, uint64_t expected)
{
    if (FindLiveWWW www(id); www)
        www->HandleReceivedData(received, expected);
}

void iPhoneWWW::OnFailed(WWWDownloadId id, const char* error)
{
    if (FindLiveWWW www(id); www)
        www->HandleFailed(error);
}

void iPhoneWWW::OnFinished(WWWDownloadId id)
{
    if (FindLiveWWW www(id); www)
        www->HandleFinished();
}

void iPhoneWWW::OnSentBodyData(WWWDownloadId id, uint64_t written, uint64_t expected)
{
    if (FindLiveWWW www(id); www)
        www->HandleSentBodyData(written, expected);
}

void iPhoneWWW::HandleHTTPErrorStatus(int status, const char* reason)
{
    // Status 404 with reason "Not Found" gives "404: Not Found". A longer number is cut by
    // snprintf, not written past the buffer.
    char prefix[9];  // "%d: " keeps at most 8 characters
    std::snprintf(prefix, sizeof(prefix), "%d: ", status);
    m_Done = true;
    m_ErrorText = std::string(prefix) + (reason ? reason : "");
}

void iPhoneWWW::HandleResponse(uint64_t expectedLength, const char* headerText)
{
    m_ResponseReceived = true;
    m_ExpectedLength = expectedLength;
    // A null header text keeps the previous one, as assigning null to a std::string is undefined.
    if (headerText)
        m_ResponseHeaderText = headerText;
}

void iPhoneWWW::HandleReceivedData(uint64_t received, uint64_t expected)
{
    m_TimeLeft = EstimateTimeLeft(int64_t(received), int64_t(expected), m_StartTime);
    OnDataReceived(false);
}

void iPhoneWWW::HandleFailed(const char* error)
{
    // Records the text only; m_Done is left to HandleFinished. A null error clears the text, and
    // GetError then asks the base class.
    m_ErrorText = error ? error : "";
}

void iPhoneWWW::HandleFinished()
{
    // Set before the final OnDataReceived, so code run from that call already sees a finished
    // download with progress 1.
    m_Done = true;
    OnDataReceived(true);
}

void iPhoneWWW::HandleSentBodyData(uint64_t written, uint64_t expected)
{
    // An unknown total of 0 keeps the last fraction and avoids dividing by zero.
    if (expected > 0)
        m_UploadProgress = float(written) / float(expected);
}
