#pragma once
// WWW: the engine's download object. One HTTP (or file URL) transfer with an
// optional POST body and request headers, its progress, received bytes,
// response headers and error text. The transfer itself belongs to a platform
// subclass that the host layer installs (SetWWWPlatformFactory); this base
// adds what every platform shares: the creation rules (the engine-version
// request header), the reference count, the time-left estimate, and the
// recognition of streamed bundle archives in the arriving bytes, which it
// hands to a StreamedArchive that decodes them on its own thread while the
// download still runs.
//
// Threading: creation, data arrival (OnDataReceived) and every query on the
// main thread. Retain and Release from any thread (the count is atomic); the
// last Release runs the destructor on the releasing thread, so a platform
// subclass must make its own teardown safe there.
// Ownership: Create returns one reference; the download holds one reference
// on its archive.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/DownloadCache/CacheVersion.h"
#include "Runtime/Foundation/Threads/Thread.h"

class Object;
class StreamedArchive;

// Request headers: name to value, ordered byte-wise by name.
using WWWHeaders = std::map<std::string, std::string>;

// The engine version every http(s) request carries.
constexpr const char* kWWWVersionHeader = "X-Kyvex-Version";
constexpr const char* kWWWEngineVersion = "5.2.1f1";

// What GetKind answers.
enum WWWKind
{
    kWWWKindPlain = 1,   // a network or file download
    kWWWKindCached = 2,  // served from the download cache: only the asset-bundle accessor may read it
};

class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    // A new download with one reference, its transfer already started by the
    // platform; null (with a logged error) when no platform is installed or
    // when a header name or value holds a line break (it could split the
    // request: nothing is sent). A body of length 0 or below, or none, makes
    // a GET.
    static WWW* Create(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                       bool cacheRequested, CacheVersion cacheVersion, uint32_t crc);
    void Retain();
    // The last release deletes the download.
    void Release();

    // Seconds left: the bytes still missing over the average rate so far
    // (measured over at least 0.1 s); 0 when nothing more is expected and
    // before the first byte (never infinite or NaN).
    static double EstimateTimeLeft(int64_t received, int64_t expected, double startTime);

    // Runs continuation(behaviour, userData) once, in a frame after this
    // call (never at once), when the download is done; then cleanup(userData).
    // The wait is a delayed call bound to the behaviour (instance ID 0 when
    // null): when the behaviour is destroyed first, or the manager drops the
    // call, only the clean-up runs. Holds one reference on the download
    // until then. Main thread.
    using DoneContinuation = void (*)(Object* behaviour, void* userData);
    using DoneCleanup = void (*)(void* userData);
    void CallWhenDone(DoneContinuation continuation, Object* behaviour, void* userData, DoneCleanup cleanup);
    // The delayed-call function of those waits: cancelling the behaviour's
    // calls of it ends its waits (clean-ups only), also from inside a
    // continuation that one of them is running.
    static DoneContinuation DoneWaitPoll();

    virtual const uint8_t* GetData() = 0;         // all bytes received so far; null before the first
    virtual const uint8_t* GetPartialData() = 0;  // the same while the transfer runs
    virtual size_t GetSize() = 0;                 // bytes received so far
    virtual size_t GetPartialSize() = 0;
    virtual double GetETA() = 0;                  // seconds; 0 once done
    virtual void LockPartialData() = 0;           // hold the received bytes still while read
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;                    // stop the transfer when it has not ended
    // With an archive: the archive's own done state; without: IsTransferDone.
    virtual bool IsDone();
    virtual float GetProgress() = 0;              // 0..1
    virtual float GetUploadProgress() = 0;        // 0..1
    // The error text, or null. Here: the archive's recorded error followed by
    // " URL: " and the URL, composed once into the error text.
    virtual const char* GetError();
    virtual void SetError(const std::string& error);
    virtual std::string GetUrl() = 0;             // the request's absolute URL
    virtual std::string GetResponseHeaders();     // a copy
    virtual bool IsDownloaded() = 0;              // the results may be read
    virtual void WaitForArchive() = 0;            // the archive (if any) has processed all data
    virtual int HasCrossDomainAccess();           // 1: access allowed
    virtual int GetKind() = 0;                    // WWWKind
    virtual StreamedArchive* GetArchive();
    virtual bool UsesCache();
    virtual ThreadPriority GetPriority();
    // Stores the priority and applies it to a running decompression thread.
    virtual void SetPriority(ThreadPriority priority);
    virtual void* GetStreamingClip();             // the audio clip that plays from this download; not owned
    virtual void SetStreamingClip(void* clip);
    virtual bool IsTransferDone() = 0;            // the transfer has ended (success, failure or abort)
    virtual ~WWW();

    // Received bytes arrived (lastCall false) or the transfer ended (lastCall
    // true, whatever the outcome). Classifies the first bytes once (archive
    // or not; while more bytes are needed, retried once the received bytes
    // have doubled, and at the end) and feeds an archive the bytes that
    // arrived since the previous call.
    virtual void OnDataReceived(bool lastCall);
    // The expected body length: the transfer's when known, else the archive's
    // complete file size once its header was read, else 0.
    virtual uint64_t GetExpectedSize() = 0;

protected:
    WWW(bool cacheRequested, CacheVersion cacheVersion, uint32_t crc);

    // The size the archive's header announces, 0 while unknown.
    uint64_t GetArchiveFileSize() const;

    StreamedArchive* m_Archive = nullptr;  // one reference held
    bool m_ArchiveClassified = false;
    size_t m_NextClassifySize = 0;         // received bytes at which an incomplete header is read again
    size_t m_BytesFed = 0;                 // received bytes already handed to the archive
    void* m_StreamingClip = nullptr;       // not owned
    std::string m_Error;
    bool m_CacheRequested;
    CacheVersion m_CacheVersion;
    uint32_t m_CRC;                        // expected CRC-32 of the archive's files; 0: no check
    ThreadPriority m_Priority = kNormalPriority;
    std::string m_ResponseHeaders;

private:
    // Starts an archive when the bytes begin with a complete archive header.
    void Classify(bool lastCall);

    std::atomic<int> m_RefCount{1};
};

// Makes the platform's download for WWW::Create (installed by the host layer).
using WWWPlatformFactory = WWW* (*)(const char* url, const void* postData, int postLength, const WWWHeaders& headers,
                                    bool cacheRequested, CacheVersion cacheVersion, uint32_t crc);
// Null removes the platform.
void SetWWWPlatformFactory(WWWPlatformFactory factory);
