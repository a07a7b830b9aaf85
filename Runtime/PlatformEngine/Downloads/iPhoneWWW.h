#pragma once
// iPhoneWWW: the platform download behind every WWW. It starts one HTTP
// connection through the host's entry functions (WWWConnectionEntries),
// keeps what the connection reports (header text, error text, expected
// length, time left, upload progress, the done state), answers the WWW
// queries and feeds the received bytes into the WWW stream machinery.
//
// The host reports by download id through the static operations below. A
// process-wide list of live downloads under one recursive mutex lets each
// report find its download: a report whose download is gone finds nothing
// and changes nothing. Ids come from a 64-bit counter and are never reused.
//
// Threading: reports and queries on the main thread; each report holds the
// live-list mutex while it acts (data arrival included). Construction and
// destruction take the same mutex and may run on any thread; after its
// removal no report reaches the download.
// Ownership: the download owns its connection (one reference).

#include "Runtime/Downloads/WWW.h"
#include "Runtime/PlatformEngine/Downloads/WWWConnectionEntries.h"

class iPhoneWWW : public WWW
{
public:
    iPhoneWWW(const char* url, const void* postData, int postLength, const WWWHeaders& headers, bool cacheRequested,
              CacheVersion cacheVersion, uint32_t crc);
    ~iPhoneWWW() override;

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetETA() override;
    // The host connection's data lock: the received bytes do not grow or
    // move while it is held (readers on other threads take it).
    void LockPartialData() override;
    void UnlockPartialData() override;
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    // The transfer's error text; when there is none, an error the archive recorded.
    const char* GetError() override;
    std::string GetUrl() override;
    std::string GetResponseHeaders() override;
    bool IsDownloaded() override { return m_Done; }
    void WaitForArchive() override;
    int GetKind() override { return kWWWKindPlain; }
    bool IsTransferDone() override { return m_Done; }
    uint64_t GetExpectedSize() override;

    WWWDownloadId GetDownloadId() const { return m_Id; }

    // The host's reports (main thread).
    // A status outside 200..299: done at once, error text "<status>: <reason>".
    static void OnHTTPErrorStatus(WWWDownloadId id, int status, const char* reason);
    // headerText: null when the response was not HTTP.
    static void OnResponse(WWWDownloadId id, int status, uint64_t expectedLength, const char* headerText);
    static void OnReceivedData(WWWDownloadId id, uint64_t received, uint64_t expected);
    static void OnFailed(WWWDownloadId id, const char* error);
    static void OnFinished(WWWDownloadId id);
    static void OnSentBodyData(WWWDownloadId id, uint64_t written, uint64_t expected);

    // Live downloads (tests).
    static size_t GetLiveCount();

protected:
    // What each report does to the download it found (called with the
    // live-list mutex held).
    virtual void HandleHTTPErrorStatus(int status, const char* reason);
    virtual void HandleResponse(uint64_t expectedLength, const char* headerText);
    virtual void HandleReceivedData(uint64_t received, uint64_t expected);
    virtual void HandleFailed(const char* error);
    virtual void HandleFinished();
    virtual void HandleSentBodyData(uint64_t written, uint64_t expected);

private:
    void StartConnection(const char* url, const void* postData, int postLength, const WWWHeaders& headers);

    WWWConnection* m_Connection = nullptr;
    std::string m_ResponseHeaderText;
    std::string m_ErrorText;
    double m_StartTime = 0;       // seconds, GetTimeSinceStartup at the start
    double m_TimeLeft = 0;        // seconds, the last estimate
    double m_UploadProgress = 0;
    uint64_t m_ExpectedLength = 0;  // bytes; 0 while none is known
    bool m_Done = false;
    bool m_ResponseReceived = false;
    WWWDownloadId m_Id;
};

// Makes iPhoneWWW the platform of WWW::Create.
void RegisterIPhoneWWW();
