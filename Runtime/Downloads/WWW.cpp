#include "Runtime/Downloads/WWW.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Archives/ArchiveHeader.h"
#include "Runtime/Archives/StreamedArchive.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/Managers/DelayedCallManager.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Platform/PlatformTime.h"

namespace
{
std::atomic<WWWPlatformFactory> g_PlatformFactory{nullptr};

// Whether the bytes may still begin an archive: they agree with one of the
// two signatures (with its zero byte) as far as they go. Anything else is
// classified at once, so a long plain body is never searched again.
bool MayBeArchive(const uint8_t* bytes, size_t size)
{
    static const char kSignatures[2][9] = {{'K', 'y', 'v', 'e', 'x', 'W', 'e', 'b', 0},
                                           {'K', 'y', 'v', 'e', 'x', 'R', 'a', 'w', 0}};
    const size_t count = std::min<size_t>(size, sizeof(kSignatures[0]));
    return std::memcmp(bytes, kSignatures[0], count) == 0 || std::memcmp(bytes, kSignatures[1], count) == 0;
}

// A header whose name or value holds CR or LF would end the header line
// early and let the rest pass for further headers or a second request.
bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

const char* FindHeaderWithLineBreak(const WWWHeaders& headers)
{
    for (const auto& [name, value] : headers)
        if (HasLineBreak(name) || HasLineBreak(value))
            return name.c_str();
    return nullptr;
}

// Case-sensitive on purpose: "https" matches, "HTTP" does not.
bool IsHttpURL(const char* url)
{
    return std::strlen(url) >= 4 && std::strncmp(url, "http", 4) == 0;
}
}

void SetWWWPlatformFactory(WWWPlatformFactory factory)
{
    g_PlatformFactory.store(factory);
}

WWW* WWW::Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                 bool cacheRequested, CacheVersion cacheVersion, uint32_t crc)
{
    WWWPlatformFactory factory = g_PlatformFactory.load();
    if (!factory)
    {
        ErrorString("WWW: no download platform is installed");
        return nullptr;
    }
    if (const char* name = FindHeaderWithLineBreak(headers))
    {
        ErrorString(std::string("WWW: the request header '") + name +
                    "' holds a line break; the request is not sent");
        return nullptr;
    }
    WWWHeaders requestHeaders = headers;
    if (url && IsHttpURL(url))
        requestHeaders[kWWWVersionHeader] = kWWWEngineVersion;
    return factory(url ? url : "", postData, postLength, requestHeaders, cacheRequested, cacheVersion, crc);
}

WWW::WWW(bool cacheRequested, CacheVersion cacheVersion, uint32_t crc)
    : m_CacheRequested(cacheRequested), m_CacheVersion(cacheVersion), m_CRC(crc)
{
}

WWW::~WWW()
{
    if (m_Archive)
        m_Archive->Release();
}

void WWW::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_relaxed);
}

void WWW::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

double WWW::EstimateTimeLeft(int64_t received, int64_t expected, double startTime)
{
    const double elapsed = std::max(GetTimeSinceStartup() - startTime, 0.1);
    const int64_t missing = std::max<int64_t>(expected - received, 0);
    if (missing == 0)
        return 0.0;
    const double rate = double(received) / elapsed;
    return rate > 0.0 ? double(missing) / rate : 0.0;
}

bool WWW::IsDone()
{
    return m_Archive ? m_Archive->IsDone() : IsTransferDone();
}

const char* WWW::GetError()
{
    if (m_Error.empty() && m_Archive && m_Archive->HasError())
        m_Error = m_Archive->GetErrorText() + " URL: " + GetUrl();
    return m_Error.empty() ? nullptr : m_Error.c_str();
}

void WWW::SetError(const std::string& error)
{
    m_Error = error;
}

std::string WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

int WWW::HasCrossDomainAccess()
{
    return 1;
}

StreamedArchive* WWW::GetArchive()
{
    return m_Archive;
}

bool WWW::UsesCache()
{
    return m_Archive ? m_Archive->WritesToCache() : m_CacheRequested;
}

ThreadPriority WWW::GetPriority()
{
    return m_Priority;
}

void WWW::SetPriority(ThreadPriority priority)
{
    m_Priority = priority;
    if (m_Archive)
        m_Archive->SetThreadPriority(priority);
}

void* WWW::GetStreamingClip()
{
    return m_StreamingClip;
}

void WWW::SetStreamingClip(void* clip)
{
    m_StreamingClip = clip;
}

uint64_t WWW::GetArchiveFileSize() const
{
    return m_Archive && m_Archive->IsReady() ? m_Archive->GetHeader().completeFileSize : 0;
}

void WWW::Classify(bool lastCall)
{
    LockPartialData();
    const uint8_t* bytes = GetPartialData();
    const size_t size = GetPartialSize();
    // An incomplete header is read again only once the bytes have doubled
    // (or at the end): a header that never completes costs a few passes
    // over the body in all, not one per arrival.
    if (!lastCall && size < m_NextClassifySize)
    {
        UnlockPartialData();
        return;
    }
    ArchiveHeader header;
    ArchiveHeaderResult result = kArchiveHeaderNeedMore;
    if (bytes && size > 0)
        result = MayBeArchive(bytes, size) ? ParseArchiveHeader(header, bytes, bytes + size) : kArchiveHeaderInvalid;
    UnlockPartialData();
    if (result == kArchiveHeaderNeedMore)
        m_NextClassifySize = std::max<size_t>(2 * size, 1);
    else if (result == kArchiveHeaderInvalid)
        m_ArchiveClassified = true;
    else
    {
        const std::string url = m_CacheRequested ? GetUrl() : std::string();
        m_Archive = new StreamedArchive(url.c_str(), m_CacheRequested ? m_CacheVersion : CacheVersion(), m_CRC);
        m_Archive->SetThreadPriority(m_Priority);
        m_Archive->Retain();
        m_ArchiveClassified = true;
    }
}

void WWW::OnDataReceived(bool lastCall)
{
    if (!m_ArchiveClassified)
        Classify(lastCall);
    if (!m_Archive)
        return;
    LockPartialData();
    const uint8_t* bytes = GetPartialData();
    const size_t size = GetPartialSize();
    if (bytes && size > m_BytesFed)
    {
        m_Archive->Feed(bytes + m_BytesFed, size - m_BytesFed, lastCall);
        m_BytesFed = size;
    }
    else if (lastCall)
        m_Archive->Feed(nullptr, 0, true);
    UnlockPartialData();
}

namespace
{
// One wait of WWW::CallWhenDone; the delayed call owns it.
struct DoneWait
{
    WWW* www;  // one reference held
    WWW::DoneContinuation continuation;
    int behaviourID;
    void* userData;
    WWW::DoneCleanup cleanup;
    bool continuing = false;  // the continuation is running
    bool ended = false;       // the call ended meanwhile: the clean-up waits for the continuation
};

void CheckDoneWait(Object* behaviour, void* userData);

bool IsThisWait(void* userData, void* wait)
{
    return userData == wait;
}

void FinishDoneWait(DoneWait* wait)
{
    wait->www->Release();
    if (wait->cleanup)
        wait->cleanup(wait->userData);
    delete wait;
}

// Runs however the delayed call ends: after the continuation, when the
// behaviour went away, or when the call is cancelled (the continuation may
// cancel it while it runs: its caller still reads the wait, and the
// clean-up would release what the continuation is using).
void EndDoneWait(void* userData)
{
    DoneWait* wait = static_cast<DoneWait*>(userData);
    if (wait->continuing)
        wait->ended = true;
    else
        FinishDoneWait(wait);
}

// Runs every frame until the download is done.
void CheckDoneWait(Object* behaviour, void* userData)
{
    DoneWait* wait = static_cast<DoneWait*>(userData);
    if (!wait->www->IsDone())
        return;
    wait->continuing = true;
    wait->continuation(behaviour, wait->userData);
    wait->continuing = false;
    if (wait->ended)
        FinishDoneWait(wait);
    else
        GetDelayedCallManager().CancelDelayedCall(wait->behaviourID, CheckDoneWait, IsThisWait, wait);
}
}

WWW::DoneContinuation WWW::DoneWaitPoll()
{
    return CheckDoneWait;
}

void WWW::CallWhenDone(DoneContinuation continuation, Object* behaviour, void* userData, DoneCleanup cleanup)
{
    Retain();
    DoneWait* wait = new DoneWait{this, continuation, behaviour ? behaviour->GetInstanceID() : 0, userData, cleanup};
    // Repeat rate -1: due again at once, but the wait-for-next-frame bit
    // holds each run back to the following frame.
    GetDelayedCallManager().AddDelayedCall(CheckDoneWait, wait->behaviourID, wait, EndDoneWait,
                                           kDelayedCallFrame | kDelayedCallWaitForNextFrame, 0.0f, -1.0f);
}
